#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {

// A button's way to another scene: Load() loads the configured scene by name, as a screen that
// only moves on needs no component of its own (the developer's ad test panel and its way back).
class SceneLink : public Component {
   public:
    static void Describe(ClassBuilder<SceneLink>& c);
    std::string scene;
    void Load();
};

}  // namespace engine
