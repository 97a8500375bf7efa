/*
 * Drives the simulated ad SDK through a running engine, frame by frame, and compares two logs:
 * what subscribed handlers heard, and the "[sdk]" lines the engine printed. Most cases follow one
 * path: boot, create an ad, subscribe, start a load, run frames until its delay is over, then show
 * or destroy the ad. Calls on an ad change its state at once, but its events reach handlers only
 * when a later frame runs, so the tests check the state before a frame and the events after it.
 * Frames advance unscaled time by 1/60 s, which is why times appear as frame counts: 60 for a
 * default load, 300 for an interstitial.
 */
#include "platform/sdk/AdSdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "tests/platform/sdk/SdkFixture.h"

namespace {

using Event = AdSdk::Event;
using Kind = AdSdk::Kind;
using Lines = std::vector<std::string>;

// Holds the one event log that every recorded ad writes to. Lines do not name their ad, so a test
// with several ads records only the ones it wants to tell apart, or clears the log between them.
class AdSdkTest : public sdktest::SdkFixture {
   protected:
    // Every event of the ad, as "EVENT MESSAGE".
    void Record(AdSdk::Ad& ad) {
        // The handlers keep a pointer to the fixture, and a second call for the same ad would log
        // its events twice.
        for (Event e :
             {Event::AdLoaded, Event::AdFailedToLoad, Event::AdOpening, Event::AdClosed, Event::AdLeavingApplication,
              Event::AdFailedToShow, Event::UserEarnedReward, Event::NativeAdLoaded})
            ad.Subscribe(e, [this, e](const AdSdk::EventArgs& a) {
                // The space and message are left out when there is no message, so a success reads
                // "OnAdLoaded" and a failure "OnAdFailedToLoad No fill".
                events.push_back(std::string(AdSdk::EventName(e)) + (a.Message.empty() ? "" : " " + a.Message));
            });
    }
    // Gives back a rewarded video that is loaded and not yet shown. It runs 60 frames on the way,
    // so loads the caller started earlier complete as well, and it empties the log so that only
    // what follows is seen.
    std::shared_ptr<AdSdk::RewardedAd> LoadedVideo() {
        sdk->SetFill(Kind::Rewarded, true);
        auto video = sdk->CreateRewardedAd("unit");
        Record(*video);
        video->LoadAd({});
        eng->Frames(60);
        EXPECT_TRUE(video->IsLoaded());
        events.clear();
        return video;
    }
    std::vector<std::string> events;
};

TEST_F(AdSdkTest, ALoadCompletesAfterItsDelayOfUnscaledTime) {
    BootSdks();
    eng->clock.SetTimeScale(0);  // a paused game does not hold the network
    auto view = sdk->CreateBannerView("pub/unit", AdSdk::AdSize::SmartBanner, AdSdk::AdPosition::Top);
    Record(*view);
    view->LoadAd(AdSdk::AdRequest{}.AddTestDevice("ABC"));
    // SdkLines gives only what was printed since its last call, so the check further down sees the
    // load's completion alone.
    EXPECT_EQ(SdkLines(), (Lines{"[sdk] AdSdk banner#1 Create \"pub/unit\" SmartBanner Top",
                                 "[sdk] AdSdk banner#1 LoadAd {\"testDevices\":[\"ABC\"]}"}));
    // One frame short of the one-second delay: the load must still be under way, and the 60th
    // frame completes it.
    eng->Frames(59);
    EXPECT_EQ(events, Lines{});
    EXPECT_EQ(view->GetState(), AdSdk::State::Loading);
    eng->Frame();
    EXPECT_EQ(events, Lines{"OnAdLoaded"});
    EXPECT_EQ(SdkLines(), Lines{"[sdk] AdSdk banner#1 OnAdLoaded"});
    EXPECT_TRUE(view->OnScreen()) << "a fresh view shows itself once loaded";

    // Half a second at 60 frames a second is 30 frames. FramesUntil waits for one more matching
    // line than there was before, so the line from the first load does not end the wait early.
    sdk->SetLoadDelay(0.5);
    view->LoadAd({});
    EXPECT_EQ(FramesUntil("[sdk] AdSdk banner#1 OnAdLoaded"), 30);
}

TEST_F(AdSdkTest, TheSceneSetsWhichKindsFillAtStart) {
    SetBootScene(R"({"nodes": [{"name": "AdSdk", "components": [{"type": "AdSdk",
        "fills": {"rewarded": false, "interstitial": false}}]}]})");
    // Boot is called directly because BootSdks also insists on a LocationAdSdk and a probe, and
    // this scene has no LocationAdSdk node.
    Boot();
    AdSdk* configured = AdSdk::Instance.Get();
    ASSERT_NE(configured, nullptr);
    EXPECT_FALSE(configured->Fill(Kind::Rewarded));
    EXPECT_FALSE(configured->Fill(Kind::Interstitial));
    EXPECT_TRUE(configured->Fill(Kind::Banner)) << "a kind the scene leaves out fills";
}

