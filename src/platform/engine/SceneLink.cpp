/*
 * Registers the scene field and Load by name; Load throws if the build list lacks that scene.
 */
#include "platform/engine/SceneLink.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"

namespace engine {

void SceneLink::Describe(ClassBuilder<SceneLink>& c) {
    c.Configured("scene", &SceneLink::scene).Op("Load", &SceneLink::Load);
}

void SceneLink::Load() { Scenes().LoadScene(scene); }

}  // namespace engine
