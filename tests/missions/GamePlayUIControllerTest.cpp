/*
 * Boots campaign levels and base missions, presses the gameplay screen's buttons and checks what
 * each press leaves behind: panels shown, time scale, saved preferences, loaded scene and the
 * order of lines in the run's log. A test brings a panel up by playing to it or by switching its
 * node on, marks the log, taps, and compares the lines written since the mark. Tests that walk a
 * table of cases build a GameRun per row and set its preferences before booting it.
 */
#include "missions/GamePlayUIController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/AdsPluginScript.h"
#include "ads/RewardedHandler.h"
#include "helpers/GameRun.h"
#include "missions/GamePlayController.h"
#include "platform/engine/Audio.h"
#include "tests/ads/AdCalls.h"

namespace {

using Lines = std::vector<std::string>;
using adcalls::operator+;

// A rectangle on screen, so that removing it shows.
void PutUpRectangle() { AdsPluginScript::Instance->RequestRectangle(AdSdk::AdPosition::TopRight); }

// The first n lines, as adcalls::Of gives them.
Lines FirstCalls(const Lines& lines, size_t n) {
    Lines calls = adcalls::Of(lines);
    // A bare resize to n would pad a short log with empty strings; with the minimum, two lines and
    // n = 3 stay two, and the comparison fails on the real lines.
    calls.resize(std::min(calls.size(), n));
    return calls;
}

// A button's path is its panel's path plus one more name; the restart and home tests cut at the
// last slash to get the panel back.
const std::string kPanels = "Canvas/Panels";
const std::string kSuccess = kPanels + "/Success";
const std::string kFail = kPanels + "/Fail";
const std::string kPause = kPanels + "/Pause";
const std::string kExtra = kPanels + "/Extra";
const std::string kPauseBtn = "Canvas/Dashboard/PauseBtn";

class GamePlayUIControllerTest : public ::testing::Test {
   protected:
    // The preferences go in before Boot because the scene takes them up as it starts: the
    // controller already holds the level when Boot returns.
    void BootCampaign(int level) {
        run.Prefs().SetInt("LevelNo", level);
        run.Prefs().SetInt("LevelOpen", level);
        run.Prefs().SetInt("GP_Tutorial", 1);
        run.Boot("Mission");
    }
    // Both numbers count from zero, so selected 2 is the mission labelled "Mission_3", and 4
    // stands for the fifth and last.
    void BootBase(int selected, int opened) {
        run.Prefs().SetInt("SelectedBaseMission", selected);
        run.Prefs().SetInt("OpenedMission", opened);
        run.Prefs().SetInt("GP_Tutorial", 1);
        run.Boot("DeserScene 1");
    }
    // Looked up at each call, since restart and next reload the scene and a reference kept across
    // that could belong to the old one.
    GamePlayUIController& Ui() { return *GamePlayUIController::Instance; }
    std::string Label() { return run.At("Canvas/Dashboard/LevelText").GetComponent<engine::Text>()->text; }
    bool AnyPanelShown() {
        for (const auto& panel : run.At(kPanels).Children())
            if (panel->ActiveSelf()) return true;
        return false;
    }

