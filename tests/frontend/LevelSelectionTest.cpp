/*
 * Drives the level panel as a player would, from the main menu through the mode panel, then checks
 * the outcome in the saved preferences, the scene nodes and the run's log. The preference
 * LevelOpen holds how many levels are open, and the panel keeps its own copy in levelOpen, so
 * several tests turn on when the two are brought together. Preferences must be set before
 * OpenLevels unless a test means to change them under an open panel. The last test needs no run:
 * it feeds a small scene description to CheckScene and reads the reported error.
 */
#include "frontend/LevelSelection.h"

#include <gtest/gtest.h>

#include "ads/RewardedHandler.h"
#include "helpers/CheckScene.h"
#include "helpers/FrontRun.h"
#include "tests/ads/AdCalls.h"

namespace {

const std::string kPanel = "Canvas/LevelPanel";

std::string Button(int level) { return kPanel + "/Levels/Level " + std::to_string(level); }

class LevelSelectionTest : public ::testing::Test {
   protected:
    // Only mode 1 taps Snow; any other value taps Desert. One frame runs after each tap that opens
    // a panel, before anything on that panel is tapped or read.
    void OpenLevels(int mode = 0) {
        run.Start("Main_Menu");
        run.Tap("Canvas/MainPanel/PlayBtn");
        run.Frames(1);
        run.Tap("Canvas/ModePanel/Modes/" + std::string(mode == 1 ? "Snow" : "Desert"));
        run.Tap("Canvas/ModePanel/NextBtn");
        run.Frames(1);
    }
    LevelSelection& Levels() { return run.Get<LevelSelection>(kPanel); }
    bool Pointer(int level) { return run.Active(Button(level) + "/Pointer"); }
    bool Lock(int level) { return run.Active(Button(level) + "/Lock"); }
    // The levels a player can tap.
    int Unlocked() {
        int n = 0;
        // Pressable adds 1 or 0 for each level, so the sum is the number of buttons that accept a
        // tap, whatever their position.
        for (int level = 1; level <= 20; ++level) n += run.Pressable(Button(level));
        return n;
    }
    FrontRun run;
};

TEST_F(LevelSelectionTest, FirstVisitOpensLevelOneChoosesItAndLocksLevelTwo) {
    OpenLevels();
    EXPECT_EQ(run.Prefs().GetInt("LevelOpen"), 1);
    EXPECT_EQ(Levels().levelOpen, 1);
    EXPECT_EQ(run.Count("[log] lvl:1"), 1u);
    EXPECT_EQ(run.Prefs().GetInt("LevelNo"), 1);
    EXPECT_TRUE(Pointer(1));
    EXPECT_EQ(Unlocked(), 1);
    EXPECT_FALSE(Lock(1));
    EXPECT_TRUE(Lock(2));
    EXPECT_TRUE(run.Active(kPanel + "/NextBtn"));
    const std::vector<std::string> calls = adcalls::Of(run.Since(0));
    // The count covers the run from its first line, so the banner must be hidden exactly once on
    // the whole way to the panel, not once per panel.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "[sdk] AdSdk banner Hide"), 1);
}

TEST_F(LevelSelectionTest, MoreThanTwentyOpenIsStoredAsTwentyWithEveryLevelOpen) {
    run.Prefs().SetInt("LevelOpen", 25);
    OpenLevels();
    // The stored 25 is written back as 20, and the chosen level follows the corrected count rather
    // than the stored one.
    EXPECT_EQ(run.Prefs().GetInt("LevelOpen"), 20);
    EXPECT_EQ(run.Count("[log] lvl:20"), 1u);
    EXPECT_EQ(run.Prefs().GetInt("LevelNo"), 20);
    EXPECT_EQ(Unlocked(), 20);
    for (int level = 1; level <= 20; ++level) EXPECT_FALSE(Lock(level)) << level;
    EXPECT_TRUE(Pointer(20));

    // A skip granted at the last level while the panel is open: still the 20 levels, no fault.
    run.Prefs().SetInt("LevelOpen", 21);
    // The frame gives the panel a chance to pick up the 21. Its cached count has to stay at 20,
    // because there is no twenty-first button to open.
    run.Frames(1);
    EXPECT_EQ(Unlocked(), 20);
    EXPECT_EQ(Levels().levelOpen, 20);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{});
}

TEST_F(LevelSelectionTest, ChoosingALevelMovesThePointerAndStoresIt) {
    run.Prefs().SetInt("LevelOpen", 6);
    OpenLevels();
    EXPECT_FALSE(run.Pressable(Button(7)));
    // The mark is taken after the panel is open, so the click sounds of the menu and mode panel
    // stay out of the comparison at the end.
    size_t mark = run.Mark();
    run.Tap(Button(3));
    EXPECT_EQ(run.Prefs().GetInt("LevelNo"), 3);
    // All twenty pointers are checked, so one left on at the previously chosen level fails too.
    // For level 3 the expected value is true, for the other nineteen false.
    for (int level = 1; level <= 20; ++level) EXPECT_EQ(Pointer(level), level == 3) << level;
    EXPECT_EQ(run.Since(mark, "[audio]"), std::vector<std::string>{"[audio] Click"});
}

struct SkipCase {
    int open;
    int after;
};

