/*
 * Drives two ad SDKs from one component and turns what they report into log lines, a reward hook
 * and further loads. Awake settles which adapter stays, Start initializes AdSdk and loads the
 * first rewarded video, and OnEnable and OnDisable attach and detach the LocationAdSdk callbacks.
 * Each AdSdk request replaces the held ad, subscribes its handlers and then loads; a show call
 * works on whatever is held at that time. Rewarded videos are loaded again after closing or
 * failing to show, and the location interstitial is requested again after closing or failing to
 * load. Each method looks up the SDK's Instance anew and skips the SDK work when it is empty.
 */
#include "ads/AdsPluginScript.h"

#include "ads/MedaitionSetting.h"
#include "ads/MediationSettings.h"
#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"
#include "platform/sdk/AdHandleTraits.h"
#include "platform/sdk/SdkText.h"
#include "platform/sdk/ToastService.h"

namespace {

using Event = AdSdk::Event;
using Callback = LocationAdSdk::Callback;
using Args = LocationAdSdk::CallbackArgs;

// Spelled out for the log, where std::to_string would print a bool as 1 or 0.
std::string TrueFalse(bool value) { return value ? "True" : "False"; }
std::string ErrorText(LocationAdSdk::LoadError error) { return std::string(LocationAdSdk::ErrorName(error)); }

}  // namespace

void AdsPluginScript::Describe(engine::ClassBuilder<AdsPluginScript>& c) {
    using A = AdsPluginScript;
    // The event handlers, the SDK callbacks and rewardedVideoGranted are not registered here.
    c.Configured("onRewardedAdComplete", &A::onRewardedAdComplete)
        .Field("bannerView", &A::bannerView)
        .Field("interstitial", &A::interstitial)
        .Field("rewardedAd", &A::rewardedAd)
        .Field("rectangleAdBannerView", &A::rectangleAdBannerView)
        .Static("Instance", &Instance)
        .Field("showInterstitial", &A::showInterstitial)
        .Field("showRewardedVideo", &A::showRewardedVideo)
        .Op("RequestBanner", &A::RequestBanner)
        .Op("ShowBanner", &A::ShowBanner)
        .Op("HideBanner", &A::HideBanner)
        .Op("RequestRectangle", &A::RequestRectangle)
        .Op("ShowRectangleAd", &A::ShowRectangleAd)
        .Op("HideRectangleAd", &A::HideRectangleAd)
        .Op("RequestInterstitial", &A::RequestInterstitial)
        .Op("ShowInterstitial", &A::ShowInterstitial)
        .Op("isinterstitailaAvailable", &A::isinterstitailaAvailable)
        .Op("DestroyInterstitial", &A::DestroyInterstitial)
        .Op("CreateAndLoadRewardedAd", &A::CreateAndLoadRewardedAd)
        .Op("isrewardedAvailable", &A::isrewardedAvailable)
        .Op("ShowRewardedAd", &A::ShowRewardedAd)
        .Op("RequestLocationInterstitial", &A::RequestLocationInterstitial)
        .Op("ShowLocationInterstitial", &A::ShowLocationInterstitial)
        .Op("AddLog", &A::AddLog);
}

// ---- creation ----

void AdsPluginScript::Awake() {
    // One adapter for the run: a later one would own a second set of ads.
    if (Instance && Instance.Get() != this) {
        // Returning here leaves Instance on the first adapter; otherwise the one being destroyed
        // would take its place.
        GetNode().Destroy();
        return;
    }
    Instance = this;
    GetNode().KeepAlive();
}

void AdsPluginScript::Start() { InitializeAdSdk(); }

// Initialize comes before the first load. Only the rewarded video is loaded at start-up; banner,
// rectangle and interstitial wait for a caller. Without an AdSdk, CreateAndLoadRewardedAd returns
// early too, so nothing is loaded.
void AdsPluginScript::InitializeAdSdk() {
    if (AdSdk* sdk = AdSdk::Instance.Get()) {
        sdk->SetIOSAppPauseOnBackground(true);
        sdk->Initialize(MediationSettings::applicationId);
    }
    CreateAndLoadRewardedAd(MediationSettings::rewardedAdUnitId);
}

// An SDK that is absent at this moment gets no callbacks until the component is enabled again.
void AdsPluginScript::OnEnable() {
    if (LocationAdSdk* sdk = LocationAdSdk::Instance.Get()) AddCallbacks(*sdk);
}