TEST_F(AdSdkTest, FillIsDecidedPerKindWhenTheLoadCompletes) {
    BootSdks();
    struct Case {
        Kind kind;
        bool fillsAtStart;
    };
    // Each round ends with its own kind filling again, and the kinds that come later have not been
    // touched, so the first check of a round still sees the value set at start.
    for (Case c : {Case{Kind::Banner, true}, Case{Kind::Rectangle, true}, Case{Kind::Interstitial, true},
                   Case{Kind::Rewarded, true}, Case{Kind::Native, true}}) {
        EXPECT_EQ(sdk->Fill(c.kind), c.fillsAtStart) << AdSdk::KindName(c.kind);
        // Declared outside the lambda to keep the ad alive while the frames run; the typed pointer
        // inside goes away on return.
        std::shared_ptr<AdSdk::Ad> ad;
        // Each call makes a new ad of the case's kind, records it and starts its load. The typed
        // pointer is needed for that, as every kind has its own create function; the caller gets
        // the common base.
        auto load = [&] {
            switch (c.kind) {
                case Kind::Banner:
                case Kind::Rectangle: {
                    auto v = sdk->CreateBannerView(
                        "u", c.kind == Kind::Banner ? AdSdk::AdSize::SmartBanner : AdSdk::AdSize::MediumRectangle,
                        AdSdk::AdPosition::TopRight);
                    Record(*v);
                    v->LoadAd({});
                    return std::shared_ptr<AdSdk::Ad>(v);
                }
                case Kind::Interstitial: {
                    auto v = sdk->CreateInterstitialAd("u");
                    Record(*v);
                    v->LoadAd({});
                    return std::shared_ptr<AdSdk::Ad>(v);
                }
                case Kind::Rewarded: {
                    auto v = sdk->CreateRewardedAd("u");
                    Record(*v);
                    v->LoadAd({});
                    return std::shared_ptr<AdSdk::Ad>(v);
                }
                case Kind::Native: {
                    auto v = sdk->CreateAdLoader("u", AdSdk::NativeAdType::Unified);
                    Record(*v);
                    v->LoadAd({});
                    return std::shared_ptr<AdSdk::Ad>(v);
                }
            }
            return std::shared_ptr<AdSdk::Ad>();
        };
        // Native ads announce a load with an event of their own.
        const std::string loaded = c.kind == Kind::Native ? "OnNativeAdLoaded" : "OnAdLoaded";
        const char* name = AdSdk::KindName(c.kind).data();

        // Fill changed while a load is under way counts: it is read at completion.
        sdk->SetFill(c.kind, true);
        ad = load();
        sdk->SetFill(c.kind, false);
        events.clear();
        eng->Frames(60);
        EXPECT_EQ(events, Lines{"OnAdFailedToLoad No fill"}) << name;
        EXPECT_EQ(ad->GetState(), AdSdk::State::Failed) << name;

        sdk->SetFill(c.kind, true);
        // Fill is on here, so the failure can come only from the forced one. The log is not
        // cleared between the two loads, which puts the failure and the later success in one list.
        sdk->FailNextLoad(c.kind, "Network error");
        events.clear();
        ad = load();
        eng->Frames(60);
        ad = load();
        eng->Frames(60);
        EXPECT_EQ(events, (Lines{"OnAdFailedToLoad Network error", loaded})) << name << ": the forced failure is once";
    }
}

