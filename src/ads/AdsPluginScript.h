#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Hook.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/LocationAdSdk.h"

// The game's one adapter over its two ad SDKs. Towards AdSdk it owns the banner, the rectangle,
// the interstitial and the rewarded video, builds every request and turns the SDK's events into
// log lines, and a granted reward into onRewardedAdComplete; towards LocationAdSdk it caches and
// shows the interstitial at the home screen and answers the SDK's callbacks. One adapter serves
// the whole run: it survives scene loads, and a later one destroys itself.
class AdsPluginScript : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AdsPluginScript>& c);

    using BannerView = AdSdk::BannerView;
    using AdPosition = AdSdk::AdPosition;
    using Location = LocationAdSdk::Location;
    using LoadError = LocationAdSdk::LoadError;

    // Raised once for each rewarded video whose reward the SDK grants.
    engine::Hook onRewardedAdComplete;
    std::shared_ptr<BannerView> bannerView;
    std::shared_ptr<AdSdk::InterstitialAd> interstitial;
    std::shared_ptr<AdSdk::RewardedAd> rewardedAd;
    std::shared_ptr<BannerView> rectangleAdBannerView;
    static inline engine::Ref<AdsPluginScript> Instance;
    // What LocationAdSdk is told when it asks whether to display.
    bool showInterstitial = true;
    bool showRewardedVideo = true;

    void RequestBanner(std::string adUnitId);
    void ShowBanner();
    void HideBanner();
    void RequestRectangle(AdSdk::AdPosition pos);
    void ShowRectangleAd();
    void HideRectangleAd();
    void RequestInterstitial(std::string adUnitId);
    void ShowInterstitial();
    bool isinterstitailaAvailable();
    void DestroyInterstitial();
    void CreateAndLoadRewardedAd(std::string adUnitId);
    bool isrewardedAvailable();
    void ShowRewardedAd();
    void RequestLocationInterstitial();
    void ShowLocationInterstitial();
    AdSdk::AdRequest CreateAdRequest();
    void AddLog(std::string text);

    // AdSdk's events.
    void HandleAdLoaded(const AdSdk::EventArgs& args);
    void HandleAdFailedToLoad(const AdSdk::EventArgs& args);
    void HandleAdOpened(const AdSdk::EventArgs& args);
    void HandleAdClosed(const AdSdk::EventArgs& args);
    void HandleAdLeftApplication(const AdSdk::EventArgs& args);
    void HandleInterstitialLoaded(const AdSdk::EventArgs& args);
    void HandleInterstitialFailedToLoad(const AdSdk::EventArgs& args);
    void HandleInterstitialOpened(const AdSdk::EventArgs& args);
    void HandleInterstitialClosed(const AdSdk::EventArgs& args);
    void HandleInterstitialLeftApplication(const AdSdk::EventArgs& args);
    void HandleRewardedAdLoaded(const AdSdk::EventArgs& args);
    void HandleRewardedAdFailedToLoad(const AdSdk::EventArgs& args);
    void HandleRewardedAdOpening(const AdSdk::EventArgs& args);
    void HandleRewardedAdFailedToShow(const AdSdk::EventArgs& args);
    void HandleUserEarnedReward(const AdSdk::EventArgs& args);
    void HandleRewardedAdClosed(const AdSdk::EventArgs& args);
    void HandleRectangleAdLoaded(const AdSdk::EventArgs& args);
    void HandleRectangleAdFailedToLoad(const AdSdk::EventArgs& args);
    void HandleRectangleAdOpened(const AdSdk::EventArgs& args);
    void HandleRectangleAdClosed(const AdSdk::EventArgs& args);
    void HandleRectangleAdLeftApplication(const AdSdk::EventArgs& args);

    // LocationAdSdk's callbacks, in the order they are added.
    void didInitialize(bool status);
    void didFailToLoadInterstitial(const Location& location, LoadError error);
    void didDismissInterstitial(const Location& location);
    void didCloseInterstitial(const Location& location);
    void didClickInterstitial(const Location& location);
    void didCacheInterstitial(const Location& location);
    bool shouldDisplayInterstitial(const Location& location);
    void didDisplayInterstitial(const Location& location);
    void didFailToRecordClick(const Location& location, LoadError error);
    void didFailToLoadRewardedVideo(const Location& location, LoadError error);
    void didDismissRewardedVideo(const Location& location);
    void didCloseRewardedVideo(const Location& location);
    void didClickRewardedVideo(const Location& location);
    void didCacheRewardedVideo(const Location& location);
    bool shouldDisplayRewardedVideo(const Location& location);
    void didCompleteRewardedVideo(const Location& location, int reward);
    void didDisplayRewardedVideo(const Location& location);
    void didPauseClickForConfirmation();
    void willDisplayVideo(const Location& location);

   protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

   private:
    void InitializeAdSdk();
    using Handle = void (AdsPluginScript::*)(const AdSdk::EventArgs&);
    void Subscribe(AdSdk::Ad& ad, AdSdk::Event event, Handle handler);
    void AddCallbacks(LocationAdSdk& sdk);

    // The video whose reward was last passed on: the SDK may report one video's reward twice.
    int rewardedVideoGranted = 0;
};
