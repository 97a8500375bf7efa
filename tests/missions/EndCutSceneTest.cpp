/*
 * Follows the opening of a level after the intro: the dashboard and the chosen level appear, the
 * timer is allowed to run, and a first play is stopped by three hints in turn. A hint sets the
 * time scale to 0 and the tap that closes it sets it back to 1, so the wait for the next hint
 * counts only frames played in between. The GP_Tutorial preference, written after the last hint,
 * keeps them from showing again.
 */
#include "missions/EndCutScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/GameRun.h"
#include "missions/GamePlayUIController.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kShoot = "Canvas/Hints/ShootHint";
const std::string kZoom = "Canvas/Hints/ZoomHint";
const std::string kChange = "Canvas/Hints/ChangeGunHint";

class EndCutSceneTest : public ::testing::Test {
   protected:
    // Boots the campaign and runs to the frame the level opens.
    void OpenLevel(bool hintsDone) {
        run.Prefs().SetInt("LevelNo", 2);
        // For a first play the key is left out of the store altogether, because a later test
        // checks that it is absent until the last hint is closed.
        if (hintsDone) run.Prefs().SetInt("GP_Tutorial", 1);
        run.Boot("Mission");
        ASSERT_GT(run.FramesUntil([&] { return run.Active("Levels/Level 2"); }, 1200), 0);
    }
    bool AnyHint() { return run.Active(kShoot) || run.Active(kZoom) || run.Active(kChange); }
    GameRun run;
};

TEST_F(EndCutSceneTest, OpeningShowsTheItemsAndTheLevelAndLetsTheTimerRun) {
    OpenLevel(true);
    EXPECT_TRUE(GamePlayUIController::isTime);
    EXPECT_TRUE(run.Active("Canvas/Dashboard"));
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(run.Active("Levels/Level " + std::to_string(n)), n == 2) << n;
}

TEST_F(EndCutSceneTest, FirstPlayPausesForEachHintInTurn) {
    OpenLevel(false);
    // The first hint is due after 2 s of play, 120 frames at 60 a second. Stopping at 119 and
    // stepping once pins the exact frame.
    run.Engine().Frames(119);
    EXPECT_FALSE(AnyHint());
    run.Engine().Frame();
    EXPECT_TRUE(run.Active(kShoot));
    EXPECT_EQ(run.TimeScale(), 0.0f);
    run.Engine().Frames(600);
    EXPECT_FALSE(run.Active(kZoom)) << "nothing advances while a hint holds the game";

    ASSERT_TRUE(run.Tap(kShoot));
    EXPECT_EQ(run.TimeScale(), 1.0f);
    EXPECT_FALSE(run.Active(kShoot));
    // The second hint comes 3 s, or 180 frames, after the first is closed; the third comes 2 s
    // after the second.
    run.Engine().Frames(179);
    EXPECT_FALSE(run.Active(kZoom));
    run.Engine().Frame();
    EXPECT_TRUE(run.Active(kZoom));
    EXPECT_EQ(run.TimeScale(), 0.0f);

    ASSERT_TRUE(run.Tap(kZoom));
    EXPECT_FALSE(run.Active(kZoom));
    run.Engine().Frames(119);
    EXPECT_FALSE(run.Active(kChange));
    run.Engine().Frame();
    EXPECT_TRUE(run.Active(kChange));
    EXPECT_EQ(run.TimeScale(), 0.0f);
    // Two closed hints are not enough: the key is written with the third tap, not before.
    EXPECT_FALSE(run.Prefs().HasKey("GP_Tutorial"));

    ASSERT_TRUE(run.Tap(kChange));
    EXPECT_FALSE(AnyHint());
    EXPECT_EQ(run.TimeScale(), 1.0f);
    EXPECT_EQ(run.Prefs().GetInt("GP_Tutorial"), 1);
}

TEST_F(EndCutSceneTest, OnceCompletedNoHintPausesTheGame) {
    OpenLevel(true);
    run.Engine().Frames(900);
    EXPECT_FALSE(AnyHint());
    EXPECT_EQ(run.TimeScale(), 1.0f);
}

TEST_F(EndCutSceneTest, TheNextLevelPlaysNoHintsAfterTheyWereCompleted) {
    OpenLevel(false);
    run.Engine().Frames(120);
    run.Tap(kShoot);
    run.Engine().Frames(180);
    run.Tap(kZoom);
    run.Engine().Frames(120);
    run.Tap(kChange);
    run.Controller().LevWin();
    // The advert is closed before the tap on NextBtn, as a player would have to do.
    adcontrols::Close();  // the end-of-level interstitial
    ASSERT_TRUE(run.Tap("Canvas/Panels/Success/NextBtn"));
    ASSERT_GT(run.FramesUntil([&] { return run.Active("Levels/Level 3"); }, 1200), 0);
    run.Engine().Frames(600);
    EXPECT_FALSE(AnyHint());
}

TEST_F(EndCutSceneTest, BaseMissionOpensAtOnceWithoutTheCampaignsLevelList) {
    // The stored mission number counts from 0 and the node names from 1, so 3 stands for Mission
    // 4.
    run.Prefs().SetInt("SelectedBaseMission", 3);
    run.Prefs().SetInt("OpenedMission", 3);
    run.Boot("DeserScene 1");
    EXPECT_TRUE(GamePlayUIController::isTime);
    EXPECT_TRUE(run.Active("Canvas/Dashboard"));
    // The mission controller's level list is not touched: the chosen mission stays shown.
    EXPECT_TRUE(run.Active("Missions/Mission 4"));
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
    run.Engine().Frames(600);
    EXPECT_FALSE(AnyHint()) << "the first hint waits for 2 s of play after the briefing";
    run.Tap("Canvas/Briefing/OkBtn");
    // The briefing holds the game's time, so the 600 frames before the tap count for nothing and
    // the 120 after it are the full 2 s.
    run.Engine().Frames(120);
    EXPECT_TRUE(run.Active(kShoot));
}

}  // namespace