TEST_F(AdSdkTest, RewardedReadyLoadsTheCurrentVideoAtOnceAndNoneDropsIt) {
    BootSdks();
    // Created first and never loaded, so that RewardedReady has a choice of two videos; the one
    // created last is the current one.
    auto older = sdk->CreateRewardedAd("u");
    auto video = sdk->CreateRewardedAd("u");
    Record(*video);
    video->LoadAd({});
    sdk->RewardedReady();
    EXPECT_TRUE(sdk->Fill(Kind::Rewarded));
    EXPECT_TRUE(video->IsLoaded()) << "loaded at once";
    EXPECT_FALSE(older->IsLoaded()) << "only the current video";
    EXPECT_EQ(events, Lines{}) << "its event comes in the SDK step";
    eng->Frame();
    EXPECT_EQ(events, Lines{"OnAdLoaded"});
    // Twice the default delay, long enough for the load begun before RewardedReady to have
    // reported a second time.
    eng->Frames(120);
    EXPECT_EQ(events, Lines{"OnAdLoaded"}) << "the load it replaced reports nothing";

    sdk->RewardedNone();
    EXPECT_FALSE(video->IsLoaded());
    EXPECT_FALSE(sdk->Fill(Kind::Rewarded));
}

TEST_F(AdSdkTest, ARewardedVideoEndsAsTheScriptSays) {
    struct Case {
        const char* what;
        AdSdk::WatchOutcome outcome;
        bool closeEarly;
        Lines events;
    };
    for (const Case& c :
         {Case{"watched", AdSdk::WatchOutcome::Complete, false, {"OnAdOpening", "OnUserEarnedReward", "OnAdClosed"}},
          Case{"closed early", AdSdk::WatchOutcome::Close, false, {"OnAdOpening", "OnAdClosed"}},
          Case{"reported twice",
               AdSdk::WatchOutcome::Twice,
               false,
               {"OnAdOpening", "OnUserEarnedReward", "OnUserEarnedReward", "OnAdClosed"}},
          Case{"closed by the player", AdSdk::WatchOutcome::Complete, true, {"OnAdOpening", "OnAdClosed"}}}) {
        // Boots afresh for each case, so no outcome or open ad carries over; the SDK pointer is
        // set again, and the reference is taken after that.
        BootSdks();
        AdSdk& s = *sdk;
        s.SetFill(Kind::Rewarded, true);
        auto video = s.CreateRewardedAd("u");
        std::vector<std::string> got;
        for (Event e : {Event::AdOpening, Event::UserEarnedReward, Event::AdClosed})
            video->Subscribe(e, [&got, e](const AdSdk::EventArgs&) { got.emplace_back(AdSdk::EventName(e)); });
        video->LoadAd({});
        eng->Frames(60);
        // Counts for the next video shown, so it has to be set before Show.
        s.SetNextWatch(c.outcome);
        video->Show();
        // Ten frames in, the video is still running and the reward has not been given. Closing it
        // now loses the reward although the script says Complete.
        if (c.closeEarly) {
            eng->Frames(10);
            EXPECT_TRUE(s.CloseFullScreen());
        }
        eng->Frames(300);
        EXPECT_EQ(got, c.events) << c.what;
        EXPECT_EQ(video->GetState(), AdSdk::State::Used) << c.what;
        EXPECT_FALSE(eng->IsCovered()) << c.what;

        // Only that video: the next one completes.
        auto next = s.CreateRewardedAd("u");
        // No outcome is set for this video, so it shows the default: watched to the end, with one
        // reward of 10 coins.
        int rewards = 0;
        next->Subscribe(Event::UserEarnedReward, [&](const AdSdk::EventArgs& a) {
            ++rewards;
            EXPECT_EQ(a.reward.Type, "coins");
            EXPECT_EQ(a.reward.Amount, 10);
        });
        next->LoadAd({});
        eng->Frames(60);
        next->Show();
        eng->Frames(300);
        EXPECT_EQ(rewards, 1) << c.what;
    }
}

