/*
 * The mission countdown is run frame by frame, and the tests read its label, its time-out and what
 * follows. At start the timer takes its limit from the level number or, in a base mission, from
 * Given_Time; each counting frame takes one step off timeToCompleteLevel and writes the whole
 * seconds left over the limit. Below zero it offers extra time once if a video is ready, and
 * otherwise fails the mission. The time left and the flags are static and outlive a scene, so
 * tests set them by hand.
 */
#include "missions/TimeController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "helpers/GameRun.h"
#include "helpers/SceneFixture.h"
#include "missions/GamePlayUIController.h"
#include "tests/ads/AdCalls.h"

namespace {

using Lines = std::vector<std::string>;
using adcalls::operator+;

const std::string kTimer = "Canvas/Dashboard/TimerText";
const std::string kFail = "Canvas/Panels/Fail";
const float kStep = float(1.0 / 60.0);

// Frames until a countdown of `seconds`, less one frame's step each frame, first drops below 0.
int FramesToTimeOut(float seconds) {
    // Repeats the subtraction in float instead of dividing, so that rounding falls as in the
    // countdown: 0.4 s is 24 steps on paper, and rounding decides whether a 25th is needed. 0.01 s
    // takes one.
    int frames = 0;
    for (float left = seconds; left >= 0; left -= kStep) ++frames;
    return frames;
}

std::string TimerText(GameRun& run) { return run.At(kTimer).GetComponent<engine::Text>()->text; }

class TimeControllerTest : public ::testing::Test {
   protected:
    // A campaign level without the first-play hints, which pause the clock.
    void BootCampaign(int level) {
        // The store is filled before Boot, because the scene reads these values as it starts.
        run.Prefs().SetInt("LevelNo", level);
        run.Prefs().SetInt("GP_Tutorial", 1);
        run.Boot("Mission");
    }
    void BootBase(int selected) {
        run.Prefs().SetInt("SelectedBaseMission", selected);
        run.Prefs().SetInt("OpenedMission", selected);
        run.Prefs().SetInt("GP_Tutorial", 1);
        run.Boot("DeserScene 1");
        // The clock stands still behind the briefing; OK lets it run.
        run.Tap("Canvas/Briefing/OkBtn");
    }
    // Puts the clock a little before the time-out.
    void LeaveSeconds(float seconds) { TimeController::timeToCompleteLevel = seconds; }

    GameRun run;
};

TEST_F(TimeControllerTest, FirstCountingFrameShowsTheLimitLessThatFrame) {
    struct Case {
        int level;
        const char* label;
    };
    // 90 less 1/60 is 89.98, cut down to 89. Levels 10 and 11 share one limit, 12 and 20 another.
    for (Case c : {Case{1, "89/90"}, Case{2, "119/120"}, Case{10, "439/440"}, Case{11, "439/440"}, Case{12, "539/540"},
                   Case{20, "539/540"}}) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", c.level);
        r.Boot("Mission");
        EXPECT_EQ(TimerText(r), "") << "the label keeps its configured text until the clock runs";
        r.Engine().Frame();
        EXPECT_EQ(TimerText(r), c.label) << c.level;
    }
}

TEST_F(TimeControllerTest, InMissionTheClockRunsFromTheFirstFrameAndTheIntroEatsIntoIt) {
    BootCampaign(3);
    EXPECT_FALSE(GamePlayUIController::isTime);
    run.Engine().Frames(120);
    EXPECT_FALSE(GamePlayUIController::isTime) << "the level has not opened yet";
    // 120 frames are 2 of the 160 seconds, spent although isTime is still false; in the Tutorial
    // scene further down the clock waits for it.
    EXPECT_EQ(TimerText(run), "158/160");
}

TEST_F(TimeControllerTest, TheLastWholeSecondAndTheTimeOutFrame) {
    BootCampaign(1);
    LeaveSeconds(0.4f);
    const int frames = FramesToTimeOut(0.4f);
    // One frame short of the time-out the rest is under a second but not below 0, so the label
    // reads 0 and the level still runs.
    run.Engine().Frames(frames - 1);
    EXPECT_EQ(TimerText(run), "0/90");
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_FALSE(run.Active(kFail));
    run.Engine().Frame();
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_TRUE(run.Active(kFail));
}

