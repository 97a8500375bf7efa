#include "ads/AdsController.h"

#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void AdsController::Describe(engine::ClassBuilder<AdsController>& c) {
    c.Static("_Instance", &_Instance).Op("ShowAds", &AdsController::ShowAds);
}

void AdsController::Awake() { _Instance = this; }

void AdsController::ShowAds(Ads_Type AdName) {
    std::string_view name = engine::EnumName(AdName);
    std::string arg = name.empty() ? std::to_string(int32_t(AdName)) : std::string(name);
    Print("[ads] AdsController.ShowAds " + arg);
}
