/*
 * Presses the buttons of the AdTest scene and checks what the ad plugin and the fake SDK do in
 * answer. Each run is a fresh AdsRun: the scene comes up, a mark is taken in the output, a button
 * is pressed, and the lines after the mark are compared with those expected. The last test presses
 * nothing and reads the wiring of the buttons instead.
 */
#include "ads/Testing.h"

#include <gtest/gtest.h>

#include "tests/ads/AdsRun.h"

namespace {

using Lines = std::vector<std::string>;
using M = MediationSettings;

TEST(TestingTest, EachButtonAsksForItsPlacement) {
    struct Case {
        const char* button;
        Lines logs;
        const std::string* interstitialUnit;  // the unit requested, when an interstitial moment
    };
    // Fail and success ask for the same unit, so only the log tells them apart: success prints a
    // line, fail none.
    for (const Case& c : {Case{"ShowSelectionBtn", {"show Selection"}, &M::interOnSelectionAdUnitId},
                          Case{"ShowPauseBtn", {"show Pause"}, &M::interOnPauseAdUnitId},
                          Case{"ShowFailBtn", {}, &M::interOnGpEndAdUnitId},
                          Case{"ShowSuccessBtn", {"show success"}, &M::interOnGpEndAdUnitId},
                          Case{"ShowExitBtn", {"show Exit"}, &M::interOnAppExitAdUnitId},
                          Case{"ShowBannerBtn", {"**************Baner Loaded*************"}, nullptr}}) {
        AdsRun run;
        run.Start("AdTest");
        size_t mark = run.Mark();
        ASSERT_TRUE(run.At(std::string("Canvas/") + c.button).GetComponent<engine::Button>()->Press()) << c.button;
        Lines logs = run.Logs(mark);
        // Whether an interstitial is ready at the press is not under test, so this line may come
        // or not.
        std::erase(logs, "Interstitial is not ready yet");
        EXPECT_EQ(logs, c.logs) << c.button;
        // A null unit marks the banner case; the others compare the unit by value, read through
        // the pointer after the press.
        if (c.interstitialUnit) {
            ASSERT_TRUE(run.Plugin().interstitial) << c.button;
            EXPECT_EQ(run.Plugin().interstitial->Unit(), *c.interstitialUnit) << c.button;
        } else {
            ASSERT_TRUE(run.Plugin().bannerView);
            EXPECT_EQ(run.Since(mark, "[sdk] AdSdk banner#").back().find(" Show"), std::string::npos)
                << "no separate show is asked for";
            run.Engine().Frames(60);
            EXPECT_TRUE(run.Plugin().bannerView->OnScreen()) << "a fresh banner shows itself";
        }
    }
}

TEST(TestingTest, TheRewardedButtonsLoadAndShowTheVideo) {
    AdsRun run;
    run.Start("AdTest");
    // With nothing to show, one press must do two things: raise the toast and replace the ad
    // object with a new request.
    run.Sdk().RewardedNone();  // no video ready
    auto before = run.Plugin().rewardedAd;
    size_t mark = run.Mark();
    ASSERT_TRUE(run.At("Canvas/ShowRewardedBtn").GetComponent<engine::Button>()->Press());
    EXPECT_EQ(run.Since(mark, "[toast]"), Lines{"[toast] Sorry! no Video is available Right Now Try again Later"});
    EXPECT_NE(run.Plugin().rewardedAd, before) << "a new load";

    run.Sdk().SetFill(AdSdk::Kind::Rewarded, true);
    ASSERT_TRUE(run.At("Canvas/LoadRewardedBtn").GetComponent<engine::Button>()->Press());
    run.Engine().Frames(60);
    EXPECT_TRUE(run.Plugin().isrewardedAvailable());
    int completions = 0;
    // Listening starts before the show, and the count must be exactly 1, so a completion raised
    // twice fails too.
    run.Plugin().onRewardedAdComplete.AddListener(&run.Plugin(), "test", [&] { ++completions; });
    ASSERT_TRUE(run.At("Canvas/ShowRewardedBtn").GetComponent<engine::Button>()->Press());
    run.Engine().Frames(301);
    EXPECT_EQ(completions, 1);
}

TEST(TestingTest, ThePanelHasNoButtonForTheOtherPlacements) {
    AdsRun run;
    run.Boot("AdTest");
    engine::Node& canvas = run.At("Canvas");
    Lines ops;
    // Only direct children of the canvas are looked at, in child order, so a moved, added or
    // missing button changes the list.
    for (const auto& child : canvas.Children())
        if (const auto* button = child->GetComponent<engine::Button>())
            for (const auto& call : button->onClick.Calls())
                if (call.type == "Testing") ops.push_back(call.op);
    EXPECT_EQ(ops, (Lines{"ShowBanner", "ShowSelection", "ShowPause", "ShowFail", "ShowSuccess", "ShowExit",
                          "LoadRewarded", "ShowRewarded"}));
    EXPECT_EQ(AdsController::_Instance ? 1 : 0, 1);
}

}  // namespace