TEST_F(TimeControllerTest, TimeOutInMissionFailsThroughTheShootingController) {
    BootCampaign(1);
    LeaveSeconds(0.01f);
    size_t mark = run.Mark();
    run.Engine().Frame();
    // No video is ready, so no offer is made: the level fails in the same frame and a rectangle ad
    // is shown.
    EXPECT_EQ(adcalls::Of(run.Since(mark)),
              adcalls::IsRewardedAvailable(false) + adcalls::RequestRectangle() + adcalls::ShowRectangleAd());
    EXPECT_TRUE(run.Active(kFail));
    EXPECT_EQ(run.At(kFail + "/FailText").GetComponent<engine::Text>()->text, "Better Luck Next Time, Try Again...");
    EXPECT_FALSE(run.Active("Canvas/Dashboard"));
    EXPECT_EQ(run.TimeScale(), 0.0f);
    // The base mission's time-out logs this line once, so a count of 0 shows that the level failed
    // by the other path.
    EXPECT_EQ(run.Count("[log] in Fail"), 0u);
}

TEST_F(TimeControllerTest, TimeOutElsewhereFailsThroughTheMissionController) {
    BootBase(0);
    LeaveSeconds(0.01f);
    run.Engine().Frame();
    EXPECT_EQ(run.Count("[log] in Fail"), 1u);
    EXPECT_TRUE(run.Active(kFail));
    EXPECT_EQ(run.At(kFail + "/FailText").GetComponent<engine::Text>()->text, "Time's Up Better Luck Next Time...");
    EXPECT_EQ(run.TimeScale(), 0.0f);
    run.Engine().Frames(60);
    EXPECT_EQ(run.Count("[log] in Fail"), 1u) << "the time-out is handled once";
}

TEST_F(TimeControllerTest, ExtraTimeIsOfferedOnceAndThenTheMissionFails) {
    BootBase(1);
    run.RewardedReady(true);
    // Static and possibly left over from another test, so it is cleared to show that this offer
    // sets the 2.
    RewardedHandler::Rwd_Value = 0;
    LeaveSeconds(0.01f);
    size_t mark = run.Mark();
    run.Engine().Frame();
    // Whether a video is ready, then the offer (which asks again before it shows the watch button).
    EXPECT_EQ(adcalls::Of(run.Since(mark)), adcalls::IsRewardedAvailable(true) + adcalls::IsRewardedAvailable(true));
    EXPECT_EQ(RewardedHandler::_Instance->RwdMsg->text, "Watch Video Ad To Gain Some Extra Time...");
    EXPECT_EQ(RewardedHandler::Rwd_Value, 2);
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_EQ(run.TimeScale(), 0.0f);
    EXPECT_FALSE(run.Active(kFail));
    run.Engine().Frames(300);
    EXPECT_EQ(adcalls::Of(run.Since(mark)).size(), 2u) << "the offer waits";

    // Stands for the watched video: time runs again with 30 seconds on the clock and chancegiven
    // set, which rules out a second offer.
    TimeController::Instance->TimeReward();
    EXPECT_EQ(run.TimeScale(), 1.0f);
    EXPECT_TRUE(TimeController::Instance->chancegiven);
    const int frames = FramesToTimeOut(30);
    run.Engine().Frames(frames - 1);
    EXPECT_FALSE(run.Active(kFail));
    EXPECT_EQ(TimerText(run), "0/180");
    run.Engine().Frame();
    EXPECT_TRUE(run.Active(kFail)) << "a video is ready, but the offer was used";
    EXPECT_EQ(RewardedHandler::Rwd_Value, 2) << "no second offer";
}

