/*
 * Runs the on-foot level handler frame by frame and checks what it leaves behind: shown panels,
 * time scale, counters, stored values and printed ad calls. The first fixture builds a small JSON
 * scene with plain nodes as panels; the later tests boot the campaign scene through GameRun, where
 * the handler meets the level timer, the hints and the rewarded offer. Preferences are stored
 * before booting, because the handler reads the level when it is created. After that a test calls
 * a handler method or queues a key, runs frames or completes a pending load, and reads the result.
 * GlobalClass counters and the OfferOpen hook are static, so they are not tied to one scene.
 */
#include "onfoot/ShootingHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "missions/GamePlayController.h"
#include "missions/TimeController.h"
#include "state/GlobalClass.h"
#include "tests/ads/AdCalls.h"
#include "tests/missions/helpers/GameRun.h"
#include "tests/missions/helpers/SceneFixture.h"

namespace {

using Lines = std::vector<std::string>;
using adcalls::operator+;
using M = MediationSettings;

// An on-foot level set: level n is child n - 1 of Levels, one child per soldier.
std::string OnFootScene() {
    // The comma goes before each entry but the first, so the JSON array has no trailing comma:
    // soldiers(2) gives Soldier 1, Soldier 2.
    auto soldiers = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::string(i ? ", " : "") + R"({"name": "Soldier )" + std::to_string(i + 1) + "\"}";
        return s;
    };
    // The levels hold 2, 5 and 8 soldiers, so a total tells which level was counted. Levels,
    // timer, controls and end panels start inactive, so finding one active proves that something
    // switched it on.
    return R"({"nodes": [
        {"name": "Handler", "components": [{"type": "ShootingHandler", "MissionPanel": "UI/Briefing",
            "LevelObj": "Levels",
            "EnemiesTxt": "UI/Enemies", "Controls": "UI/Controls", "TimeControllerObj": "Timer", "WinPanel": "UI/Win",
            "FailPanel": "UI/Fail", "Loading": "UI/Loading", "PausePanel": "UI/Pause"}]},
        {"name": "Timer", "active": false},
        {"name": "Levels", "children": [
            {"name": "Level 1", "active": false, "children": [)" +
           soldiers(2) + R"(]},
            {"name": "Level 2", "active": false, "children": [)" +
           soldiers(5) + R"(]},
            {"name": "Level 3", "active": false, "children": [)" +
           soldiers(8) + R"(]}]},
        {"name": "UI", "children": [
            {"name": "Briefing"}, {"name": "Enemies", "components": [{"type": "Text", "text": ""}]},
            {"name": "Controls", "active": false}, {"name": "Win", "active": false}, {"name": "Fail", "active": false},
            {"name": "Loading", "active": false}, {"name": "Pause", "active": false}]}]})";
}

// Each test gets the on-foot scene under the name "Mission" plus empty scenes for the places the
// buttons lead to, so a load has a target and adds nothing of its own.
class ShootingHandlerTest : public SceneFixture {
   protected:
    ShootingHandlerTest() {
        AddScene("Mission", OnFootScene());
        for (const char* name : {"Main_Menu", "Tutorial", "ThirdPersonScene"}) AddScene(name, R"({"nodes": []})");
    }
    // Stores the level before booting, since the handler takes it at creation. The final Take
    // drops the boot output, including the interstitial request made there, so a later AdCalls()
    // starts from the test's own actions.
    void BootLevel(int level) {
        prefs->SetInt("LevelNo", level);
        Boot("Mission");
        Take("");
    }
    // Reads Instance afresh on each call. A reference kept across a scene load would still point
    // at the handler of the scene that was left. Needs a booted scene.
    ShootingHandler& Handler() { return *ShootingHandler::Instance; }
    // Looks at the node's own flag and ignores its parents: a panel switched on under an inactive
    // parent still counts as shown.
    bool Shown(const std::string& path) { return At(path).ActiveSelf(); }
    std::string EnemiesText() { return At("UI/Enemies").GetComponent<engine::Text>()->text; }
    float TimeScale() { return eng->clock.TimeScale(); }
    // The ad calls since the last Take.
    Lines AdCalls() { return adcalls::OnlyAds(Take("")); }
};

TEST_F(ShootingHandlerTest, CreationResetsTheKillsRunsTheClockAndPreloadsTheInterstitial) {
    // A leftover count from an earlier level; without it the zero below could simply be the
    // initial value.
    GlobalClass::EnemiesKilled = 5;
    prefs->SetInt("LevelNo", 2);
    Boot("Mission");
    EXPECT_EQ(GlobalClass::EnemiesKilled, 0);
    EXPECT_EQ(TimeScale(), 1.0f);
    Lines lines = Take("");
    // Drops what was printed before the scene opened, so only the ad calls of the handler's scene
    // are compared. If the scene line were absent, the whole list would be erased and the
    // comparison would fail.
    lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "[scene] Mission"));
    EXPECT_EQ(adcalls::OnlyAds(lines), adcalls::RequestInterstitial(M::interOnSelectionAdUnitId, false));
    EXPECT_EQ(Handler().LvlNo, 2);
    EXPECT_FALSE(Handler().ispause);
    EXPECT_FALSE(Handler().isset);
}

