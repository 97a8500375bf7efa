/*
 * Walks the menu to the base mission panel and checks which missions can be pressed, what a choice
 * stores and which scene it leads to. OpenMissions does the walking, and preferences a test wants
 * honoured must be stored before it is called. OpenedMission holds the highest usable index,
 * counted from zero, and the tests compare it with the state of the five buttons.
 */
#include "frontend/BaseMissionSelection.h"

#include <gtest/gtest.h>

#include "helpers/FrontRun.h"

namespace {

const std::string kPanel = "Canvas/BaseMissionPanel";

// The index counts from zero but the node names count from one: Mission(2) is the node "Mission
// 3".
std::string Mission(int i) { return kPanel + "/Missions/Mission " + std::to_string(i + 1); }

class BaseMissionSelectionTest : public ::testing::Test {
   protected:
    void OpenMissions() {
        run.Start("Main_Menu");
        run.Tap("Canvas/MainPanel/PlayBtn");
        // A frame passes after each panel change, before the next panel is used.
        run.Frames(1);
        run.Tap("Canvas/ModePanel/Modes/BaseAssault");
        run.Tap("Canvas/ModePanel/NextBtn");
        run.Frames(1);
    }
    std::vector<bool> Usable() {
        std::vector<bool> usable;
        for (int i = 0; i < 5; ++i) usable.push_back(run.Pressable(Mission(i)));
        return usable;
    }
    FrontRun run;
};

TEST_F(BaseMissionSelectionTest, TheFirstVisitCreatesTheOpenedMissionLaterOnesSayItIsSet) {
    OpenMissions();
    EXPECT_TRUE(run.Prefs().HasKey("OpenedMission"));
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(run.Prefs().GetInt("OpenedMission", -1), 0);
    EXPECT_EQ(run.Count("[log] already set"), 0u);
    EXPECT_EQ(Usable(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_FALSE(run.Active(kPanel + "/NextBtn"));

    // Going back and forward shows the panel again within the same run, now with the key present,
    // so the log line appears exactly once.
    run.Tap(kPanel + "/BackBtn");
    run.Tap("Canvas/ModePanel/NextBtn");
    EXPECT_EQ(run.Count("[log] already set"), 1u);
}

struct OpenedCase {
    int opened;
    std::vector<bool> usable;
};

class BaseMissionOpenedTest : public BaseMissionSelectionTest, public ::testing::WithParamInterface<OpenedCase> {};

// Indexes 0 up to the stored value are usable: 2 gives three buttons. 5 is past the last index, 4,
// and must give all five without an error being reported.
TEST_P(BaseMissionOpenedTest, MissionsUpToTheOpenedOneAreUsable) {
    run.Prefs().SetInt("OpenedMission", GetParam().opened);
    OpenMissions();
    EXPECT_EQ(Usable(), GetParam().usable);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{});
}

// Winning the last mission opens one past the list.
INSTANTIATE_TEST_SUITE_P(Opened, BaseMissionOpenedTest,
                         ::testing::Values(OpenedCase{2, {true, true, true, false, false}},
                                           OpenedCase{4, {true, true, true, true, true}},
                                           OpenedCase{5, {true, true, true, true, true}}),
                         [](const auto& info) { return "Opened" + std::to_string(info.param.opened); });

TEST_F(BaseMissionSelectionTest, AChosenMissionLeadsThroughTheGarageIntoTheBaseMissionScene) {
    run.Prefs().SetInt("OpenedMission", 3);
    OpenMissions();
    size_t mark = run.Mark();
    run.Tap(Mission(2));
    // The stored choice is the zero-based index, not the number in the button's name.
    EXPECT_EQ(run.Prefs().GetInt("SelectedBaseMission"), 2);
    EXPECT_EQ(run.Since(mark, "[audio]"), std::vector<std::string>{"[audio] Click"});
    EXPECT_TRUE(run.Active(kPanel + "/NextBtn"));
    run.Tap(kPanel + "/NextBtn");
    EXPECT_EQ(run.Scene(), "TankSelection");
    run.Frames(1);
    run.Tap("Canvas/SelectBtn");
    // The mission scene is not expected at once; the garage gets two seconds to move on.
    run.Wait(2);
    EXPECT_EQ(run.Scene(), "DeserScene 1");
}

}  // namespace