    // Tests with a table leave this one unbooted and work on their own run for each row.
    GameRun run;
};

TEST_F(GamePlayUIControllerTest, CreationAsksForTheLocationInterstitialAndClosesTheTimersGate) {
    // The flag is static, so it is raised first: finding it down after the boot then proves that
    // creation lowered it.
    GamePlayUIController::isTime = true;
    BootCampaign(7);
    // The level opens seconds later; until then the flag is down.
    EXPECT_FALSE(GamePlayUIController::isTime);
    EXPECT_TRUE(GamePlayUIController::isStart);
    EXPECT_EQ(run.Count("[sdk] LocationAdSdk CacheInterstitial \"Home Screen\""), 1u);
    EXPECT_EQ(Ui().lvlNo, 7);
}

TEST_F(GamePlayUIControllerTest, LabelShowsTheLevelOrTheBaseMissionCountedFromOne) {
    struct Case {
        const char* scene;
        int value;
        const char* label;
    };
    // A campaign level is shown as saved, while a base mission's index goes up by one: 3 becomes
    // "Mission_4".
    for (Case c : {Case{"Mission", 7, "7"}, Case{"Mission", 20, "20"}, Case{"DeserScene 1", 0, "Mission_1"},
                   Case{"DeserScene 1", 3, "Mission_4"}}) {
        GameRun r;
        r.Prefs().SetInt(std::string(c.scene) == "Mission" ? "LevelNo" : "SelectedBaseMission", c.value);
        r.Prefs().SetInt("OpenedMission", c.value);
        r.Boot(c.scene);
        EXPECT_EQ(r.At("Canvas/Dashboard/LevelText").GetComponent<engine::Text>()->text, c.label)
            << c.scene << " " << c.value;
    }
}

TEST_F(GamePlayUIControllerTest, PauseAndResumeFromTheirButtons) {
    BootCampaign(4);
    // The dashboard, and the pause button with it, is not up straight after the boot.
    ASSERT_GT(run.FramesUntil([&] { return run.Active("Canvas/Dashboard"); }, 600), 0);
    size_t mark = run.Mark();
    ASSERT_TRUE(run.Tap(kPauseBtn));
    EXPECT_EQ(run.TimeScale(), 0.0f);
    EXPECT_TRUE(run.Active(kPause));
    // The whole list is compared here, not just its start, so one extra ad or audio line during
    // the press fails the test.
    EXPECT_EQ(adcalls::Of(run.Since(mark)), Lines{"[audio] Click"} + adcalls::ShowLocationInterstitial() +
                                                adcalls::HideBanner() + adcalls::Rectangle());

    EXPECT_FALSE(run.Tap(kPause + "/ResumeBtn")) << "the pause's interstitial covers the panel";
    adcontrols::Close();
    // Marked again after the close, so that lines from closing the interstitial stay out of the
    // comparison.
    mark = run.Mark();
    ASSERT_TRUE(run.Tap(kPause + "/ResumeBtn"));
    EXPECT_EQ(run.TimeScale(), 1.0f);
    EXPECT_FALSE(AnyPanelShown());
    // The frame of the tap runs on: what the press asked for comes first.
    Lines expected = Lines{"[audio] Click"} + adcalls::HideRectangleAd() + adcalls::Banner();
    Lines calls = adcalls::Of(run.Since(mark));
    calls.resize(std::min(calls.size(), expected.size()));
    EXPECT_EQ(calls, expected);
}

TEST_F(GamePlayUIControllerTest, ResumeHidesEveryPanelEvenAnEndPanel) {
    BootCampaign(5);
    run.Controller().LevWin();
    ASSERT_TRUE(run.Active(kSuccess));
    ASSERT_TRUE(run.Active(kExtra));
    // Called directly, because after a win the pause panel with its resume button is not up. Two
    // panels are showing, so hiding the pause panel alone would not pass.
    Ui().OnButtonResumeLevel();
    EXPECT_FALSE(AnyPanelShown());
    EXPECT_EQ(run.TimeScale(), 1.0f);
}

TEST_F(GamePlayUIControllerTest, RestartsReloadTheSceneAndOnlyTheEndScreensAskForTheFailPlacement) {
    struct Case {
        std::string button;
        bool fail;  // the Fail placement
    };
    const Case cases[] = {
        {kFail + "/RestartBtn", true}, {kSuccess + "/RestartBtn", true}, {kPause + "/RestartBtn", false}};
    for (const Case& c : cases) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", 6);
        r.Boot("Mission");
        const std::string panel = c.button.substr(0, c.button.rfind('/'));
        r.At(panel).SetActive(true);
        r.Engine().clock.SetTimeScale(0);
        // Has to follow Boot, which sets up the ads script it goes through, and precede the mark,
        // so that only the removal is compared.
        PutUpRectangle();
        size_t mark = r.Mark();
        ASSERT_TRUE(r.Tap(c.button)) << c.button;
        Lines expected = Lines{"[audio] Click"} + adcalls::HideRectangleAd() + Lines{"[scene] Mission"};
        // The interstitial goes in front: on the end screens it is asked for before the click
        // sounds. The longer list also widens the cut taken below.
        if (c.fail)
            expected = adcalls::Interstitial(MediationSettings::interOnGpEndAdUnitId, nullptr, true, false) + expected;
        EXPECT_EQ(FirstCalls(r.Since(mark), expected.size()), expected) << c.button;
        // The reloaded campaign scene runs the clock again; the restart itself leaves it alone.
        EXPECT_EQ(r.TimeScale(), 1.0f) << c.button;
        EXPECT_EQ(r.Prefs().GetInt("LevelNo"), 6) << c.button;
    }
}

TEST_F(GamePlayUIControllerTest, RestartInABaseMissionComesBackPausedBehindTheBriefing) {
    BootBase(2, 2);
    run.Tap("Canvas/Briefing/OkBtn");
    ASSERT_EQ(run.TimeScale(), 1.0f);
    run.Controller().Failed("Time's Up Better Luck Next Time...");
    ASSERT_TRUE(run.Tap(kFail + "/RestartBtn"));
    // One load from the boot and one from the restart.
    EXPECT_EQ(run.Count("[scene] DeserScene 1"), 2u);
    EXPECT_EQ(run.TimeScale(), 0.0f);
    EXPECT_EQ(run.Prefs().GetInt("SelectedBaseMission"), 2);
}

