/*
 * Plays the mode panel of the main menu by taps and reads the outcome from preferences, active
 * nodes and logged calls. OpenModes brings a test to the open panel; a mode button then writes
 * Mode, and Next opens the level panel or the base-mission panel according to it. BaseMission is
 * reset when the panel opens and set on the way to the base missions, so its value depends on the
 * order of the taps.
 */
#include "frontend/ModeSelection.h"

#include <gtest/gtest.h>

#include "helpers/FrontRun.h"
#include "tests/ads/AdCalls.h"

namespace {

const std::string kMode = "Canvas/ModePanel";
// Indexed by the number stored under Mode, so the order matters: kModes[2] must be the button that
// stores 2.
const std::string kModes[] = {kMode + "/Modes/Desert", kMode + "/Modes/Snow", kMode + "/Modes/BaseAssault"};

class ModeSelectionTest : public ::testing::Test {
   protected:
    void OpenModes() {
        run.Start("Main_Menu");
        run.Tap("Canvas/MainPanel/PlayBtn");
        run.Frames(1);
    }
    FrontRun run;
};

TEST_F(ModeSelectionTest, OpeningClearsTheBaseMissionChoiceAndPreloadsTheSelectionInterstitial) {
    // A leftover 1 proves that opening writes the 0. Reading with a default of -1 tells a stored 0
    // from a missing key.
    run.Prefs().SetInt("BaseMission", 1);
    run.Prefs().SetInt("TotalCoin", 77);
    OpenModes();
    const std::vector<std::string> calls = adcalls::Of(run.Since(0));
    EXPECT_EQ(run.Prefs().GetInt("BaseMission", -1), 0);
    const std::string preload =
        "[sdk] AdSdk interstitial Create \"" + MediationSettings::interOnSelectionAdUnitId + "\"";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), preload), 1);
    EXPECT_EQ(run.Text(kMode + "/Coins/Amount"), "77");
    // Written straight to the store with no tap, so only the refresh of the next frame can turn 77
    // into 78.
    run.Prefs().SetInt("TotalCoin", 78);
    run.Frames(1);
    EXPECT_EQ(run.Text(kMode + "/Coins/Amount"), "78") << "the label follows the balance every frame";
}

TEST_F(ModeSelectionTest, TheChosenModeIsStoredAndItsButtonCannotBeChosenAgain) {
    OpenModes();
    for (int mode = 0; mode < 3; ++mode) {
        run.Tap(kModes[mode]);
        EXPECT_EQ(run.Prefs().GetInt("Mode", -1), mode);
        // Checking all three buttons also shows that the previous choice is released: after mode 1
        // is tapped, button 0 can be pressed again.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(run.Pressable(kModes[i]), i != mode) << "mode " << mode << ", button " << i;
    }
}

struct NextCase {
    int mode;  // -1: no button pressed
    // Mode in the store before the panel opens. It differs from the tapped one, so {0, 2} reaches
    // the levels only if the tap wins; with -1 the stored mode alone decides.
    int stored;
    const char* panel;
    int baseMission;
};

class ModeSelectionNextTest : public ModeSelectionTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(ModeSelectionNextTest, NextOpensTheLevelsOrTheBaseMissions) {
    const NextCase& c = GetParam();
    run.Prefs().SetInt("Mode", c.stored);
    OpenModes();
    if (c.mode >= 0) run.Tap(kModes[c.mode]);
    size_t mark = run.Mark();
    run.Tap(kMode + "/NextBtn");
    const std::vector<std::string> calls = adcalls::Of(run.Since(mark));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "[log] show MainMenu"), calls.end());
    EXPECT_FALSE(run.Active(kMode));
    EXPECT_TRUE(run.Active(std::string("Canvas/") + c.panel));
    EXPECT_EQ(run.Prefs().GetInt("BaseMission", -1), c.baseMission);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSelectionNextTest,
                         ::testing::Values(NextCase{0, 2, "LevelPanel", 0}, NextCase{1, 0, "LevelPanel", 0},
                                           NextCase{2, 0, "BaseMissionPanel", 1},
                                           NextCase{-1, 2, "BaseMissionPanel", 1}, NextCase{-1, 1, "LevelPanel", 0}));

// The base-mission flag written on the way to the base missions stays until a level is loaded.
TEST_F(ModeSelectionTest, BaseMissionsThenBackToTheDesertKeepsTheFlagUntilTheLevelLoads) {
    OpenModes();
    run.Tap(kModes[2]);
    run.Tap(kMode + "/NextBtn");
    run.Frames(1);
    EXPECT_EQ(run.Prefs().GetInt("BaseMission"), 1);
    run.Tap("Canvas/BaseMissionPanel/BackBtn");
    run.Tap(kModes[0]);
    run.Tap(kMode + "/NextBtn");
    run.Frames(1);
    EXPECT_EQ(run.Prefs().GetInt("BaseMission"), 1);
    run.Tap("Canvas/LevelPanel/NextBtn");
    // The scene changes on the 180th frame after the tap: at 179 the menu is still up and the flag
    // is 1, one frame later the garage is loaded and the flag is 0.
    run.Frames(179);
    EXPECT_EQ(run.Scene(), "Main_Menu");
    EXPECT_EQ(run.Prefs().GetInt("BaseMission"), 1);
    run.Frames(1);
    EXPECT_EQ(run.Scene(), "TankSelection");
    EXPECT_EQ(run.Prefs().GetInt("BaseMission", -1), 0);
    run.Frames(1);
    run.Tap("Canvas/SelectBtn");
    run.Wait(2);
    EXPECT_EQ(run.Scene(), "Mission");
}

TEST_F(ModeSelectionTest, ABaseMissionButtonMayChooseTheBaseMissionsDirectly) {
    OpenModes();
    // Calls the handler on the component itself. Opening the panel has just cleared the flag, so
    // the 1 comes from this call.
    run.Get<ModeSelection>(kMode).BaseMissionBtnClicked();
    EXPECT_EQ(run.Prefs().GetInt("BaseMission"), 1);
}

}  // namespace