void AdsPluginScript::OnDisable() {
    LocationAdSdk* sdk = LocationAdSdk::Instance.Get();
    if (!sdk) return;
    // AddCallbacks registered with this as the owner, so the same pointer is used to remove. The
    // cast relies on the Callback values running from 0 to kCallbackCount - 1 without gaps.
    for (size_t i = 0; i < LocationAdSdk::kCallbackCount; ++i) sdk->RemoveCallback(Callback(i), this);
}

void AdsPluginScript::AddCallbacks(LocationAdSdk& sdk) {
    // The SDK keeps the lambdas, so they capture a Ref instead of a bare this, which could dangle
    // once the adapter is destroyed.
    engine::Ref<AdsPluginScript> self(this);
    // Each callback reaches this adapter while it lives; one that is gone answers as the SDK would alone.
    auto add = [&](Callback which, auto fn) {
        sdk.AddCallback(which, this, [self, fn](const Args& a) -> bool {
            AdsPluginScript* s = self.Get();
            if (!s) return true;
            // Decided per lambda at compile time. The two shouldDisplay lambdas return bool and
            // their answer goes to the SDK; the others return void and count as true. So
            // didCacheInterstitial logs and yields true, while shouldDisplayInterstitial yields
            // the value of showInterstitial. A new callback whose answer matters must therefore
            // return exactly bool.
            if constexpr (std::is_same_v<decltype(fn(*s, a)), bool>)
                return fn(*s, a);
            else
                fn(*s, a);
            return true;
        });
    };
    using A = AdsPluginScript;
    // CallbackArgs is one struct for every callback, so each lambda picks out the members its
    // method needs. A new callback needs an entry here; OnDisable already covers it as long as
    // kCallbackCount counts it.
    add(Callback::didInitialize, [](A& s, const Args& a) { s.didInitialize(a.status); });
    add(Callback::didFailToLoadInterstitial,
        [](A& s, const Args& a) { s.didFailToLoadInterstitial(a.location, a.error); });
    add(Callback::didDismissInterstitial, [](A& s, const Args& a) { s.didDismissInterstitial(a.location); });
    add(Callback::didCloseInterstitial, [](A& s, const Args& a) { s.didCloseInterstitial(a.location); });
    add(Callback::didClickInterstitial, [](A& s, const Args& a) { s.didClickInterstitial(a.location); });
    add(Callback::didCacheInterstitial, [](A& s, const Args& a) { s.didCacheInterstitial(a.location); });
    add(Callback::shouldDisplayInterstitial,
        [](A& s, const Args& a) { return s.shouldDisplayInterstitial(a.location); });
    add(Callback::didDisplayInterstitial, [](A& s, const Args& a) { s.didDisplayInterstitial(a.location); });
    add(Callback::didFailToRecordClick, [](A& s, const Args& a) { s.didFailToRecordClick(a.location, a.error); });
    add(Callback::didFailToLoadRewardedVideo,
        [](A& s, const Args& a) { s.didFailToLoadRewardedVideo(a.location, a.error); });
    add(Callback::didDismissRewardedVideo, [](A& s, const Args& a) { s.didDismissRewardedVideo(a.location); });
    add(Callback::didCloseRewardedVideo, [](A& s, const Args& a) { s.didCloseRewardedVideo(a.location); });
    add(Callback::didClickRewardedVideo, [](A& s, const Args& a) { s.didClickRewardedVideo(a.location); });
    add(Callback::didCacheRewardedVideo, [](A& s, const Args& a) { s.didCacheRewardedVideo(a.location); });
    add(Callback::shouldDisplayRewardedVideo,
        [](A& s, const Args& a) { return s.shouldDisplayRewardedVideo(a.location); });
    add(Callback::didCompleteRewardedVideo,
        [](A& s, const Args& a) { s.didCompleteRewardedVideo(a.location, a.reward); });
    add(Callback::didDisplayRewardedVideo, [](A& s, const Args& a) { s.didDisplayRewardedVideo(a.location); });
    add(Callback::didPauseClickForConfirmation, [](A& s, const Args&) { s.didPauseClickForConfirmation(); });
    add(Callback::willDisplayVideo, [](A& s, const Args& a) { s.willDisplayVideo(a.location); });
}

// Binds one event of one ad to a member function. The Ref makes events that arrive after the
// adapter is gone fall away silently. The handler is not told which field held the ad; when that
// matters it has to look at the sender in the arguments.
void AdsPluginScript::Subscribe(AdSdk::Ad& ad, Event event, Handle handler) {
    engine::Ref<AdsPluginScript> self(this);
    ad.Subscribe(event, [self, handler](const AdSdk::EventArgs& a) {
        if (AdsPluginScript* s = self.Get()) (s->*handler)(a);
    });
}

