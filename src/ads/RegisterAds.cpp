/*
 * Adds the ad components to the type registry, pairing each class with the name by which it is
 * looked up.
 */
#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/CoinPanel.h"
#include "ads/MedaitionSetting.h"
#include "ads/MediationSettings.h"
#include "ads/NativeAdsScript.h"
#include "ads/RewardedHandler.h"
#include "ads/Testing.h"
#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"

// The names are matched as plain text elsewhere: CheckBootOnlyAds compares class names with its
// own list, so renaming one of those here without changing that list drops it from the check.
void RegisterAds(engine::TypeRegistry& registry) {
    registry.Register<MediationSettings>("MediationSettings");
    registry.Register<MedaitionSetting>("MedaitionSetting");
    registry.Register<AdsController>("AdsController");
    registry.Register<AdsPluginScript>("AdsPluginScript");
    registry.Register<RewardedHandler>("RewardedHandler");
    registry.Register<CoinPanel>("CoinPanel");
    registry.Register<NativeAdsScript>("NativeAdsScript");
    registry.Register<Testing>("Testing");
}