TEST_F(AdSdkTest, AFullScreenAdPausesTheGameUnderItAndOnlyUnscaledTimeRuns) {
    BootSdks();
    auto ad = sdk->CreateInterstitialAd("u");
    Record(*ad);
    ad->LoadAd({});
    eng->Frames(60);
    events.clear();
    // Starts a delayed call and a repeating sequence on the probe before the ad opens, so both are
    // waiting when the game is covered.
    probe->Invoke(&sdktest::FrameProbe::Tick, 0.5);
    probe->Every(0.25);
    eng->clock.SetTimeScale(0.5f);
    // Taken just before Show; the counters and the scaled clock must still equal these values
    // while the ad is up.
    int updates = probe->updates, lates = probe->lateUpdates;
    double scaled = eng->clock.Time(), unscaled = eng->clock.UnscaledTime();

    ad->Show();
    EXPECT_TRUE(eng->IsCovered());
    eng->input.QueueKeyPress("Space");
    // One frame short of the ad's 300. Unscaled time has moved on by 299/60, about 4.98 s, while
    // the scaled clock stands still.
    eng->Frames(299);
    EXPECT_TRUE(eng->IsCovered());
    EXPECT_EQ(probe->updates, updates);
    EXPECT_EQ(probe->lateUpdates, lates);
    EXPECT_EQ(probe->delayed, 0);
    EXPECT_EQ(probe->steps, 0);
    EXPECT_FALSE(probe->sawKey);
    EXPECT_EQ(eng->clock.Time(), scaled);
    EXPECT_NEAR(eng->clock.UnscaledTime() - unscaled, 299.0 / 60, 1e-9);
    EXPECT_EQ(eng->clock.TimeScale(), 0.5f) << "the time scale is the game's";
    EXPECT_EQ(events, Lines{"OnAdOpening"}) << "SDK events still arrive";

    eng->Frame();  // the interstitial's 5 seconds are up
    EXPECT_FALSE(eng->IsCovered());
    EXPECT_EQ(events, (Lines{"OnAdOpening", "OnAdClosed"}));
    eng->Frames(2);
    EXPECT_EQ(probe->updates, updates + 2);
    EXPECT_TRUE(probe->sawKey) << "the queued press arrives once the game runs again";
    // With the two frames before, 62 frames at time scale 0.5 add about 0.517 s of scaled time:
    // just past the 0.5 s given to Invoke and enough for the 0.25 s sequence to step.
    eng->Frames(60);
    EXPECT_EQ(probe->delayed, 1);
    EXPECT_GT(probe->steps, 0);
    EXPECT_FALSE(ad->IsLoaded()) << "an interstitial shows once";
}

TEST_F(AdSdkTest, FullScreenAdsDoNotStackAndNeedALoad) {
    BootSdks();
    auto first = sdk->CreateInterstitialAd("u");
    auto second = sdk->CreateInterstitialAd("u");
    first->Show();
    EXPECT_FALSE(eng->IsCovered()) << "not loaded: nothing shows";
    first->LoadAd({});
    second->LoadAd({});
    // The 60 frames inside this helper also complete the two interstitial loads started above.
    auto video = LoadedVideo();
    first->Show();
    second->Show();
    // A refused Show does not use the ad up: it stays loaded and could be shown later.
    EXPECT_EQ(second->GetState(), AdSdk::State::Loaded);
    video->Show();
    eng->Frame();
    // Only the video is recorded, so the refusal of the second interstitial is not in this list.
    EXPECT_EQ(events, Lines{"OnAdFailedToShow Another ad is on screen"});
    EXPECT_EQ(sdk->FullScreenAd(), first.get());
    EXPECT_TRUE(sdk->CloseFullScreen());
    EXPECT_FALSE(sdk->CloseFullScreen());
    EXPECT_FALSE(eng->IsCovered());
}