// All four kinds of AdSdk ad get their request from here, so a setting added here reaches every
// load.
AdSdk::AdRequest AdsPluginScript::CreateAdRequest() {
    AdSdk::AdRequest request;
    request.AddTestDevice(MedaitionSetting::testAdDeviceId);
    return request;
}

void AdsPluginScript::AddLog(std::string text) { Log(text); }

// ---- banner and rectangle ----

void AdsPluginScript::RequestBanner(std::string adUnitId) {
    AdSdk* sdk = AdSdk::Instance.Get();
    if (!sdk) return;
    // The old view is destroyed before the pointer moves on, as afterwards this class could no
    // longer hide or remove it.
    if (bannerView) bannerView->Destroy();
    bannerView = sdk->CreateBannerView(adUnitId, MediationSettings::bannerSize, MediationSettings::bannerPosition);
    // Handlers belong to the ad object, so each new view needs them again, and they go on before
    // LoadAd so that no result can arrive unheard.
    Subscribe(*bannerView, Event::AdLoaded, &AdsPluginScript::HandleAdLoaded);
    Subscribe(*bannerView, Event::AdFailedToLoad, &AdsPluginScript::HandleAdFailedToLoad);
    Subscribe(*bannerView, Event::AdOpening, &AdsPluginScript::HandleAdOpened);
    Subscribe(*bannerView, Event::AdClosed, &AdsPluginScript::HandleAdClosed);
    Subscribe(*bannerView, Event::AdLeavingApplication, &AdsPluginScript::HandleAdLeftApplication);
    // Written before LoadAd, so this line marks the request; the SDK's own result is logged by
    // HandleAdLoaded or HandleAdFailedToLoad.
    AddLog("**************Baner Loaded*************");
    bannerView->LoadAd(CreateAdRequest());
}

// Does nothing before the first RequestBanner. Unlike ShowInterstitial it does not ask whether the
// ad is loaded, so it may directly follow the request, as it does in AdsController.
void AdsPluginScript::ShowBanner() {
    if (bannerView) bannerView->Show();
}

// The view is kept, so ShowBanner can bring it back without another request.
void AdsPluginScript::HideBanner() {
    if (bannerView) bannerView->Hide();
}

// The caller chooses only the position, while unit and size are fixed here. For the banner it is
// the reverse: the caller gives the unit, and MediationSettings the size and position.
void AdsPluginScript::RequestRectangle(AdSdk::AdPosition pos) {
    AdSdk* sdk = AdSdk::Instance.Get();
    if (!sdk) return;
    if (rectangleAdBannerView) rectangleAdBannerView->Destroy();
    rectangleAdBannerView =
        sdk->CreateBannerView(MediationSettings::rectangleAdUnitId, AdSdk::AdSize::MediumRectangle, pos);
    Subscribe(*rectangleAdBannerView, Event::AdLoaded, &AdsPluginScript::HandleRectangleAdLoaded);
    Subscribe(*rectangleAdBannerView, Event::AdFailedToLoad, &AdsPluginScript::HandleRectangleAdFailedToLoad);
    Subscribe(*rectangleAdBannerView, Event::AdOpening, &AdsPluginScript::HandleRectangleAdOpened);
    Subscribe(*rectangleAdBannerView, Event::AdClosed, &AdsPluginScript::HandleRectangleAdClosed);
    Subscribe(*rectangleAdBannerView, Event::AdLeavingApplication, &AdsPluginScript::HandleRectangleAdLeftApplication);
    rectangleAdBannerView->LoadAd(CreateAdRequest());
}

void AdsPluginScript::ShowRectangleAd() {
    if (rectangleAdBannerView) rectangleAdBannerView->Show();
}

// Goes further than HideBanner: the view is destroyed and let go, so ShowRectangleAd does nothing
// until RequestRectangle has made a new one. Calling it twice is harmless, since the second call
// finds no view.
void AdsPluginScript::HideRectangleAd() {
    if (!rectangleAdBannerView) return;
    rectangleAdBannerView->Destroy();
    rectangleAdBannerView.reset();
}

// ---- interstitial ----

