#include "game/GameTypes.h"
#include "missions/GamePlayController.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"

void RegisterMissions(engine::TypeRegistry& registry) {
    registry.Register<GamePlayController>("GamePlayController");
    // Outside "Mission" the map centres on the mission controller's tank.
    MiniMapKit::MapController::DefaultPlayer = [] { return GamePlayController::Instance->Player; };
}