TEST_F(ShootingHandlerTest, AMissingLevelIsStoredAsOneAndPlayedAsOne) {
    // Boots directly instead of through BootLevel, so LevelNo has no stored value.
    Boot("Mission");
    // The default is written back to the preferences, not just used in memory, so later readers of
    // LevelNo find 1 as well.
    EXPECT_EQ(prefs->GetInt("LevelNo"), 1);
    EXPECT_EQ(Handler().LvlNo, 1);
    EXPECT_EQ(Take("[scene]"), (Lines{"[scene] Mission"})) << "the on-foot controller does not reload";
}

TEST_F(ShootingHandlerTest, OpeningTheLevelCountsItsSoldiersOnce) {
    BootLevel(3);
    // Level 3 is child 2 of Levels, and its 8 soldiers become the total.
    Handler().OnLevelAndcontrols();
    EXPECT_TRUE(Shown("Timer"));
    EXPECT_TRUE(Shown("UI/Controls"));
    EXPECT_TRUE(Shown("Levels/Level 3"));
    EXPECT_FALSE(Shown("Levels/Level 2"));
    EXPECT_EQ(GlobalClass::TotalEnemies, 8);
    EXPECT_EQ(EnemiesText(), "Enemies 0/8");
    EXPECT_EQ(Take("[log]"), Lines{});

    // Neither number matches the scene, which still has 8 soldiers. A second count would bring
    // back 8, or 14 if it added to the total; the total stays 6 while the label is still rewritten
    // from both counters.
    GlobalClass::EnemiesKilled = 3;
    GlobalClass::TotalEnemies = 6;
    Handler().OnLevelAndcontrols();
    EXPECT_EQ(Take("[log]"), (Lines{"[log] Total Enemies Already Counted"}));
    EXPECT_EQ(GlobalClass::TotalEnemies, 6);
    EXPECT_EQ(EnemiesText(), "Enemies 3/6");
}