void AdsPluginScript::RequestInterstitial(std::string adUnitId) {
    AdSdk* sdk = AdSdk::Instance.Get();
    if (!sdk) return;
    // This also discards an ad that was loaded but not yet shown, so a caller that wants to use it
    // must call ShowInterstitial first.
    if (interstitial) interstitial->Destroy();
    interstitial = sdk->CreateInterstitialAd(adUnitId);
    Subscribe(*interstitial, Event::AdLoaded, &AdsPluginScript::HandleInterstitialLoaded);
    Subscribe(*interstitial, Event::AdFailedToLoad, &AdsPluginScript::HandleInterstitialFailedToLoad);
    Subscribe(*interstitial, Event::AdOpening, &AdsPluginScript::HandleInterstitialOpened);
    Subscribe(*interstitial, Event::AdClosed, &AdsPluginScript::HandleInterstitialClosed);
    Subscribe(*interstitial, Event::AdLeavingApplication, &AdsPluginScript::HandleInterstitialLeftApplication);
    interstitial->LoadAd(CreateAdRequest());
}

// Showing never starts a load. When no ad is held or it is still loading, the moment passes with a
// log line, and the caller has to request the next one.
void AdsPluginScript::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded())
        interstitial->Show();
    else
        AddLog("Interstitial is not ready yet");
}

// The same test that ShowInterstitial makes, so a caller can learn beforehand whether a show would
// go ahead.
bool AdsPluginScript::isinterstitailaAvailable() { return interstitial && interstitial->IsLoaded(); }

void AdsPluginScript::DestroyInterstitial() {
    if (interstitial) interstitial->Destroy();
}

// ---- rewarded video ----

void AdsPluginScript::CreateAndLoadRewardedAd(std::string adUnitId) {
    AdSdk* sdk = AdSdk::Instance.Get();
    if (!sdk) return;
    // The previous video is dropped, not destroyed: its late events still arrive.
    rewardedAd = sdk->CreateRewardedAd(adUnitId);
    // There is no AdLeavingApplication here; instead this ad reports a failed show and an earned
    // reward.
    Subscribe(*rewardedAd, Event::AdLoaded, &AdsPluginScript::HandleRewardedAdLoaded);
    Subscribe(*rewardedAd, Event::AdFailedToLoad, &AdsPluginScript::HandleRewardedAdFailedToLoad);
    Subscribe(*rewardedAd, Event::AdOpening, &AdsPluginScript::HandleRewardedAdOpening);
    Subscribe(*rewardedAd, Event::AdFailedToShow, &AdsPluginScript::HandleRewardedAdFailedToShow);
    Subscribe(*rewardedAd, Event::UserEarnedReward, &AdsPluginScript::HandleUserEarnedReward);
    Subscribe(*rewardedAd, Event::AdClosed, &AdsPluginScript::HandleRewardedAdClosed);
    rewardedAd->LoadAd(CreateAdRequest());
}

bool AdsPluginScript::isrewardedAvailable() { return rewardedAd && rewardedAd->IsLoaded(); }

// A loaded video is shown and its replacement is left to HandleRewardedAdClosed or
// HandleRewardedAdFailedToShow. Otherwise the player gets a toast and a new load begins. Nothing
// shows that video when it arrives: the player has to ask again.
void AdsPluginScript::ShowRewardedAd() {
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
        return;
    }
    ToastService::Show("Sorry! no Video is available Right Now Try again Later", ToastService::Length::Long);
    CreateAndLoadRewardedAd(MediationSettings::rewardedAdUnitId);
    AddLog("Rewarded ad is not ready yet");
}

// ---- location interstitial ----

void AdsPluginScript::RequestLocationInterstitial() {
    // Takes one of two paths. An initialized SDK is asked to cache the home screen's interstitial,
    // and that is all. Before that no single ad is requested; automatic caching is switched on
    // instead.
    LocationAdSdk* sdk = LocationAdSdk::Instance.Get();
    if (!sdk) return;
    bool initialized = sdk->IsInitialized();
    if (initialized) {
        sdk->CacheInterstitial(Location::HomeScreen());
        return;
    }
    sdk->SetAutoCacheAds(true);
    // Whatever the player answered on the consent screen.
    sdk->SetDataUseConsent(LocationAdSdk::DataUseConsent::YesBehavioral);
    // This path is reached only with initialized false, so the line always reads "Is Initialized:
    // False".
    AddLog("Is Initialized: " + TrueFalse(initialized));
}