// Inherits the fixture for OpenLevels and the helpers, and adds the parameter, so each case starts
// with a fresh run and fresh preferences.
class SkipLevelRewardTest : public LevelSelectionTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipLevelRewardTest, OpensOneMoreLevelOnlyUpToTen) {
    const int open = GetParam().open, after = GetParam().after;
    run.Prefs().SetInt("LevelOpen", open);
    OpenLevels();
    // The reward is called directly, without showing a video. With 9 open it stores 10 at once,
    // while the buttons still show 9 until the next frame; with 10 open the stored count stays 10.
    Levels().SkipLevelReward();
    EXPECT_EQ(run.Prefs().GetInt("LevelOpen"), after);
    // The pointer goes back to the cached count; the new level opens on the next frame.
    EXPECT_TRUE(Pointer(open));
    EXPECT_EQ(Unlocked(), open);
    run.Frames(1);
    EXPECT_EQ(Unlocked(), after);
    // The level after the new count must still be locked: level 11 for both 9 and 10 open, level 3
    // for 1 open.
    EXPECT_EQ(Lock(after + 1), true);
}

INSTANTIATE_TEST_SUITE_P(Counts, SkipLevelRewardTest,
                         ::testing::Values(SkipCase{9, 10}, SkipCase{10, 10}, SkipCase{1, 2}));

TEST_F(LevelSelectionTest, SkipOffersTheUnlockVideo) {
    OpenLevels();
    // The video is made ready before the tap. This test stops at the offer; what the reward does
    // to the count is covered by SkipLevelRewardTest.
    run.RewardedReady(true);
    run.Tap(kPanel + "/SkipBtn");
    EXPECT_TRUE(RewardedHandler::_Instance->RewardedPanel->ActiveSelf());
    EXPECT_EQ(RewardedHandler::_Instance->RwdMsg->text, "Watch Video Ad To Unlock This Level..");
    EXPECT_EQ(RewardedHandler::Rwd_Value, 4);
}

TEST_F(LevelSelectionTest, EachCampaignHasItsOwnBackgroundAndLoadingPicture) {
    for (int mode : {0, 1}) {
        // The second pass starts the menu again within the same run, so the log keeps growing. The
        // counts below still come to one each because the mode number is part of the text, 0AAA
        // and then 1AAA.
        OpenLevels(mode);
        EXPECT_EQ(run.Get<engine::Image>(kPanel + "/Background").sprite.Name(),
                  mode ? "LevelBG_Snow" : "LevelBG_Desert");
        EXPECT_EQ(run.Get<engine::Image>("Canvas/Loading").sprite.Name(), mode ? "Loading_Snow" : "Loading_Desert");
        EXPECT_EQ(run.Count("[log] " + std::to_string(mode) + "AAA"), 1u);
    }
}

// A stored mode with no background (a store edited by hand) reads as the desert, with one warning.
TEST_F(LevelSelectionTest, AModeWithoutABackgroundReadsAsTheDesert) {
    run.Prefs().SetInt("Mode", 5);
    run.Start("Main_Menu");
    run.Tap("Canvas/MainPanel/PlayBtn");
    run.Frames(1);
    // No mode button is tapped on the way, since a tap would replace the stored 5 with a valid
    // mode.
    run.Tap("Canvas/ModePanel/NextBtn");
    run.Frames(1);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{});
    EXPECT_EQ(run.Since(0, "[warning]"),
              std::vector<std::string>{"[warning] saved \"Mode\" is 5, outside BGs (2 entries): read as 0"});
    EXPECT_EQ(run.Get<engine::Image>("Canvas/Loading").sprite.Name(), "Loading_Desert");
    EXPECT_EQ(run.Prefs().GetInt("Mode"), 5) << "reading never writes";
    EXPECT_TRUE(Pointer(1));
    run.Tap(kPanel + "/NextBtn");
    run.Wait(3);
    EXPECT_EQ(run.Scene(), "TankSelection");
}

TEST_F(LevelSelectionTest, StartShowsTheLoadingPictureSendsTheLevelStartAndOpensTheGarage) {
    run.Prefs().SetInt("LevelOpen", 5);
    OpenLevels();
    run.Tap(Button(4));
    size_t mark = run.Mark();
    run.Tap(kPanel + "/NextBtn");
    EXPECT_TRUE(run.Active("Canvas/Loading"));
    EXPECT_EQ(run.Since(mark, "[analytics]"),
              std::vector<std::string>{"[analytics] progression Start Level_4_Started"});
    // The scene changes on frame 180 after the tap, three seconds at 60 frames a second. Checking
    // at 179 and again one frame later pins the delay from both sides.
    run.Frames(179);
    EXPECT_EQ(run.Scene(), "Main_Menu");
    run.Frames(1);
    EXPECT_EQ(run.Scene(), "TankSelection");
}

TEST_F(LevelSelectionTest, BackReloadsTheMenuOnItsMainPanel) {
    OpenLevels();
    run.Tap(kPanel + "/BackBtn");
    EXPECT_EQ(run.Scene(), "Main_Menu");
    EXPECT_TRUE(run.Active("Canvas/MainPanel"));
    EXPECT_FALSE(run.Active(kPanel));
}

TEST(LevelSelectionCheckTest, TwoPicturesPerListAreExpected) {
    // BGs is one entry short while Loadings has three, more than the two needed. Only the short
    // list may be reported, so the minimum is not an exact size.
    CheckResult r = CheckScene(R"({"nodes": [{"name": "Levels", "components": [{"type": "LevelSelection",
        "BGs": ["LevelBG_Desert"], "Loadings": ["Loading_Desert", "Loading_Snow", "Loading_Base"]}]}]})");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Probe.json: /nodes/0/components/0/BGs: expected at least 2 backgrounds, one per campaign (0 "
                         "desert, 1 snow), found 1"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Loadings"), std::string::npos) << r.out;
}

}  // namespace