TEST_F(TimeControllerTest, ResumedWhileTheExtraTimeOfferIsOpenTheLevelHoldsAtTheOffer) {
    BootCampaign(1);
    ASSERT_GT(run.FramesUntil([&] { return run.Active("Canvas/Dashboard"); }, 600), 0);
    run.RewardedReady(true);
    LeaveSeconds(0.01f);
    run.Engine().Frame();
    const engine::Node& offer = *RewardedHandler::_Instance->RewardedPanel;
    ASSERT_TRUE(offer.ActiveSelf());
    ASSERT_TRUE(TimeController::isTimeOver);

    // The offer covers the pause button; pressed all the same (as a stale press could), and resumed
    // behind the offer once the pause's interstitial has played out.
    ASSERT_FALSE(run.Tap("Canvas/Dashboard/PauseBtn"));
    // Press() works the button directly, past the offer that blocks the tap.
    ASSERT_TRUE(run.At("Canvas/Dashboard/PauseBtn").GetComponent<engine::Button>()->Press());
    run.Engine().Frames(310);
    ASSERT_TRUE(run.At("Canvas/Panels/Pause/ResumeBtn").GetComponent<engine::Button>()->Press());
    // Taken after the resume, so that 300 more frames show whether the clock has started again.
    const float left = TimeController::timeToCompleteLevel;
    run.Engine().Frames(300);
    EXPECT_EQ(run.TimeScale(), 0.0f) << "the time is up: the level must not run on";
    EXPECT_FALSE(run.Active("Canvas/Panels/Pause"));
    EXPECT_TRUE(offer.ActiveSelf());
    EXPECT_EQ(TimeController::timeToCompleteLevel, left);

    // The offer still ends it: declined, the level fails.
    ASSERT_TRUE(run.Tap("RewardedVideo/RewardedPanel/CancelBtn"));
    EXPECT_TRUE(run.Active(kFail));
    EXPECT_EQ(run.TimeScale(), 0.0f);
}

TEST_F(TimeControllerTest, BaseMissionLimitComesFromItsIndex) {
    run.Prefs().SetInt("SelectedBaseMission", 1);
    run.Prefs().SetInt("OpenedMission", 1);
    // Booted without BootBase, which would close the briefing and start the clock.
    run.Boot("DeserScene 1");
    run.Engine().Frames(60);
    const TimeController& timer = *TimeController::Instance;
    ASSERT_GE(timer.Given_Time.size(), 5u) << "one limit per base mission";
    const int limit = int(timer.Given_Time[1]);
    // A single counted frame would already show one second less, so equal numbers prove that none
    // was counted.
    EXPECT_EQ(TimerText(run), std::to_string(limit) + "/" + std::to_string(limit))
        << "the level opened at once, but the clock held behind the briefing";
    EXPECT_EQ(timer.lvlNo, 0);
    EXPECT_EQ(run.Count("[log] lvl is 0"), 1u);
}

TEST_F(TimeControllerTest, TheLevelRepairOfMissionLeavesTheTimerOnLevelOne) {
    // File order: the mission controller repairs "LevelNo" 0 and reloads before the timer reads it.
    const engine::SceneDesc& mission = GameRun::Library().At(GameRun::Library().IndexOf("Mission"));
    std::vector<std::string> order;
    for (const auto& root : mission.roots)
        for (const auto& c : root.components)
            if (c.cls->name != "OnFootSwitch") order.push_back(c.cls->name);  // it picks the content, first
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(Lines(order.begin(), order.begin() + 3),
              (Lines{"GamePlayController", "ShootingHandler", "TimeController"}));

    // LevelNo is unset here and so reads 0, the value to be repaired.
    run.Boot("Mission");
    // The on-foot controller leaves the end-of-mission interstitial in place.
    auto load = [](int level, bool again) {
        // The expected lines of one load. The timer logs 1 even in the load that began with level
        // 0, since the repair is stored before it reads; again is true for the second load.
        return Lines{"[scene] Mission", "[log] Level is________________________________" + std::to_string(level)} +
               adcalls::Banner(again) + adcalls::RequestInterstitial(MediationSettings::interOnGpEndAdUnitId, again) +
               adcalls::RequestLocationInterstitial() + Lines{"[log] lvl is 1"};
    };
    Lines lines = run.Since(0);
    lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "[scene] Mission"));
    EXPECT_EQ(adcalls::Of(lines), load(0, false) + load(1, true));
    run.Engine().Frame();
    EXPECT_EQ(TimerText(run), "89/90");
}