TEST_F(AdSdkTest, EventsOfADestroyedAdAreDropped) {
    BootSdks();
    auto pending = sdk->CreateInterstitialAd("u");
    Record(*pending);
    pending->LoadAd({});
    pending->Destroy();
    eng->Frames(120);
    EXPECT_EQ(events, Lines{}) << "a destroyed ad's load never completes";

    // Destroyed after the event was raised, before it arrived: the line says so, the handler hears nothing.
    auto shown = sdk->CreateInterstitialAd("u");
    Record(*shown);
    shown->LoadAd({});
    eng->Frames(60);
    events.clear();
    // Called to discard the lines printed so far, so that the comparison below starts at Show.
    SdkLines();
    shown->Show();
    shown->Destroy();
    EXPECT_TRUE(eng->IsCovered()) << "what is on screen stays to its end";
    eng->Frames(300);
    EXPECT_EQ(events, Lines{});
    // The printed log keeps both events, marked as dropped, though no handler ran. The number is 2
    // because the pending ad above was the first interstitial.
    EXPECT_EQ(SdkLines(), (Lines{"[sdk] AdSdk interstitial#2 Show", "[sdk] AdSdk interstitial#2 Destroy",
                                 "[sdk] AdSdk interstitial#2 OnAdOpening (dropped: destroyed)",
                                 "[sdk] AdSdk interstitial#2 OnAdClosed (dropped: destroyed)"}));
    EXPECT_FALSE(eng->IsCovered());
}

TEST_F(AdSdkTest, WhatAHandlerCausesArrivesNoEarlierThanTheNextFrame) {
    BootSdks();
    // With no delay a load is due in the very next SDK step, so one frame stands for one answer.
    sdk->SetLoadDelay(0);
    auto ad = sdk->CreateInterstitialAd("u");
    long loadedIn = -1, failedIn = -1;
    int failures = 0;
    // The lambda refers to the local pointer instead of copying it; a copy stored in the ad's own
    // handler would make the ad keep itself alive.
    ad->Subscribe(Event::AdFailedToLoad, [&](const AdSdk::EventArgs&) {
        failedIn = eng->clock.FrameCount();
        // Asked again at once, as a retrying handler would: its answer waits for the next step.
        if (++failures < 3) ad->LoadAd({});
    });
    ad->Subscribe(Event::AdLoaded, [&](const AdSdk::EventArgs&) { loadedIn = eng->clock.FrameCount(); });
    sdk->SetFill(Kind::Interstitial, false);
    ad->LoadAd({});
    // From here the frames go: start + 1 fails and asks again, start + 2 fails and asks again,
    // then fill is switched on and start + 3 loads. A request answered in its own step would bring
    // failures to 3 within the first frame.
    long start = eng->clock.FrameCount();
    eng->Frame();
    EXPECT_EQ(failures, 1);
    eng->Frame();
    EXPECT_EQ(failures, 2);
    sdk->SetFill(Kind::Interstitial, true);
    eng->Frame();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(loadedIn, start + 3);
    EXPECT_EQ(failedIn, start + 2);
}

TEST_F(AdSdkTest, NativeLoadsDeliverTheTestAdAndRecordRegistrations) {
    // Replaces the fixture's scene to give the test ad its texts. LocationAdSdk has to stay in it
    // because BootSdks asserts that it exists.
    SetBootScene(R"({"nodes": [{"name": "AdSdk", "components": [{"type": "AdSdk", "testNativeAd":
        {"headline": "H", "advertiser": "A", "store": "S", "body": "B"}}]},
        {"name": "LocationAdSdk", "components": [{"type": "LocationAdSdk"}]}]})");
    BootSdks();
    auto loader = sdk->CreateAdLoader("pub/native", AdSdk::NativeAdType::Unified);
    std::vector<std::shared_ptr<AdSdk::NativeAd>> got;
    loader->Subscribe(Event::NativeAdLoaded, [&](const AdSdk::EventArgs& a) { got.push_back(a.nativeAd); });
    // Two loads with no frame between them: the second takes the place of the first, so one ad
    // arrives and not two.
    loader->LoadAd({});
    loader->LoadAd({});
    eng->Frames(60);
    ASSERT_EQ(got.size(), 1u) << "a newer load replaces the one under way";
    loader->LoadAd({});
    eng->Frames(60);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0]->Id(), got[1]->Id()) << "each load a fresh ad";
    EXPECT_EQ(got[1]->GetHeadlineText(), "H");
    EXPECT_EQ(got[1]->GetAdvertiserText(), "A");
    EXPECT_EQ(got[1]->GetStore(), "S");
    EXPECT_EQ(got[1]->GetBodyText(), "B");
    got[1]->RegisterHeadlineTextGameObject(NodeAt("Probe"));
    // A registration is kept as the role followed by the node's name.
    EXPECT_EQ(got[1]->Registered(), Lines{"headline Probe"});
}