TEST_F(GamePlayUIControllerTest, HomeButtonsRunTheClockAndLoadTheMainMenu) {
    for (const std::string& button : {kSuccess + "/HomeBtn", kFail + "/HomeBtn", kPause + "/HomeBtn"}) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", 2);
        r.Boot("Mission");
        r.At(button.substr(0, button.rfind('/'))).SetActive(true);
        r.Engine().clock.SetTimeScale(0);
        PutUpRectangle();
        size_t mark = r.Mark();
        ASSERT_TRUE(r.Tap(button)) << button;
        // The click must come before the load, and the rectangle must be gone by then too.
        EXPECT_EQ(FirstCalls(r.Since(mark), 3),
                  (Lines{"[audio] Click", "[sdk] AdSdk rectangle Destroy", "[scene] Main_Menu"}))
            << button;
        EXPECT_EQ(r.Engine().scenes.ActiveSceneName(), "Main_Menu");
        EXPECT_EQ(r.TimeScale(), 1.0f) << button;
    }
}

TEST_F(GamePlayUIControllerTest, NextLevelLoadsTheFollowingLevelUntilTheLastGoesHome) {
    // One below the last level, so the first tap moves on to 20 and the second, made at 20, takes
    // the way home.
    BootCampaign(19);
    run.Controller().LevWin();
    size_t mark = run.Mark();
    ASSERT_TRUE(run.Tap(kSuccess + "/NextBtn"));
    EXPECT_EQ(run.Prefs().GetInt("LevelNo"), 20);
    EXPECT_EQ(run.Engine().scenes.ActiveSceneName(), "Mission");
    EXPECT_EQ(run.TimeScale(), 1.0f);
    EXPECT_EQ(FirstCalls(run.Since(mark), 3),
              (Lines{"[audio] Click", "[sdk] AdSdk rectangle Destroy", "[scene] Mission"}));
    EXPECT_EQ(Label(), "20");

    run.Controller().LevWin();
    mark = run.Mark();
    ASSERT_TRUE(run.Tap(kSuccess + "/NextBtn"));
    // After the last level: home, no click; the clock is left for the menu to set.
    EXPECT_EQ(FirstCalls(run.Since(mark), 2), (Lines{"[sdk] AdSdk rectangle Destroy", "[scene] Main_Menu"}));
    EXPECT_EQ(run.Prefs().GetInt("LevelNo"), 20);
    EXPECT_EQ(run.TimeScale(), 1.0f) << "the menu's own set-up runs the clock";
}

TEST_F(GamePlayUIControllerTest, NextReadsTheLevelEveryFrame) {
    BootCampaign(12);
    // Changed behind the running controller: if it kept the 12 it booted with, next would load
    // another level instead of the menu.
    run.Prefs().SetInt("LevelNo", 20);
    run.Engine().Frame();
    EXPECT_EQ(Ui().lvlNo, 20);
    Ui().OnButtonNextLevel();
    // The handler only asks for the scene; the load has to be completed before the active scene's
    // name is checked.
    run.Engine().CompletePendingLoad();
    EXPECT_EQ(run.Engine().scenes.ActiveSceneName(), "Main_Menu");
}

TEST_F(GamePlayUIControllerTest, NextBaseMissionMovesTheSelectionOnWithoutReplayingOrPassingTheLast) {
    struct Case {
        int opened, selected;  // as next finds them, after the win
        int openedAfter, selectedAfter;
    };
    // In these rows the selection goes up by one but stops at 4, and the opened count goes up by
    // one only while below 4. So 2/1 becomes 3/2, while 4/3 becomes 4/4.
    const Case cases[] = {
        {2, 1, 3, 2},                // "OpenedMission" one ahead, as a win of the highest mission leaves it
        {1, 0, 2, 1}, {4, 3, 4, 4},  // mission 3 won: mission 4 comes next, not mission 3 again
        {4, 1, 4, 2}, {4, 4, 4, 4},  // the last mission is played again
        {5, 4, 5, 4},                // a count past the last, saved by an earlier version, selects no sixth mission
    };
    for (const Case& c : cases) {
        GameRun r;
        r.Prefs().SetInt("OpenedMission", c.opened);
        r.Prefs().SetInt("SelectedBaseMission", c.selected);
        r.Boot("DeserScene 1");
        r.At(kSuccess).SetActive(true);
        PutUpRectangle();
        size_t mark = r.Mark();
        ASSERT_TRUE(r.Tap(kSuccess + "/NextBtn"));
        const std::string what = std::to_string(c.opened) + "/" + std::to_string(c.selected);
        EXPECT_EQ(r.Prefs().GetInt("OpenedMission"), c.openedAfter) << what;
        EXPECT_EQ(r.Prefs().GetInt("SelectedBaseMission"), c.selectedAfter) << what;
        EXPECT_EQ(FirstCalls(r.Since(mark), 2), (Lines{"[sdk] AdSdk rectangle Destroy", "[scene] DeserScene 1"}))
            << what;
        EXPECT_EQ(r.At("Canvas/Dashboard/LevelText").GetComponent<engine::Text>()->text,
                  "Mission_" + std::to_string(c.selectedAfter + 1))
            << what;
        // Read from the start of the log, so an error during the boot, the tap or the reload fails
        // the row.
        EXPECT_EQ(r.Since(0, "[error]"), Lines{}) << what;
    }
}

