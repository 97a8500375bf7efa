/*
 * Runs the ad adapter inside a booted game and checks it through the trace lines that it and the
 * two ad SDKs write. Each test builds its own AdsRun, boots a scene, acts through the plugin or
 * raises an SDK event directly, and steps frames so that loads and events arrive. Most take a mark
 * first and compare what was written after it, so where the mark stands decides which lines count.
 * Boot leaves the start-up loads pending, while Start runs 61 more frames to let them pass.
 */
#include "ads/AdsPluginScript.h"

#include <gtest/gtest.h>

#include "ads/MedaitionSetting.h"
#include "platform/sdk/AdControls.h"
#include "platform/sdk/ToastService.h"
#include "tests/ads/AdsRun.h"

namespace {

using Event = AdSdk::Event;
using Callback = LocationAdSdk::Callback;
using Lines = std::vector<std::string>;
using M = MediationSettings;

// The order is part of the expectation: it is compared whole against both the Add and the Remove
// lines, so registering a callback in another place fails the test just as leaving one out does.
const Lines kCallbacks{"didInitialize",
                       "didFailToLoadInterstitial",
                       "didDismissInterstitial",
                       "didCloseInterstitial",
                       "didClickInterstitial",
                       "didCacheInterstitial",
                       "shouldDisplayInterstitial",
                       "didDisplayInterstitial",
                       "didFailToRecordClick",
                       "didFailToLoadRewardedVideo",
                       "didDismissRewardedVideo",
                       "didCloseRewardedVideo",
                       "didClickRewardedVideo",
                       "didCacheRewardedVideo",
                       "shouldDisplayRewardedVideo",
                       "didCompleteRewardedVideo",
                       "didDisplayRewardedVideo",
                       "didPauseClickForConfirmation",
                       "willDisplayVideo"};

// Builds whole trace lines, because Since returns its lines with the prefix still on: "[sdk]
// LocationAdSdk Add " and "didInitialize" give "[sdk] LocationAdSdk Add didInitialize".
Lines Prefixed(const std::string& prefix, const Lines& names) {
    Lines out;
    for (const auto& n : names) out.push_back(prefix + n);
    return out;
}

// Counts what onRewardedAdComplete raises.
struct Completions {
    // The listener captures this and is not removed here, so the object must stay where it was
    // built and no completion may be raised once it is gone.
    explicit Completions(AdsPluginScript& plugin) {
        plugin.onRewardedAdComplete.AddListener(&plugin, "test", [this] { ++count; });
    }
    int count = 0;
};

// Uses Boot rather than Start, as the lines of interest are written during start-up and are read
// from the very beginning, mark 0.
TEST(AdsPluginScriptTest, StartsTheSdkAndLoadsARewardedVideo) {
    AdsRun run;
    run.Boot("AdTest");
    EXPECT_TRUE(run.Sdk().IsInitialized());
    Lines sdk;
    // Drops the lines about a single rewarded video, such as its LoadAd, but keeps its Create.
    // What remains shows the order of creation against the SDK's settings: one video before
    // Initialize, the other after it.
    for (const auto& l : run.Since(0, "[sdk] AdSdk "))
        if (l.find("rewarded#") == std::string::npos || l.find("Create") != std::string::npos) sdk.push_back(l);
    EXPECT_EQ(sdk, (Lines{"[sdk] AdSdk rewarded#1 Create \"" + M::rewardedAdUnitId + "\"",
                          "[sdk] AdSdk SetIOSAppPauseOnBackground true",
                          "[sdk] AdSdk Initialize \"" + M::applicationId + "\"",
                          "[sdk] AdSdk rewarded#2 Create \"" + M::rewardedAdUnitId + "\""}))
        << "the handler's creation loads one, the adapter's start another";
    // The adapter holds one rewarded video at a time, so id 2 means the one from its own start has
    // replaced the one the handler asked for.
    EXPECT_EQ(run.Plugin().rewardedAd->Id(), 2);
    // LoadAd was filtered out above, so the request is checked here: exactly one load for the
    // second video, naming the test device.
    EXPECT_EQ(run.Since(0, "[sdk] AdSdk rewarded#2 LoadAd"),
              Lines{"[sdk] AdSdk rewarded#2 LoadAd {\"testDevices\":[\"" + MedaitionSetting::testAdDeviceId + "\"]}"});
}

TEST(AdsPluginScriptTest, AddsItsNineteenCallbacksInOrderAndRemovesThemWhenDisabled) {
    AdsRun run;
    run.Boot("AdTest");
    EXPECT_EQ(run.Since(0, "[sdk] LocationAdSdk Add "), Prefixed("[sdk] LocationAdSdk Add ", kCallbacks));
    // The trace only proves that the calls were made. The count proves that the SDK holds one
    // handler for each callback afterwards.
    for (size_t i = 0; i < LocationAdSdk::kCallbackCount; ++i) EXPECT_EQ(run.Location().HandlerCount(Callback(i)), 1u);

    size_t mark = run.Mark();
    // The mark keeps the start-up lines out, and the removals are expected in the same order as
    // the additions, not reversed.
    run.Plugin().SetEnabled(false);
    EXPECT_EQ(run.Since(mark, "[sdk] LocationAdSdk Remove "), Prefixed("[sdk] LocationAdSdk Remove ", kCallbacks));
    for (size_t i = 0; i < LocationAdSdk::kCallbackCount; ++i) EXPECT_EQ(run.Location().HandlerCount(Callback(i)), 0u);
    run.Plugin().SetEnabled(true);
    // One handler again, not two: enabling adds what disabling took away, so the pair can be
    // repeated without callbacks piling up.
    for (size_t i = 0; i < LocationAdSdk::kCallbackCount; ++i) EXPECT_EQ(run.Location().HandlerCount(Callback(i)), 1u);
}

TEST(AdsPluginScriptTest, ASecondAdapterDestroysItselfAndTheFirstKeepsEverything) {
    AdsRun run;
    run.Start("AdTest");
    AdsPluginScript& first = run.Plugin();
    // Gives the first adapter something to lose, so that a second one resetting shared state would
    // show.
    first.RequestBanner(M::bannerAdUnitId);
    auto banner = first.bannerView;
    engine::Node& node = run.Engine().CreateNode("Second");
    node.AddComponent<AdsPluginScript>();
    // Read before any frame has run: the second adapter must give up while it is being added, not
    // some frames later.
    EXPECT_TRUE(node.IsDestroyed());
    EXPECT_EQ(AdsPluginScript::Instance.Get(), &first);
    run.Engine().Frames(2);
    EXPECT_EQ(first.bannerView, banner);
    // Exactly one handler each rules out both mistakes: two would mean the duplicate signed in as
    // well, none would mean its going signed the first one out.
    for (size_t i = 0; i < LocationAdSdk::kCallbackCount; ++i) EXPECT_EQ(run.Location().HandlerCount(Callback(i)), 1u);
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

// The adapter and its banner must outlive the scene they were made in. The test keeps plain and
// shared pointers from before the loads and compares them after each one.
TEST(AdsPluginScriptTest, SurvivesSceneLoadsWithItsAds) {
    AdsRun run;
    run.Start("AdTest");
    AdsPluginScript* plugin = &run.Plugin();
    plugin->RequestBanner(M::bannerAdUnitId);
    run.Engine().Frames(60);
    auto banner = plugin->bannerView;
    for (const char* scene : {"Consent", "AdTest", "Mission"}) {
        run.Engine().scenes.LoadScene(scene);
        run.Engine().CompletePendingLoad();
        EXPECT_EQ(AdsPluginScript::Instance.Get(), plugin) << scene;
        // Mission is left out because it requests a banner itself, which replaces the one held
        // here. It also has to come last, since the comparison could not hold after it.
        if (std::string(scene) != "Mission") {
            EXPECT_EQ(plugin->bannerView, banner) << "a banner is not tied to a scene";
        }
    }
    // The test's own shared pointer keeps the replaced banner readable after the adapter has
    // dropped it. Without the destruction each visit to a mission would leave one more banner
    // alive, which the count of one below also rules out.
    EXPECT_TRUE(banner->OnScreen() == false && banner->IsDestroyed()) << "the mission asked for its own";
    EXPECT_EQ(run.LiveOf(AdSdk::Kind::Banner), 1u);
}

// Separates what the SDK reports from what the adapter passes on. A normal video gives one report
// and one completion, "twice" gives two reports but still one completion, and "close" gives
// neither.
TEST(AdsPluginScriptTest, RewardedVideoCompletedRaisesTheEventOnceAndTheCloseLoadsTheNext) {
    struct Case {
        const char* watch;
        int completions;
        int rewardLines;
    };
    for (Case c : {Case{"complete", 1, 1}, Case{"twice", 1, 2}, Case{"close", 0, 0}}) {
        AdsRun run;
        run.Start("AdTest");
        run.RewardedReady(true);
        run.Engine().Frame();
        Completions done(run.Plugin());
        // Kept from before the show, since the adapter's pointer has moved on to another video by
        // the time it is compared.
        auto video = run.Plugin().rewardedAd;
        // The ending is chosen before the show; an empty string means that the control accepted
        // the word.
        ASSERT_EQ(adcontrols::Watch(c.watch), "");
        size_t mark = run.Mark();
        run.Plugin().ShowRewardedAd();
        // Five seconds at 60 frames a second, and one frame more for the closing events to arrive.
        run.Engine().Frames(301);
        EXPECT_EQ(done.count, c.completions) << c.watch;
        // Counts over the whole run, which works because every case has a run of its own.
        EXPECT_EQ(run.Count("[log] HandleRewardedAdRewarded event received for 10 coins"), size_t(c.rewardLines))
            << c.watch;
        EXPECT_NE(run.Plugin().rewardedAd, video) << c.watch << ": a new video after the close";
        // Rebuilds the log for the case: "twice" expects opening, rewarded, rewarded, closed,
        // while "close" expects opening and closed alone.
        Lines expected{"HandleRewardedAdOpening event received"};
        for (int i = 0; i < c.rewardLines; ++i)
            expected.push_back("HandleRewardedAdRewarded event received for 10 coins");
        expected.push_back("HandleRewardedAdClosed event received");
        Lines logs = run.Logs(mark);
        // The handler's own reward lines (kind 0 grants nothing, but a reward loads the next video too).
        std::erase_if(logs, [](const std::string& l) { return l.rfind("Handle", 0) != 0; });
        // Loaded lines belong to the videos that follow, not to the one being watched, so they are
        // taken out before the order is compared.
        std::erase_if(logs, [](const std::string& l) { return l == "HandleRewardedAdLoaded event received"; });
        EXPECT_EQ(logs, expected) << c.watch;
    }
}

// Raises the events by hand, without showing a video, so that both reports come before the same
// frame and nothing else can account for the count.
TEST(AdsPluginScriptTest, TheSameVideosRewardReportedTwiceIsPassedOnOnce) {
    AdsRun run;
    run.Start("AdTest");
    Completions done(run.Plugin());
    auto video = run.Plugin().rewardedAd;
    AdSdk::EventArgs reward{.reward = {"coins", 10}};
    run.Sdk().Raise(video, Event::UserEarnedReward, reward);
    run.Sdk().Raise(video, Event::UserEarnedReward, reward);
    // Raised events reach the adapter when a frame runs, so nothing may be counted before this.
    run.Engine().Frame();
    // One completion against two log lines: each report is logged, and only the passing on is held
    // back.
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(run.Count("[log] HandleRewardedAdRewarded event received for 10 coins"), 2u);

    // Another video's reward is its own.
    auto next = run.Plugin().rewardedAd;
    // Asserted, since raising the reward on the same video again would make the next check
    // meaningless.
    ASSERT_NE(next, video) << "the handler's reward loaded the next video";
    run.Sdk().Raise(next, Event::UserEarnedReward, reward);
    run.Engine().Frame();
    // The count goes from 1 to 2, so the guard belongs to the video. One kept for the whole
    // adapter would swallow every reward after the first.
    EXPECT_EQ(done.count, 2);
}

TEST(AdsPluginScriptTest, ShowingAVideoThatIsNotReadyToastsAndLoadsAnother) {
    AdsRun run;
    run.Start("AdTest");
    run.Sdk().RewardedNone();  // no video ready
    auto before = run.Plugin().rewardedAd;
    size_t mark = run.Mark();
    run.Plugin().ShowRewardedAd();
    // No frame is stepped between the show and this read, so the refusal, the toast and the new
    // request all happen inside the call.
    Lines lines = run.Since(mark);
    // Asserted before the indexing below, which would otherwise read past the end if fewer lines
    // were written.
    ASSERT_EQ(lines.size(), 5u);
    // The number is 2 because start-up creates two rewarded videos and the adapter holds the
    // second.
    EXPECT_EQ(lines[0], "[sdk] AdSdk rewarded#2 IsLoaded -> false");
    EXPECT_EQ(lines[1], "[toast] Sorry! no Video is available Right Now Try again Later");
    EXPECT_EQ(lines[4], "[log] Rewarded ad is not ready yet");
    EXPECT_NE(run.Plugin().rewardedAd, before);
    // The length does not appear in the toast's trace line, so it is read from the service.
    EXPECT_EQ(ToastService::Instance->Shown().back().length, ToastService::Length::Long);
    EXPECT_FALSE(run.Engine().IsCovered());
}

// Covers two reasons for having nothing to show: no interstitial was ever requested, and one was
// requested but has not loaded yet.
TEST(AdsPluginScriptTest, InterstitialNotReadyShowsNothing) {
    AdsRun run;
    run.Start("AdTest");
    size_t mark = run.Mark();
    run.Plugin().ShowInterstitial();
    run.Plugin().RequestInterstitial(M::interOnPauseAdUnitId);
    // Called in the same frame as the request, so the load cannot have arrived. Only the frames
    // stepped further down bring it.
    run.Plugin().ShowInterstitial();
    EXPECT_FALSE(run.Plugin().isinterstitailaAvailable());
    // Exactly two lines, one for each show, which also proves that the request writes no log line
    // of its own.
    EXPECT_EQ(run.Logs(mark), (Lines{"Interstitial is not ready yet", "Interstitial is not ready yet"}));
    run.Engine().Frames(60);
    EXPECT_TRUE(run.Plugin().isinterstitailaAvailable());
    run.Plugin().DestroyInterstitial();
    // Destroying a loaded interstitial makes it unavailable at once, with no frame in between.
    EXPECT_FALSE(run.Plugin().isinterstitailaAvailable());
    EXPECT_FALSE(run.Engine().IsCovered());
}

TEST(AdsPluginScriptTest, OperationsOnAdsNeverRequestedDoNothing) {
    AdsRun run;
    run.Start("AdTest");
    size_t mark = run.Mark();
    AdsPluginScript& p = run.Plugin();
    p.ShowBanner();
    p.HideBanner();
    p.ShowRectangleAd();
    p.HideRectangleAd();
    p.DestroyInterstitial();
    // Since without a prefix returns every line, so this demands that no SDK call was made at all,
    // not merely that nothing was logged.
    EXPECT_EQ(run.Since(mark), Lines{});
    p.RequestRectangle(AdSdk::AdPosition::TopRight);
    p.HideRectangleAd();
    // Hiding a rectangle lets go of it: the adapter's pointer is empty and no live rectangle
    // remains, so showing one again takes a new request.
    EXPECT_FALSE(p.rectangleAdBannerView);
    EXPECT_EQ(run.LiveOf(AdSdk::Kind::Rectangle), 0u);
}

// Tells a retry from a plain failure by counting SDK lines. Whatever the request writes at once is
// the base, and only the failure event may be added to it.
TEST(AdsPluginScriptTest, EachLoadFailureLogsItsLineAndIsNotRetried) {
    struct Case {
        const char* kind;
        std::function<void(AdsPluginScript&)> request;
        Lines logs;
    };
    // The banner's "Loaded" line is expected although the load fails: the request writes it
    // without waiting for the outcome, so it says nothing about success.
    const std::vector<Case> cases{
        {"banner",
         [](AdsPluginScript& p) { p.RequestBanner(M::bannerAdUnitId); },
         {"**************Baner Loaded*************", "HandleFailedToReceiveAd event received with message: Timeout"}},
        {"rectangle",
         [](AdsPluginScript& p) { p.RequestRectangle(AdSdk::AdPosition::TopRight); },
         {"HandleFailedToReceiveAd event received with message: Timeout"}},
        {"interstitial",
         [](AdsPluginScript& p) { p.RequestInterstitial(M::interOnGpEndAdUnitId); },
         {"HandleInterstitialFailedToLoad event received with message: Timeout"}},
        {"rewarded",
         [](AdsPluginScript& p) { p.CreateAndLoadRewardedAd(M::rewardedAdUnitId); },
         {"HandleRewardedAdFailedToLoad event received with message: Timeout"}}};
    for (const Case& c : cases) {
        AdsRun run;
        run.Start("AdTest");
        // Armed after Start, so that the start-up loads cannot use up the failure, and before the
        // mark, so that the control's own trace stays out of the comparison.
        ASSERT_EQ(adcontrols::FailNext(c.kind, "Timeout"), "");
        size_t mark = run.Mark();
        c.request(run.Plugin());
        // Taken before any frame runs, so it holds only the lines that the request wrote inside
        // the call.
        size_t requests = run.Since(mark, "[sdk] AdSdk").size();
        run.Engine().Frames(240);
        EXPECT_EQ(run.Logs(mark), c.logs) << c.kind;
        // A retry would add at least its own request, so anything above one extra line within
        // these 240 frames, four seconds, fails.
        EXPECT_EQ(run.Since(mark, "[sdk] AdSdk").size(), requests + 1) << c.kind << ": only the failure came after";
    }
}

TEST(AdsPluginScriptTest, TheLocationInterstitialIsAskedForAgainAtOnceAfterAFailureAndAfterAClose) {
    AdsRun run;
    run.Start("AdTest");
    // The failure is meant for one load only, so the retry that follows it can succeed further
    // down.
    run.Location().FailNextLoad(LocationAdSdk::LoadError::NoConnection);
    run.Plugin().RequestLocationInterstitial();
    size_t mark = run.Mark();
    run.Engine().Frames(60);
    // The order shows how the callback works: it checks the SDK and asks for the next interstitial
    // first, and writes its log line last.
    EXPECT_EQ(run.Since(mark), (Lines{"[sdk] LocationAdSdk didFailToLoadInterstitial \"Home Screen\" NoConnection",
                                      "[sdk] LocationAdSdk IsInitialized -> true",
                                      "[sdk] LocationAdSdk CacheInterstitial \"Home Screen\"",
                                      "[log] didFailToLoadInterstitial: NoConnection at location Home Screen"}));
    run.Engine().Frames(60);
    EXPECT_TRUE(run.Location().HasInterstitial(LocationAdSdk::Location::HomeScreen()));

    run.Plugin().ShowLocationInterstitial();
    run.Engine().Frames(2);
    // By now the shown interstitial covers the game, which makes the later check that it no longer
    // does meaningful.
    EXPECT_TRUE(run.Engine().IsCovered());
    mark = run.Mark();
    run.Engine().Frames(300);
    EXPECT_FALSE(run.Engine().IsCovered());
    EXPECT_EQ(run.Logs(mark), (Lines{"didDismissInterstitial: Home Screen", "didCloseInterstitial: Home Screen"}));
    // Dismiss and close both arrive when the interstitial ends, yet only one new request may come
    // of them.
    EXPECT_EQ(run.Since(mark, "[sdk] LocationAdSdk CacheInterstitial"),
              Lines{"[sdk] LocationAdSdk CacheInterstitial \"Home Screen\""});
    run.Engine().Frames(60);
    EXPECT_TRUE(run.Location().HasInterstitial(LocationAdSdk::Location::HomeScreen()));
}

// Guards against a loop. With no fill and no delay each failure asks again at once, and if that
// answer came back inside the same frame the frame would never end.
TEST(AdsPluginScriptTest, AFailingLocationInterstitialRetriesOncePerFrameAtMost) {
    AdsRun run;
    run.Start("AdTest");
    run.Location().SetFill(false);
    run.Location().SetLoadDelay(0);
    run.Plugin().RequestLocationInterstitial();
    // Marked after the first request, so only retries are counted: ten frames give ten of them.
    size_t mark = run.Mark();
    run.Engine().Frames(10);
    EXPECT_EQ(run.Since(mark, "[sdk] LocationAdSdk CacheInterstitial").size(), 10u);
}

TEST(AdsPluginScriptTest, BeforeTheLocationSdkIsReadyOnlyCachingAndConsentAreSet) {
    AdsRun run;
    run.Start("AdTest");
    // Takes the SDK back to not ready after a normal start, so the request meets that state
    // without any change to the scene.
    ASSERT_EQ(adcontrols::LocationInit(false), "");
    size_t mark = run.Mark();
    run.Plugin().RequestLocationInterstitial();
    // The list is complete, so a CacheInterstitial call made too early would show up as an extra
    // line.
    EXPECT_EQ(run.Since(mark),
              (Lines{"[sdk] LocationAdSdk IsInitialized -> false", "[sdk] LocationAdSdk SetAutoCacheAds true",
                     "[sdk] LocationAdSdk SetDataUseConsent YesBehavioral", "[log] Is Initialized: False"}));
    EXPECT_TRUE(run.Location().AutoCache());
}

// Raises each event directly on its ad and expects one log line for it. The two rewarded events
// that swap the video are kept apart, because they would leave the table holding a video that is
// no longer current.
TEST(AdsPluginScriptTest, EachAdSdkEventWritesItsLine) {
    AdsRun run;
    run.Start("AdTest");
    AdsPluginScript& p = run.Plugin();
    p.RequestBanner(M::bannerAdUnitId);
    p.RequestRectangle(AdSdk::AdPosition::TopRight);
    p.RequestInterstitial(M::interOnGpEndAdUnitId);
    // Lets the three new ads finish loading, so that their own loaded lines fall before the first
    // mark.
    run.Engine().Frames(60);
    struct Case {
        std::shared_ptr<AdSdk::Ad> ad;
        Event event;
        std::string log;
    };
    // Built after the requests because it copies the adapter's current pointers, which would be
    // empty earlier.
    const std::vector<Case> cases{
        {p.bannerView, Event::AdLoaded, "HandleAdLoaded event received"},
        {p.bannerView, Event::AdFailedToLoad, "HandleFailedToReceiveAd event received with message: why"},
        {p.bannerView, Event::AdOpening, "HandleAdOpened event received"},
        {p.bannerView, Event::AdClosed, "HandleAdClosed event received"},
        {p.bannerView, Event::AdLeavingApplication, "HandleAdLeftApplication event received"},
        {p.rectangleAdBannerView, Event::AdLoaded, "HandleAdLoaded event received"},
        {p.rectangleAdBannerView, Event::AdFailedToLoad, "HandleFailedToReceiveAd event received with message: why"},
        {p.rectangleAdBannerView, Event::AdOpening, "HandleAdOpened event received"},
        {p.rectangleAdBannerView, Event::AdClosed, "HandleAdClosed event received"},
        {p.rectangleAdBannerView, Event::AdLeavingApplication, "HandleAdLeftApplication event received"},
        {p.interstitial, Event::AdLoaded, "HandleInterstitialLoaded event received"},
        {p.interstitial, Event::AdFailedToLoad, "HandleInterstitialFailedToLoad event received with message: why"},
        {p.interstitial, Event::AdOpening, "HandleInterstitialOpened event received"},
        {p.interstitial, Event::AdClosed, "HandleInterstitialClosed event received"},
        {p.interstitial, Event::AdLeavingApplication, "HandleInterstitialLeftApplication event received"},
        {p.rewardedAd, Event::AdLoaded, "HandleRewardedAdLoaded event received"},
        {p.rewardedAd, Event::AdFailedToLoad, "HandleRewardedAdFailedToLoad event received with message: why"},
        {p.rewardedAd, Event::AdOpening, "HandleRewardedAdOpening event received"}};
    for (const Case& c : cases) {
        size_t mark = run.Mark();
        // The message goes with every event, so a line that has no place for it also proves that
        // it is left out.
        run.Sdk().Raise(c.ad, c.event, {.Message = "why"});
        run.Engine().Frame();
        EXPECT_EQ(run.Logs(mark), Lines{c.log}) << c.ad->Name() << " " << AdSdk::EventName(c.event);
    }
    // The two rewarded events that load the next video first.
    for (Event e : {Event::AdFailedToShow, Event::AdClosed}) {
        // Read afresh in each pass, since the event in the pass before has already replaced the
        // video.
        auto video = p.rewardedAd;
        size_t mark = run.Mark();
        run.Sdk().Raise(video, e, {.Message = "why"});
        run.Engine().Frame();
        Lines lines = run.Since(mark);
        // The raised event comes first, then the next video's Create at index 1, and the adapter's
        // log line last at index 3.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1].find("[sdk] AdSdk rewarded#"), 0u);
        EXPECT_NE(lines[1].find(" Create "), std::string::npos);
        EXPECT_EQ(lines[3], e == Event::AdClosed
                                ? "[log] HandleRewardedAdClosed event received"
                                : "[log] HandleRewardedAdFailedToShow event received with message: why");
        EXPECT_NE(p.rewardedAd, video);
    }
}

// Raises the callbacks one at a time and compares the text exactly, down to small differences such
// as "at location: Home Screen" against "at location Home Screen".
TEST(AdsPluginScriptTest, EachLocationCallbackWritesItsLine) {
    AdsRun run;
    run.Start("AdTest");
    const auto home = LocationAdSdk::Location::HomeScreen();
    const auto err = LocationAdSdk::LoadError::TooManyRequests;
    struct Case {
        LocationAdSdk::CallbackArgs args;
        std::string log;  // empty: none
    };
    // Leaves out didFailToLoadInterstitial and didCloseInterstitial, whose lines are compared in
    // the test that follows a location interstitial through its failure and its close.
    const std::vector<Case> cases{
        {{.which = Callback::didInitialize, .status = false}, "didInitialize: False"},
        {{.which = Callback::didDismissInterstitial, .location = home}, "didDismissInterstitial: Home Screen"},
        {{.which = Callback::didClickInterstitial, .location = home}, "didClickInterstitial: Home Screen"},
        {{.which = Callback::didCacheInterstitial, .location = home}, "didCacheInterstitial: Home Screen"},
        {{.which = Callback::shouldDisplayInterstitial, .location = home},
         "shouldDisplayInterstitial @Home Screen : True"},
        {{.which = Callback::didDisplayInterstitial, .location = home}, "didDisplayInterstitial: Home Screen"},
        {{.which = Callback::didFailToRecordClick, .location = home, .error = err},
         "didFailToRecordClick: TooManyRequests at location: Home Screen"},
        {{.which = Callback::didFailToLoadRewardedVideo, .location = home, .error = err},
         "didFailToLoadRewardedVideo: TooManyRequests at location Home Screen"},
        {{.which = Callback::didDismissRewardedVideo, .location = home}, "didDismissRewardedVideo: Home Screen"},
        {{.which = Callback::didCloseRewardedVideo, .location = home}, "didCloseRewardedVideo: Home Screen"},
        {{.which = Callback::didClickRewardedVideo, .location = home}, "didClickRewardedVideo: Home Screen"},
        {{.which = Callback::didCacheRewardedVideo, .location = home}, "didCacheRewardedVideo: Home Screen"},
        {{.which = Callback::shouldDisplayRewardedVideo, .location = home},
         "shouldDisplayRewardedVideo @Home Screen : True"},
        {{.which = Callback::didCompleteRewardedVideo, .location = home, .reward = 7},
         "didCompleteRewardedVideo: reward 7 at location Home Screen"},
        {{.which = Callback::didDisplayRewardedVideo, .location = home}, "didDisplayRewardedVideo: Home Screen"},
        {{.which = Callback::didPauseClickForConfirmation}, ""},
        {{.which = Callback::willDisplayVideo, .location = home}, "willDisplayVideo: Home Screen"}};
    for (const Case& c : cases) {
        size_t mark = run.Mark();
        // Read before each callback, so that a change is pinned to the one that made it. The
        // completed video matters most: it reports a reward of 7 and must still leave the coins
        // alone.
        int coins = run.Prefs().GetInt("TotalCoin");
        run.Location().Raise(c.args);
        run.Engine().Frame();
        // An empty entry has to become an empty list, as a list holding one empty string would
        // expect a blank log line.
        EXPECT_EQ(run.Logs(mark), c.log.empty() ? Lines{} : Lines{c.log}) << LocationAdSdk::CallbackName(c.args.which);
        EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), coins) << "this SDK's videos grant nothing";
    }
}

}  // namespace
