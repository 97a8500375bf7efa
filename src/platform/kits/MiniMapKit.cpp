#include "platform/kits/MiniMapKit.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"

namespace MiniMapKit {

void MapController::Describe(engine::ClassBuilder<MapController>& c) { c.Configured("player", &MapController::player); }

void MapController::Start() {
    // In "Mission" the scene configuration names the player.
    if (Scenes().ActiveSceneName() != "Mission" && DefaultPlayer) player = DefaultPlayer();
}

}  // namespace MiniMapKit
