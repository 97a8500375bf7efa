/*
 * Forwards each test button straight to the ad classes: the placements go through AdsController,
 * while the banner and the rewarded video go directly to AdsPluginScript. Both are reached through
 * their static instances without a test, so the panel works only once those components exist.
 */
#include "ads/Testing.h"

#include "platform/engine/Node.h"

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "platform/engine/Reflection.h"

namespace {

using Ads = AdsController::Ads_Type;

void Placement(Ads placement) { AdsController::_Instance->ShowAds(placement); }

}  // namespace

void Testing::Describe(engine::ClassBuilder<Testing>& c) {
    c.Op("ShowBanner", &Testing::ShowBanner)
        .Op("ShowSelection", &Testing::ShowSelection)
        .Op("ShowPause", &Testing::ShowPause)
        .Op("ShowFail", &Testing::ShowFail)
        .Op("ShowSuccess", &Testing::ShowSuccess)
        .Op("ShowExit", &Testing::ShowExit)
        .Op("LoadRewarded", &Testing::LoadRewarded)
        .Op("ShowRewarded", &Testing::ShowRewarded);
}

// A fresh banner shows itself once loaded; no separate show is asked for.
void Testing::ShowBanner() { AdsPluginScript::Instance->RequestBanner(MediationSettings::bannerAdUnitId); }
void Testing::ShowSelection() { Placement(Ads::Selection); }
void Testing::ShowPause() { Placement(Ads::Pause); }
void Testing::ShowFail() { Placement(Ads::Fail); }
void Testing::ShowSuccess() { Placement(Ads::Success); }
void Testing::ShowExit() { Placement(Ads::Exit); }
// Loading and showing are separate buttons, so the load has to be pressed first and given time to
// finish.
void Testing::LoadRewarded() {
    AdsPluginScript::Instance->CreateAndLoadRewardedAd(MediationSettings::rewardedAdUnitId);
}
// Sets no Rwd_Value, so a completed video grants the kind left by the last offer; while that is
// still 0, nothing is granted.
void Testing::ShowRewarded() { AdsPluginScript::Instance->ShowRewardedAd(); }