TEST_F(GamePlayUIControllerTest, WinningTheLastBaseMissionOpensNoSixth) {
    // Index 4 is the last mission, the node "Mission 5". Neither the win nor the next button may
    // raise either number.
    BootBase(4, 4);
    run.Tap("Canvas/Briefing/OkBtn");
    run.Controller().LevWin();
    EXPECT_EQ(run.Prefs().GetInt("OpenedMission"), 4);
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 1000);
    ASSERT_TRUE(run.Tap(kSuccess + "/NextBtn"));
    EXPECT_EQ(run.Prefs().GetInt("OpenedMission"), 4);
    EXPECT_EQ(run.Prefs().GetInt("SelectedBaseMission"), 4);
    EXPECT_TRUE(run.Active("Missions/Mission 5"));
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

TEST_F(GamePlayUIControllerTest, DoubleRewardOffersTheVideoThenClicks) {
    BootCampaign(2);
    run.Controller().LevWin();
    // Static, so it is cleared to show that this tap writes the 5.
    RewardedHandler::Rwd_Value = 0;
    size_t mark = run.Mark();
    ASSERT_TRUE(run.Tap(kExtra + "/DoubleRewardBtn"));
    EXPECT_EQ(RewardedHandler::Rwd_Value, 5);
    EXPECT_EQ(adcalls::Of(run.Since(mark)), adcalls::IsRewardedAvailable(false) + Lines{"[audio] Click"});
    EXPECT_TRUE(RewardedHandler::_Instance->RewardedPanel->ActiveSelf());
    EXPECT_FALSE(run.Tap(kExtra + "/DoubleRewardBtn")) << "the offer covers the panel";
    // The offer has to be dismissed before the button beneath can be reached again, this time with
    // a video ready.
    ASSERT_TRUE(run.Tap("RewardedVideo/RewardedPanel/CancelBtn"));
    run.RewardedReady(true);
    ASSERT_TRUE(run.Tap(kExtra + "/DoubleRewardBtn"));
    EXPECT_EQ(RewardedHandler::_Instance->RwdMsg->text, "Watch Video Ad To Double Your Reward...");
}

TEST_F(GamePlayUIControllerTest, RateOpensTheConfiguredLink) {
    BootCampaign(2);
    run.Controller().LevWin();
    size_t mark = run.Mark();
    ASSERT_TRUE(run.Tap(kExtra + "/RateBtn"));
    // Each filter picks out one kind of line, so this checks for exactly one link and one click,
    // not their order.
    EXPECT_EQ(run.Since(mark, "[url]"), Lines{"[url] https://steeldune.example/rate"});
    EXPECT_EQ(run.Since(mark, "[audio]"), Lines{"[audio] Click"});
}

TEST_F(GamePlayUIControllerTest, AClickWithoutAnAudioSourceIsAFaultThatNamesTheNode) {
    BootCampaign(3);
    engine::Node& node = run.Engine().CreateNode("Silent");
    auto& ui = node.AddComponent<GamePlayUIController>();
    // The new node gets the scene's panels, which leaves the audio source as the part it lacks.
    ui.allPanels = run.At(kPanels);
    size_t mark = run.Mark();
    // Guard logs the fault as an error line, built from the two names passed here and the fault's
    // own message.
    run.Engine().Guard("GamePlayUIController", "OnButtonPause", [&] { ui.OnButtonPause(); });
    EXPECT_EQ(run.Since(mark, "[error]"),
              (Lines{"[error] GamePlayUIController.OnButtonPause: \"Silent\" has no AudioSource for the click"}));
}

}  // namespace
