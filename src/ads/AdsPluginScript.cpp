#include "ads/AdsPluginScript.h"

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

namespace {
std::string Quoted(const std::string& text) {
    return engine::json(text).dump(-1, ' ', false, engine::json::error_handler_t::replace);
}
}  // namespace

void AdsPluginScript::Describe(engine::ClassBuilder<AdsPluginScript>& c) {
    c.Static("Instance", &Instance)
        .Op("RequestInterstitial", &AdsPluginScript::RequestInterstitial)
        .Op("RequestBanner", &AdsPluginScript::RequestBanner)
        .Op("HideBanner", &AdsPluginScript::HideBanner)
        .Op("isrewardedAvailable", &AdsPluginScript::isrewardedAvailable);
}

void AdsPluginScript::Awake() { Instance = this; }

void AdsPluginScript::RequestInterstitial(std::string adUnitId) {
    Print("[ads] AdsPluginScript.RequestInterstitial " + Quoted(adUnitId));
}

void AdsPluginScript::RequestBanner(std::string adUnitId) {
    Print("[ads] AdsPluginScript.RequestBanner " + Quoted(adUnitId));
}

void AdsPluginScript::HideBanner() { Print("[ads] AdsPluginScript.HideBanner"); }

bool AdsPluginScript::isrewardedAvailable() {
    Print("[ads] AdsPluginScript.isrewardedAvailable");
    return rewardedReady;
}