// There is no check here for a cached ad. When the SDK asks whether it may display,
// shouldDisplayInterstitial gives the answer.
void AdsPluginScript::ShowLocationInterstitial() {
    if (LocationAdSdk* sdk = LocationAdSdk::Instance.Get()) sdk->ShowInterstitial(Location::HomeScreen());
}

// ---- AdSdk's events ----

void AdsPluginScript::HandleAdLoaded(const AdSdk::EventArgs&) { AddLog("HandleAdLoaded event received"); }
void AdsPluginScript::HandleAdFailedToLoad(const AdSdk::EventArgs& args) {
    AddLog("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void AdsPluginScript::HandleAdOpened(const AdSdk::EventArgs&) { AddLog("HandleAdOpened event received"); }
void AdsPluginScript::HandleAdClosed(const AdSdk::EventArgs&) { AddLog("HandleAdClosed event received"); }
void AdsPluginScript::HandleAdLeftApplication(const AdSdk::EventArgs&) {
    AddLog("HandleAdLeftApplication event received");
}

void AdsPluginScript::HandleInterstitialLoaded(const AdSdk::EventArgs&) {
    AddLog("HandleInterstitialLoaded event received");
}
// A failed load is only logged, with no retry; the next attempt comes when a caller requests an
// interstitial again.
void AdsPluginScript::HandleInterstitialFailedToLoad(const AdSdk::EventArgs& args) {
    AddLog("HandleInterstitialFailedToLoad event received with message: " + args.Message);
}
void AdsPluginScript::HandleInterstitialOpened(const AdSdk::EventArgs&) {
    AddLog("HandleInterstitialOpened event received");
}
void AdsPluginScript::HandleInterstitialClosed(const AdSdk::EventArgs&) {
    AddLog("HandleInterstitialClosed event received");
}
void AdsPluginScript::HandleInterstitialLeftApplication(const AdSdk::EventArgs&) {
    AddLog("HandleInterstitialLeftApplication event received");
}

void AdsPluginScript::HandleRewardedAdLoaded(const AdSdk::EventArgs&) {
    AddLog("HandleRewardedAdLoaded event received");
}
// Not retried here, so a lasting failure such as a missing network cannot turn into a loop of
// requests. The next attempt comes from ShowRewardedAd.
void AdsPluginScript::HandleRewardedAdFailedToLoad(const AdSdk::EventArgs& args) {
    AddLog("HandleRewardedAdFailedToLoad event received with message: " + args.Message);
}
void AdsPluginScript::HandleRewardedAdOpening(const AdSdk::EventArgs&) {
    AddLog("HandleRewardedAdOpening event received");
}
// A video that could not be shown is replaced at once, to have one ready for the next
// ShowRewardedAd.
void AdsPluginScript::HandleRewardedAdFailedToShow(const AdSdk::EventArgs& args) {
    CreateAndLoadRewardedAd(MediationSettings::rewardedAdUnitId);
    AddLog("HandleRewardedAdFailedToShow event received with message: " + args.Message);
}

// The video is identified by the event's sender, not by rewardedAd: a reward that arrives after
// closing finds rewardedAd already pointing at the next video.
void AdsPluginScript::HandleUserEarnedReward(const AdSdk::EventArgs& args) {
    AddLog("HandleRewardedAdRewarded event received for " + sdktext::Number(args.reward.Amount) + " " +
           args.reward.Type);
    // One video, one reward: a second report of the same video's reward is only logged.
    int video = args.sender ? args.sender->Id() : 0;
    // With video 7, the first report finds 0 stored, stores 7 and raises the hook; a second report
    // finds 7 and returns. Id 0 stands for an event without a sender and is never filtered. Only
    // the last id is remembered, so a repeat is caught only while no other video's reward came in
    // between.
    if (video != 0 && video == rewardedVideoGranted) return;
    // Stored before the hook is raised, so a repeat arriving while its listeners run is already
    // filtered.
    rewardedVideoGranted = video;
    onRewardedAdComplete.Raise(*this, "onRewardedAdComplete");
}

// Closing uses the video up whether or not a reward was earned, so the next one is loaded straight
// away.
void AdsPluginScript::HandleRewardedAdClosed(const AdSdk::EventArgs&) {
    CreateAndLoadRewardedAd(MediationSettings::rewardedAdUnitId);
    AddLog("HandleRewardedAdClosed event received");
}

// The rectangle's handlers use the same wording as the banner's, so the log text alone does not
// tell which of the two views reported.
void AdsPluginScript::HandleRectangleAdLoaded(const AdSdk::EventArgs&) { AddLog("HandleAdLoaded event received"); }
void AdsPluginScript::HandleRectangleAdFailedToLoad(const AdSdk::EventArgs& args) {
    AddLog("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void AdsPluginScript::HandleRectangleAdOpened(const AdSdk::EventArgs&) { AddLog("HandleAdOpened event received"); }
void AdsPluginScript::HandleRectangleAdClosed(const AdSdk::EventArgs&) { AddLog("HandleAdClosed event received"); }
void AdsPluginScript::HandleRectangleAdLeftApplication(const AdSdk::EventArgs&) {
    AddLog("HandleAdLeftApplication event received");
}

// ---- LocationAdSdk's callbacks ----

void AdsPluginScript::didInitialize(bool status) { AddLog("didInitialize: " + TrueFalse(status)); }

void AdsPluginScript::didFailToLoadInterstitial(const Location& location, LoadError error) {
    // Asked for again at once: the SDK's result comes no earlier than the next frame.
    RequestLocationInterstitial();
    AddLog("didFailToLoadInterstitial: " + ErrorText(error) + " at location " + location.name);
}

// Only logged: the request for the next interstitial hangs on didCloseInterstitial, not on a
// dismissal.
void AdsPluginScript::didDismissInterstitial(const Location& location) {
    AddLog("didDismissInterstitial: " + location.name);
}

// Asks for the next interstitial as soon as this one closes, so that ShowLocationInterstitial can
// find one cached.
void AdsPluginScript::didCloseInterstitial(const Location& location) {
    RequestLocationInterstitial();
    AddLog("didCloseInterstitial: " + location.name);
}

void AdsPluginScript::didClickInterstitial(const Location& location) {
    AddLog("didClickInterstitial: " + location.name);
}
void AdsPluginScript::didCacheInterstitial(const Location& location) {
    AddLog("didCacheInterstitial: " + location.name);
}

// The answer goes back to the SDK through the lambda in AddCallbacks. Setting showInterstitial to
// false makes it a no but does not stop the caching requests.
bool AdsPluginScript::shouldDisplayInterstitial(const Location& location) {
    AddLog("shouldDisplayInterstitial @" + location.name + " : " + TrueFalse(showInterstitial));
    return showInterstitial;
}

void AdsPluginScript::didDisplayInterstitial(const Location& location) {
    AddLog("didDisplayInterstitial: " + location.name);
}

void AdsPluginScript::didFailToRecordClick(const Location& location, LoadError error) {
    AddLog("didFailToRecordClick: " + ErrorText(error) + " at location: " + location.name);
}

// Unlike didFailToLoadInterstitial, this starts no new request.
void AdsPluginScript::didFailToLoadRewardedVideo(const Location& location, LoadError error) {
    AddLog("didFailToLoadRewardedVideo: " + ErrorText(error) + " at location " + location.name);
}

void AdsPluginScript::didDismissRewardedVideo(const Location& location) {
    AddLog("didDismissRewardedVideo: " + location.name);
}
void AdsPluginScript::didCloseRewardedVideo(const Location& location) {
    AddLog("didCloseRewardedVideo: " + location.name);
}
void AdsPluginScript::didClickRewardedVideo(const Location& location) {
    AddLog("didClickRewardedVideo: " + location.name);
}
void AdsPluginScript::didCacheRewardedVideo(const Location& location) {
    AddLog("didCacheRewardedVideo: " + location.name);
}

// Answers from its own flag, so rewarded videos and interstitials can be refused independently.
bool AdsPluginScript::shouldDisplayRewardedVideo(const Location& location) {
    AddLog("shouldDisplayRewardedVideo @" + location.name + " : " + TrueFalse(showRewardedVideo));
    return showRewardedVideo;
}

// Does not raise onRewardedAdComplete; that hook is raised only from HandleUserEarnedReward, for
// AdSdk's videos.
void AdsPluginScript::didCompleteRewardedVideo(const Location& location, int reward) {
    // The game grants nothing for this SDK's videos; it never asks for one.
    AddLog("didCompleteRewardedVideo: reward " + std::to_string(reward) + " at location " + location.name);
}

void AdsPluginScript::didDisplayRewardedVideo(const Location& location) {
    AddLog("didDisplayRewardedVideo: " + location.name);
}

// Does nothing, not even log; the callback registered for it still returns true to the SDK.
void AdsPluginScript::didPauseClickForConfirmation() {}

void AdsPluginScript::willDisplayVideo(const Location& location) { AddLog("willDisplayVideo: " + location.name); }
