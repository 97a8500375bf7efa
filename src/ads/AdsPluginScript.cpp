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
        .Op("isrewardedAvailable", &AdsPluginScript::isrewardedAvailable)
        .Op("RequestRectangle", &AdsPluginScript::RequestRectangle)
        .Op("ShowRectangleAd", &AdsPluginScript::ShowRectangleAd)
        .Op("HideRectangleAd", &AdsPluginScript::HideRectangleAd)
        .Op("RequestLocationInterstitial", &AdsPluginScript::RequestLocationInterstitial)
        .Op("ShowLocationInterstitial", &AdsPluginScript::ShowLocationInterstitial);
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

void AdsPluginScript::RequestRectangle(AdPosition pos) {
    Print("[ads] AdsPluginScript.RequestRectangle " + std::string(engine::EnumName(pos)));
}

void AdsPluginScript::ShowRectangleAd() { Print("[ads] AdsPluginScript.ShowRectangleAd"); }

void AdsPluginScript::HideRectangleAd() { Print("[ads] AdsPluginScript.HideRectangleAd"); }

void AdsPluginScript::RequestLocationInterstitial() { Print("[ads] AdsPluginScript.RequestLocationInterstitial"); }

void AdsPluginScript::ShowLocationInterstitial() { Print("[ads] AdsPluginScript.ShowLocationInterstitial"); }