TEST_F(AdSdkTest, EventsRaisedFromManyThreadsAreHandledOnceInOrderOnTheMainThread) {
    BootSdks();
    auto view = sdk->CreateBannerView("u", AdSdk::AdSize::SmartBanner, AdSdk::AdPosition::Top);
    // What one handler call saw: the serial, the payload naming its sender, and the thread the
    // handler ran on.
    struct Seen {
        uint64_t serial;
        std::string payload;
        std::thread::id thread;
    };
    std::vector<Seen> adSeen, locationSeen;
    view->Subscribe(Event::AdLeavingApplication, [&](const AdSdk::EventArgs& a) {
        adSeen.push_back({a.serial, a.Message, std::this_thread::get_id()});
    });
    location->AddCallback(LocationAdSdk::Callback::didClickInterstitial, this,
                          [&](const LocationAdSdk::CallbackArgs& a) {
                              locationSeen.push_back({a.serial, a.location.name, std::this_thread::get_id()});
                              return true;
                          });

    // Threads with an even number raise ad events and the odd ones location events: 3 x 1500 =
    // 4500 for each SDK.
    constexpr int kThreads = 6, kEach = 1500;
    std::atomic<int> ready{0}, finished{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread reports in and then spins until go, so that all six raise at the same
            // time instead of one after another as they are started.
            ++ready;
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                std::string payload = std::to_string(t) + "/" + std::to_string(i);
                if (t % 2 == 0)
                    sdk->Raise(view, Event::AdLeavingApplication, {.Message = payload});
                else
                    location->Raise({.which = LocationAdSdk::Callback::didClickInterstitial, .location = {payload}});
            }
            ++finished;
        });
    while (ready < kThreads) std::this_thread::yield();
    go = true;
    int frames = 0;
    // Frames run while the threads are still raising, so delivery and posting overlap.
    while (finished < kThreads) {
        eng->Frame();
        ++frames;
    }
    for (auto& th : threads) th.join();
    // One more frame after the join delivers what was raised after the last frame of the loop had
    // taken its events.
    eng->Frame();

    const auto mainThread = std::this_thread::get_id();
    for (auto* seen : {&adSeen, &locationSeen}) {
        ASSERT_EQ(seen->size(), size_t(kThreads / 2 * kEach));
        // A thread not met before starts at 0 here, which is also its first index. A lost,
        // repeated or reordered event breaks the count for its thread.
        std::map<int, int> nextOf;  // per posting thread, the next payload index expected
        // Serials need only rise, not follow one another without gaps; the first must be above 0.
        uint64_t lastSerial = 0;
        for (const Seen& s : *seen) {
            EXPECT_EQ(s.thread, mainThread);
            EXPECT_GT(s.serial, lastSerial) << "in the order raised";
            lastSerial = s.serial;
            // A payload "4/17" splits into thread 4 and index 17.
            int t = std::stoi(s.payload.substr(0, s.payload.find('/')));
            int i = std::stoi(s.payload.substr(s.payload.find('/') + 1));
            EXPECT_EQ(i, nextOf[t]++) << "once each, in order, for thread " << t;
        }
    }
    // Matches the start of the line only, so whatever follows the event's name does not matter.
    // Each of the 4500 ad events must have been printed once.
    EXPECT_EQ(std::count_if(
                  printed.begin(), printed.end(),
                  [](const std::string& l) { return l.rfind("[sdk] AdSdk banner#1 OnAdLeavingApplication", 0) == 0; }),
              kThreads / 2 * kEach);
    // How many frames ran during the posting depends on thread timing, so it goes into the test
    // report and is not checked.
    RecordProperty("frames", frames);
}

}  // namespace
