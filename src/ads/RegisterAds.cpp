#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"

void RegisterAds(engine::TypeRegistry& registry) {
    registry.Register<AdsController>("AdsController");
    registry.Register<AdsPluginScript>("AdsPluginScript");
    registry.Register<MediationSettings>("MediationSettings");
    registry.Register<RewardedHandler>("RewardedHandler");
}
