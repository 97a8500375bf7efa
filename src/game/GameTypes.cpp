#include "game/GameTypes.h"

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "missions/GamePlayController.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/TankKit.h"
#include "platform/sdk/AnalyticsService.h"
#include "state/GlobalClass.h"

void RegisterGameTypes(engine::TypeRegistry& registry) {
    // Registering describes the classes registered before, and a description that names a
    // component type caches its name then: the engine's widgets must be known first.
    engine::RegisterEngineTypes(registry);

    registry.Register<AnalyticsService>("AnalyticsService");
    registry.Register<TankKit::MainCamera>("TankKit::MainCamera");
    registry.Register<MiniMapKit::MapController>("MiniMapKit::MapController");

    registry.Register<GlobalClass>("GlobalClass");

    registry.Register<AdsController>("AdsController");
    registry.Register<AdsPluginScript>("AdsPluginScript");
    registry.Register<MediationSettings>("MediationSettings");
    registry.Register<RewardedHandler>("RewardedHandler");

    registry.Register<GamePlayController>("GamePlayController");
    // Outside "Mission" the map centres on the mission controller's tank.
    MiniMapKit::MapController::DefaultPlayer = [] { return GamePlayController::Instance->Player; };
}