// A level outside the table (a store edited by hand) reads as none chosen: the mission controller
// starts level 1 over, so the timer runs level 1's limit, not the one an earlier scene left.
TEST_F(TimeControllerTest, ALevelOutsideTheTableRunsLevelOnesLimit) {
    // Stands for what an earlier scene left: if the timer kept it, the level would time out at
    // once.
    TimeController::timeToCompleteLevel = -1;
    TimeController::isTimeOver = false;
    run.Prefs().SetInt("LevelNo", 21);
    run.Boot("Mission");
    run.Engine().Frames(90);
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
    EXPECT_EQ(run.Prefs().GetInt("LevelNo"), 1);
    // 90 frames are 1.5 seconds: 88.5 is left, shown as 88.
    EXPECT_EQ(TimerText(run), "88/90");
    EXPECT_FALSE(run.Active(kFail));
    // A time-out starts by asking whether a video is ready, so the lack of such a line shows that
    // none happened.
    EXPECT_EQ(run.Since(0, "[sdk] AdSdk rewarded#2 IsLoaded"), Lines{});
}

TEST_F(TimeControllerTest, PausedFlagAndTimeScaleHoldTheClock) {
    BootCampaign(1);
    run.Engine().Frame();
    TimeController::isGamePaused = true;
    run.Engine().Frames(120);
    EXPECT_EQ(TimerText(run), "89/90");
    // The flag is lifted before time is stopped, so each of the two is shown to hold the clock
    // alone. Running, 120 frames would take 2 seconds off.
    TimeController::isGamePaused = false;
    run.Engine().clock.SetTimeScale(0);
    run.Engine().Frames(120);
    EXPECT_EQ(TimerText(run), "89/90");
}

class TimeControllerSceneTest : public SceneFixture {
   protected:
    // A scene with a timer whose label reads "--" until the clock runs.
    void Scene(const std::string& name, const std::string& givenTime) {
        // givenTime is JSON text put in as it is, so it has to be a whole list, such as [] or
        // [120, 90.5].
        AddScene(name, R"({"nodes": [{"name": "Label", "components": [{"type": "Text", "text": "--"}]},
            {"name": "Timer", "components": [{"type": "TimeController", "timeTM": "Label", "Given_Time": )" +
                           givenTime + "}]}]}");
    }
    std::string Label() { return At("Label").GetComponent<engine::Text>()->text; }
};

TEST_F(TimeControllerSceneTest, OutsideMissionTheClockWaitsForTheLevelToOpen) {
    Scene("Tutorial", "[]");
    prefs->SetInt("LevelNo", 1);
    GamePlayUIController::isTime = false;
    Boot("Tutorial");
    eng->Frames(300);
    EXPECT_EQ(Label(), "--");
    // The limit, 90 for level 1, is loaded at start; just the counting waits for isTime.
    EXPECT_FLOAT_EQ(TimeController::timeToCompleteLevel, 90);
    GamePlayUIController::isTime = true;
    eng->Frame();
    EXPECT_EQ(Label(), "89/90");
    // Static, so it is put back for the tests that follow.
    GamePlayUIController::isTime = false;
}

TEST_F(TimeControllerSceneTest, BaseMissionLimitIsWrittenInShortestForm) {
    struct Case {
        int mission;
        const char* label;
    };
    // The time left is cut to whole seconds while the limit keeps its fraction: 90.5 less 1/60 is
    // 90.48, shown as 90/90.5, and 120 gets no trailing zeros.
    for (Case c : {Case{0, "119/120"}, Case{1, "90/90.5"}, Case{2, "0/0.25"}}) {
        // The same scene name is added in each round, so the library is emptied first.
        library = {};
        Scene("DeserScene 1", "[120, 90.5, 0.25]");
        prefs->SetInt("SelectedBaseMission", c.mission);
        prefs->SetInt("OpenedMission", c.mission);
        GamePlayUIController::isTime = true;
        Boot("DeserScene 1");
        eng->Frame();
        EXPECT_EQ(Label(), c.label) << c.mission;
        GamePlayUIController::isTime = false;
    }
}

}  // namespace