TEST_F(ShootingHandlerTest, WinShowsThePanelThreeSecondsLaterAndKeepsTimeRunning) {
    BootLevel(1);
    Handler().OnLevelAndcontrols();
    Handler().Win();
    // A frame is a sixtieth of a second, so three seconds are 180 frames: after 179 the panel is
    // still hidden, and the next one shows it.
    eng->Frames(179);
    EXPECT_FALSE(Shown("UI/Win"));
    eng->Frame();
    EXPECT_TRUE(Shown("UI/Win"));
    EXPECT_FALSE(Shown("UI/Controls"));
    // The interstitial preloaded at creation has loaded by now: it shows.
    EXPECT_EQ(AdCalls(), adcalls::Interstitial(M::interOnGpEndAdUnitId, "show success", true, true));
    // Unlike a failure, a win leaves the game running behind its panel.
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(ShootingHandlerTest, WinWaitsWhileTheGameIsPaused) {
    BootLevel(1);
    Handler().Win();
    // The delay counts game time. 600 frames at scale 0 are ten real seconds but add nothing to
    // it, so the full 180 frames are still needed after the clock runs again.
    eng->clock.SetTimeScale(0);
    eng->Frames(600);
    EXPECT_FALSE(Shown("UI/Win"));
    eng->clock.SetTimeScale(1);
    eng->Frames(180);
    EXPECT_TRUE(Shown("UI/Win"));
}

TEST_F(ShootingHandlerTest, FailedShowsThePanelWithTheRectangleBesideTheBannerAndPauses) {
    BootLevel(2);
    Handler().OnLevelAndcontrols();
    // No frame runs after this call: panel, controls, time scale and ads must all have changed
    // before it returns.
    Handler().Failed();
    EXPECT_TRUE(Shown("UI/Fail"));
    EXPECT_FALSE(Shown("UI/Controls"));
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(AdCalls(), adcalls::RequestRectangle() + adcalls::ShowRectangleAd());
}

TEST_F(ShootingHandlerTest, DelayedFailureComesTwoSecondsLaterWithTheFailPlacement) {
    BootLevel(2);
    Handler().CallToFail();
    // Two seconds are 120 frames, so the panel is due on the last one.
    eng->Frames(119);
    EXPECT_FALSE(Shown("UI/Fail"));
    eng->Frame();
    EXPECT_TRUE(Shown("UI/Fail"));
    // The interstitial comes after the rectangle calls. It belongs to the delayed path: Failed()
    // called directly makes the rectangle calls alone.
    EXPECT_EQ(AdCalls(), adcalls::RequestRectangle() + adcalls::ShowRectangleAd() +
                             adcalls::Interstitial(M::interOnGpEndAdUnitId, nullptr, true, true));
}

TEST_F(ShootingHandlerTest, NextGoesToTheTutorialUntilItIsDone) {
    struct Case {
        int tutorial;  // -1: never set
        const char* scene;
    };
    // Only a stored 1 counts as done. An absent key, 0 and even 2 lead to the tutorial, so the
    // test is for equality and not for "non-zero".
    for (Case c : {Case{-1, "Tutorial"}, Case{0, "Tutorial"}, Case{2, "Tutorial"}, Case{1, "ThirdPersonScene"}}) {
        // Fresh preferences for each case, set before booting; otherwise the value stored by one
        // case would still be there for the -1 case or any later one.
        prefs = store::PrefStore::OpenInMemory();
        if (c.tutorial >= 0) prefs->SetInt("tutorial", c.tutorial);
        BootLevel(1);
        Handler().NextBtnClicked();
        // The loading panel is up while the load is still pending; the scene changes in
        // CompletePendingLoad.
        EXPECT_TRUE(Shown("UI/Loading"));
        eng->CompletePendingLoad();
        EXPECT_EQ(eng->scenes.ActiveSceneName(), c.scene) << c.tutorial;
    }
}

TEST_F(ShootingHandlerTest, HomeRestartAndPauseButtons) {
    BootLevel(1);
    // Restarting loads "Mission" again, and the new handler's creation requests the interstitial
    // once more, which is why that request follows the scene line.
    Handler().RestartClicked();
    eng->CompletePendingLoad();
    // No rectangle yet: removing it asks nothing.
    EXPECT_EQ(adcalls::Of(Take("")),
              Lines{"[scene] Mission"} + adcalls::RequestInterstitial(M::interOnSelectionAdUnitId, true));

    // The argument works like the time scale it leads to: 0 pauses and 1 resumes. Pausing asks for
    // the rectangle and then the interstitial, resuming just hides the rectangle.
    Handler().PauseResume(0);
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(adcalls::Of(Take("")), adcalls::Rectangle(false) + adcalls::Interstitial(M::interOnSelectionAdUnitId,
                                                                                       "show Selection", true, false));
    Handler().PauseResume(1);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(adcalls::Of(Take("")), adcalls::HideRectangleAd());

    Handler().HomeClicked();
    eng->CompletePendingLoad();
    // Going home makes no ad call of its own, so the scene line stands alone.
    EXPECT_EQ(adcalls::Of(Take("")), Lines{"[scene] Main_Menu"});
}

TEST_F(ShootingHandlerTest, BackKeyPausesAndResumesWithoutAds) {
    BootLevel(1);
    eng->input.QueueKeyPress("27");
    eng->Frame();
    EXPECT_TRUE(Handler().ispause);
    EXPECT_TRUE(Shown("UI/Pause"));
    EXPECT_EQ(TimeScale(), 0.0f);
    // Frames still run while the time scale is 0, so the handler can read the second press and
    // undo the pause.
    eng->Frames(3);
    eng->input.QueueKeyPress("27");
    eng->Frame();
    EXPECT_FALSE(Handler().ispause);
    EXPECT_FALSE(Shown("UI/Pause"));
    EXPECT_EQ(TimeScale(), 1.0f);
    // This is where the key differs from PauseResume, which makes ad calls both ways.
    EXPECT_EQ(AdCalls(), Lines{});
    // Held down, it acts once.
    eng->input.QueueKey("27", true);
    eng->Frames(5);
    EXPECT_TRUE(Handler().ispause);
}

TEST_F(ShootingHandlerTest, BackKeyDoesNothingBehindAnEndPanelOrAnOffer) {
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    // Three different reasons to ignore the key: a panel that is merely active, a real failure
    // that also stops the clock, and the static hook answering true while both panels are hidden.
    const Case cases[] = {
        {"win panel", [this] { At("UI/Win").SetActive(true); }},
        {"fail panel", [this] { Handler().Failed(); }},
        {"another offer", [] { ShootingHandler::OfferOpen = [] { return true; }; }},
    };
    // The game's own hook, put back after each case so later tests see the rewarded panel again.
    const std::function<bool()> registered = ShootingHandler::OfferOpen;
    for (const Case& c : cases) {
        BootLevel(1);
        c.open();
        // The states leave different scales, 0 after the failure and 1 behind the win panel, so
        // the presses are checked against the scale found here and not a fixed number.
        const float scale = TimeScale();
        // Two presses, because pausing and resuming are separate mistakes: the first could open
        // the pause panel, the second could close it and set a stopped clock running.
        for (int press = 0; press < 2; ++press) {
            eng->input.QueueKeyPress("27");
            eng->Frames(2);
            EXPECT_FALSE(Shown("UI/Pause")) << c.what << " press " << press;
            EXPECT_EQ(TimeScale(), scale) << c.what << " press " << press;
        }
        EXPECT_FALSE(Handler().ispause) << c.what;
        ShootingHandler::OfferOpen = registered;
    }
}

// The campaign scene "Mission": the back key over its own panels.
class ShootingHandlerMissionTest : public ::testing::Test {
   protected:
    void SetUp() override {
        run.Prefs().SetInt("LevelNo", 1);
        // Stored before booting so that the level opens without stopping at the hints;
        // ShootingHandlerHintTest leaves this key unset and meets them.
        run.Prefs().SetInt("GP_Tutorial", 1);
        run.Boot("Mission");
    }
    // Two frames follow the press, so the key has been read and its effect is in place when the
    // caller looks.
    void Back(const char* key = "27") {
        run.Engine().input.QueueKeyPress(key);
        run.Engine().Frames(2);
    }
    GameRun run;
};

// The mission reads the back key by its code; the key is the same whichever way it is named.
TEST_F(ShootingHandlerMissionTest, TheBackKeyNamedEscapeIsTheBackKey) {
    run.Engine().Frames(60);
    Back("Escape");
    EXPECT_TRUE(run.Active("Canvas/Panels/Pause"));
    EXPECT_EQ(run.TimeScale(), 0.0f);
    Back("Escape");
    EXPECT_FALSE(run.Active("Canvas/Panels/Pause"));
    EXPECT_EQ(run.TimeScale(), 1.0f);
}

TEST_F(ShootingHandlerMissionTest, ItsPanelsAreTheCampaignsPanels) {
    const ShootingHandler& handler = *ShootingHandler::Instance;
    const engine::Node& panels = run.At("Canvas/Panels");
    // Compares node addresses, not names. The handler and the campaign must hold the very same
    // panels, or the back key would show a pause panel that the campaign's own buttons do not
    // close.
    EXPECT_EQ(handler.WinPanel.Get(), &panels.Child(0));
    EXPECT_EQ(handler.FailPanel.Get(), &panels.Child(1));
    EXPECT_EQ(handler.PausePanel.Get(), &panels.Child(2));
    EXPECT_EQ(handler.TimeControllerObj.Get(), &TimeController::Instance->GetNode());
}

TEST_F(ShootingHandlerMissionTest, BackKeyPausesTheLevelAndTheTimer) {
    run.Engine().Frames(60);
    Back();
    EXPECT_TRUE(run.Active("Canvas/Panels/Pause"));
    // Taken after the pause. Exact equality holds 300 frames later because a stopped clock
    // subtracts nothing, and a single frame after resuming is enough to make the value smaller.
    const float left = TimeController::timeToCompleteLevel;
    run.Engine().Frames(300);
    EXPECT_EQ(TimeController::timeToCompleteLevel, left);
    Back();
    EXPECT_FALSE(run.Active("Canvas/Panels/Pause"));
    run.Engine().Frame();
    EXPECT_LT(TimeController::timeToCompleteLevel, left);
}

TEST_F(ShootingHandlerMissionTest, BackKeyTwiceAfterAWinLeavesTheClockStopped) {
    run.Controller().LevWin();
    const float left = TimeController::timeToCompleteLevel;
    // If the key were obeyed here, the first press would pause and the second would resume,
    // leaving the scale at 1 and the timer running behind the win.
    Back();
    Back();
    run.Engine().Frames(300);
    EXPECT_EQ(run.TimeScale(), 0.0f);
    EXPECT_FALSE(run.Active("Canvas/Panels/Pause"));
    EXPECT_EQ(TimeController::timeToCompleteLevel, left);
}

TEST_F(ShootingHandlerMissionTest, BackKeyTwiceAfterAFailureLetsNoPendingWinThrough) {
    // A win is due in one second when the failure arrives. It stays pending while the clock is
    // stopped, so a back key that resumed the game would let it through.
    run.Controller().Invoke(&GamePlayController::LevWin, 1);
    run.Controller().Failed("Enemies have destroyed your tank. You Lose, Better Luck Next Time...");
    Back();
    Back();
    // Two seconds of frames, twice the delay of the pending win, so it would have shown by now if
    // time were running.
    run.Engine().Frames(120);
    EXPECT_FALSE(run.Active("Canvas/Panels/Success"));
    EXPECT_EQ(run.Count("[analytics] progression Complete Level_1_Completed"), 0u);
}

TEST_F(ShootingHandlerMissionTest, BackKeyLeavesPlayAloneWhileTheRewardedPanelOffers) {
    run.Engine().Frames(60);
    // The health offer: the game pauses for the rewarded panel.
    RewardedHandler::_Instance->CheckRewarded("Watch Video Ad To Refill Your Health");
    run.Engine().clock.SetTimeScale(0);
    run.Engine().Frame();
    // The presses prove nothing unless the offer is really open, so the test stops here if it is
    // not.
    ASSERT_TRUE(RewardedHandler::_Instance->RewardedPanel->ActiveInHierarchy());
    Back();
    Back();
    EXPECT_EQ(run.TimeScale(), 0.0f);
    EXPECT_FALSE(run.Active("Canvas/Panels/Pause"));
}

TEST_F(ShootingHandlerMissionTest, BackKeyWaitsOutTheExtraTimeOffer) {
    run.RewardedReady(true);
    // Less than one frame of about 0.0167 seconds, so the next frame uses up the time.
    TimeController::timeToCompleteLevel = 0.01f;
    run.Engine().Frame();
    ASSERT_TRUE(TimeController::isTimeOver);
    Back();
    Back();
    EXPECT_EQ(run.TimeScale(), 0.0f);
    EXPECT_FALSE(run.Active("Canvas/Panels/Pause"));
    // Granted (the watch button put the offer away first), the level runs again and the back key
    // pauses it.
    RewardedHandler::_Instance->RewardedPanel->SetActive(false);
    TimeController::Instance->TimeReward();
    Back();
    // The scale is 0 both before and after this press, so the active panel is what shows that the
    // key works again.
    EXPECT_TRUE(run.Active("Canvas/Panels/Pause"));
    EXPECT_EQ(run.TimeScale(), 0.0f);
}

TEST_F(ShootingHandlerMissionTest, BackKeyAndThePauseButtonsShareOnePauseState) {
    const std::string pause = "Canvas/Panels/Pause";
    ASSERT_GT(run.FramesUntil([&] { return run.Active("Canvas/Dashboard"); }, 600), 0);
    // The back key's own presses, with the ad calls they make.
    auto back = [&] {
        // The mark limits the result to lines printed during this press, keeping out the ads that
        // the pause button caused earlier.
        size_t mark = run.Mark();
        Back();
        return run.Since(mark, "[sdk]");
    };

    // Paused by the button (its interstitial plays out first), resumed by the back key.
    ASSERT_TRUE(run.Tap("Canvas/Dashboard/PauseBtn"));
    // A little over five seconds, so the interstitial is finished and the pause panel is up.
    run.Engine().Frames(310);
    ASSERT_TRUE(run.Active(pause));
    EXPECT_EQ(back(), Lines{});
    EXPECT_FALSE(run.Active(pause));
    EXPECT_EQ(run.TimeScale(), 1.0f);
    const float left = TimeController::timeToCompleteLevel;
    run.Engine().Frame();
    EXPECT_LT(TimeController::timeToCompleteLevel, left) << "the level runs again";

    // Paused by the back key, resumed by the button: the next back key pauses again.
    EXPECT_EQ(back(), Lines{});
    ASSERT_TRUE(run.Active(pause));
    ASSERT_TRUE(run.Tap(pause + "/ResumeBtn"));
    ASSERT_EQ(run.TimeScale(), 1.0f);
    // If the key kept a pause flag of its own, it would still be set after the resume button, and
    // this press would be taken as a resume. The panel opening shows that both follow one state.
    EXPECT_EQ(back(), Lines{});
    EXPECT_TRUE(run.Active(pause));
    EXPECT_EQ(run.TimeScale(), 0.0f);
    EXPECT_EQ(back(), Lines{});
    EXPECT_FALSE(run.Active(pause));
    EXPECT_EQ(run.TimeScale(), 1.0f);
}

// A first play of the campaign: the level opens with the three hints, each of which pauses the game.
TEST(ShootingHandlerHintTest, BackKeyLeavesEveryHintPauseAlone) {
    const std::string hints[] = {"Canvas/Hints/ShootHint", "Canvas/Hints/ZoomHint", "Canvas/Hints/ChangeGunHint"};
    // Round n taps away the hints before number n and stops at that one. With n = 2, ShootHint and
    // ZoomHint are tapped and ChangeGunHint stays open for the presses. A fresh GameRun each time
    // makes it a first play again.
    for (int n = 0; n < 3; ++n) {
        GameRun run;
        run.Prefs().SetInt("LevelNo", 1);
        run.Boot("Mission");
        for (int i = 0; i <= n; ++i) {
            ASSERT_GT(run.FramesUntil([&] { return run.Active(hints[i]); }, 1200), 0) << hints[i];
            if (i < n) {
                ASSERT_TRUE(run.Tap(hints[i]));
            }
        }
        ASSERT_EQ(run.TimeScale(), 0.0f);
        const float left = TimeController::timeToCompleteLevel;
        for (int press = 0; press < 2; ++press) {
            run.Engine().input.QueueKeyPress("27");
            run.Engine().Frames(2);
            EXPECT_FALSE(run.Active("Canvas/Panels/Pause")) << hints[n] << " press " << press;
            EXPECT_EQ(run.TimeScale(), 0.0f) << hints[n] << " press " << press;
        }
        run.Engine().Frames(120);
        EXPECT_EQ(TimeController::timeToCompleteLevel, left) << hints[n];
        EXPECT_TRUE(run.Active(hints[n]));
        // The hint's own button goes on.
        ASSERT_TRUE(run.Tap(hints[n]));
        EXPECT_EQ(run.TimeScale(), 1.0f) << hints[n];
    }
}

// The offer panel comes from the boot scene and outlives every level: a fuel offer left open when
// the level ends would keep the back key dead in every later level.
TEST_F(ShootingHandlerMissionTest, AFuelOfferLeftOpenEndsWithItsLevelAndTheBackKeyWorksAgain) {
    // The reference stays usable through both scene loads below because the panel does not belong
    // to the level.
    const engine::Node& offer = *RewardedHandler::_Instance->RewardedPanel;
    run.Prefs().SetInt("fuel", 0);
    ASSERT_GT(run.FramesUntil([&] { return run.At("Canvas/Dashboard").ActiveInHierarchy(); }, 600), 0);
    // As at a refill point.
    run.At("Canvas/Dashboard/Controls/RefillPanel").SetActive(true);
    ASSERT_TRUE(run.Tap("Canvas/Dashboard/Controls/RefillPanel/RefillBtn"));
    ASSERT_EQ(RewardedHandler::Rwd_Value, 3);
    ASSERT_TRUE(offer.ActiveInHierarchy());
    // Home, as the pause panel's home button goes.
    run.Engine().scenes.LoadScene("Main_Menu");
    // LoadScene leaves the load pending; the old level ends here, and the offer must close with
    // it.
    run.Engine().CompletePendingLoad();
    EXPECT_FALSE(offer.ActiveInHierarchy());

    run.Prefs().SetInt("LevelNo", 2);
    run.Engine().scenes.LoadScene("Mission");
    run.Engine().CompletePendingLoad();
    run.Engine().Frames(60);
    // Checked again after a second of play, so the new level must not have brought the old offer
    // back.
    EXPECT_FALSE(offer.ActiveInHierarchy());
    Back();
    EXPECT_TRUE(run.Active("Canvas/Panels/Pause"));
    EXPECT_EQ(run.TimeScale(), 0.0f);
    // Searches from the start of the run, so an error anywhere on the way through both levels and
    // the menu fails the test.
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

}  // namespace
