/*
 * Maps a moment of the game flow to calls on the adapter found in AdsPluginScript::Instance. The
 * interstitial moments fill a Moment in the switch and share the show-then-request tail, while
 * Rectangle and Banner request and show their own view and return early. An unknown value ends in
 * the default case before any ad call.
 */
#include "ads/AdsController.h"

#include <string>

#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

namespace {

struct Moment {
    const std::string* unit;  // the interstitial loaded for the next moment
    const char* log;          // null: the moment writes no line
};

}  // namespace

void AdsController::Describe(engine::ClassBuilder<AdsController>& c) {
    c.Static("_Instance", &_Instance).Op("ShowAds", &AdsController::ShowAds);
}

// A later instance simply takes over _Instance; there is no check for an earlier one.
void AdsController::Awake() {
    _Instance = this;
    GetNode().KeepAlive();
}

void AdsController::ShowAds(Ads_Type AdName) {
    AdsPluginScript* plugin = AdsPluginScript::Instance.Get();
    if (!plugin) return;
    using M = MediationSettings;
    Moment moment{};
    switch (AdName) {
        case Ads_Type::Exit: moment = {&M::interOnAppExitAdUnitId, "show Exit"}; break;
        case Ads_Type::MainMenu: moment = {&M::interOnSelectionAdUnitId, "show MainMenu"}; break;
        case Ads_Type::Selection: moment = {&M::interOnSelectionAdUnitId, "show Selection"}; break;
        case Ads_Type::Pause: moment = {&M::interOnPauseAdUnitId, "show Pause"}; break;
        case Ads_Type::Success: moment = {&M::interOnGpEndAdUnitId, "show success"}; break;
        case Ads_Type::Fail: moment = {&M::interOnGpEndAdUnitId, nullptr}; break;
        case Ads_Type::Rectangle:
            Log("show rectangle");
            plugin->HideBanner();
            plugin->RequestRectangle(AdSdk::AdPosition::TopRight);
            plugin->ShowRectangleAd();
            return;
        case Ads_Type::Banner:
            Log("Show Banner");
            plugin->RequestBanner(M::bannerAdUnitId);
            plugin->ShowBanner();
            return;
        default:
            // Not a placement.
            return;
    }
    // What shows now is what the previous moment (or a screen's preload) asked for.
    plugin->ShowInterstitial();
    // Must follow the show: RequestInterstitial destroys the held ad. With Pause and then Success,
    // Success shows the ad loaded from interOnPauseAdUnitId and then loads interOnGpEndAdUnitId.
    plugin->RequestInterstitial(*moment.unit);
    if (moment.log) Log(moment.log);
}
