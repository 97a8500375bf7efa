#include "missions/BaseMissionHandler.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "helpers/GameRun.h"
#include "platform/engine/Widgets.h"
#include "state/GlobalClass.h"

namespace {

using Lines = std::vector<std::string>;

// The scene's time limit of each base mission.
const int kLimits[] = {150, 180, 210, 240, 300};

// The stored supplies that a base mission resets to 0; the coin balance is deliberately tested
// apart because it must survive.
const char* const kStocks[] = {"bullets", "missile", "laser", "minirocket", "guidedmissile", "fuel"};

TEST(BaseMissionHandlerTest, ShowsAndCountsOnlyTheChosenMission) {
    for (int selected = 0; selected <= BaseMissionHandler::LastMission; ++selected) {
        GameRun run;
        run.Prefs().SetInt("SelectedBaseMission", selected);
        run.Prefs().SetInt("OpenedMission", BaseMissionHandler::LastMission);
        GlobalClass::Cur_Enemy = 9;
        run.Boot("DeserScene 1");
        const engine::Node& missions = run.At("Missions");
        ASSERT_EQ(missions.ChildCount(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(missions.Child(i).ActiveSelf(), int(i) == selected) << selected;
        const int enemies = int(missions.Child(size_t(selected)).ChildCount());
        EXPECT_GT(enemies, 0);
        EXPECT_EQ(GlobalClass::TotalEnemies, enemies);
        EXPECT_EQ(GlobalClass::Cur_Enemy, 0);
        EXPECT_EQ(run.Count("[log] TotalEnemies___" + std::to_string(enemies)), 1u);
    }
}

TEST(BaseMissionHandlerTest, StartsFromNoSuppliesAndPausedUntilTheBriefingsOk) {
    GameRun run;
    for (const char* key : kStocks) run.Prefs().SetInt(key, 7);
    run.Prefs().SetInt("TotalCoin", 7);
    run.Boot("DeserScene 1");
    // Reading with a default of -1 proves that 0 was really stored, not merely that the key is
    // absent.
    for (const char* key : kStocks) EXPECT_EQ(run.Prefs().GetInt(key, -1), 0) << key;
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 7);
    run.Engine().Frames(600);
    EXPECT_EQ(run.TimeScale(), 0.0f);
    ASSERT_TRUE(run.Active("Canvas/Briefing"));
    ASSERT_TRUE(run.Tap("Canvas/Briefing/OkBtn"));
    EXPECT_EQ(run.TimeScale(), 1.0f);
}

// A store edited by hand, or kept from a build with more missions: the first mission plays, counted.
TEST(BaseMissionHandlerTest, AMissionThatDoesNotExistReadsAsTheFirstWithOneWarning) {
    GameRun run;
    run.Prefs().SetInt("SelectedBaseMission", 5);
    run.Prefs().SetInt("OpenedMission", 4);
    run.Boot("DeserScene 1");
    run.Engine().Frames(3);
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
    EXPECT_EQ(run.Since(0, "[warning]"),
              Lines{"[warning] saved \"SelectedBaseMission\" is 5, outside AllMission (5 entries): read as 0"});
    EXPECT_TRUE(run.Active("Missions/#0"));
    EXPECT_EQ(GlobalClass::TotalEnemies, int(run.At("Missions/#0").ChildCount()));
    EXPECT_EQ(run.Prefs().GetInt("SelectedBaseMission"), 5) << "reading never writes";
}

// Stores whose base-mission keys contradict each other or their lists (edited by hand, or kept from
// another build) play a mission that exists, counted and timed; its win and next step on to another
// that exists, with no error on the way.
TEST(BaseMissionHandlerTest, ContradictingStoresPlayAValidMissionAndStepOnToAnother) {
    struct Case {
        int selected;
        std::optional<int> opened;  // none: never saved
        int played, next;
        size_t warnings;  // at the first load
    };
    const Case cases[] = {
        {3, std::nullopt, 0, 1, 1},  // chosen past the opened missions
        {4, 2, 0, 1, 1},
        {-1, 2, 0, 1, 1},  // outside the list
        {7, 4, 0, 1, 1},
        {2, -3, 0, 1, 2},  // the opened count below the first reads as 0, and then the choice is past it
        {INT_MAX, INT_MIN, 0, 1, 2},
        {2, 9, 2, 3, 1},       // a count past the last opens every mission
        {4, 100000, 4, 4, 1},  // the last mission is played again
        {2, 3, 2, 3, 0},       // a store that agrees with itself
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.selected) + "/" + (c.opened ? std::to_string(*c.opened) : "none");
        GameRun run;
        run.Prefs().SetInt("BaseMission", 1);
        run.Prefs().SetInt("SelectedBaseMission", c.selected);
        if (c.opened) run.Prefs().SetInt("OpenedMission", *c.opened);
        run.Prefs().SetInt("GP_Tutorial", 1);
        run.Boot("DeserScene 1");
        EXPECT_EQ(run.Since(0, "[warning]").size(), c.warnings) << what;
        for (int step = 0; step < 2; ++step) {
            const int mission = step == 0 ? c.played : c.next;
            const engine::Node& missions = run.At("Missions");
            for (size_t i = 0; i < missions.ChildCount(); ++i)
                EXPECT_EQ(missions.Child(i).ActiveSelf(), int(i) == mission) << what << " mission " << i;
            EXPECT_EQ(GlobalClass::TotalEnemies, int(missions.Child(size_t(mission)).ChildCount())) << what;
            EXPECT_GT(GlobalClass::TotalEnemies, 0) << what;
            EXPECT_EQ(run.At("Canvas/Dashboard/LevelText").GetComponent<engine::Text>()->text,
                      "Mission_" + std::to_string(mission + 1))
                << what;
            ASSERT_TRUE(run.Tap("Canvas/Briefing/OkBtn")) << what;
            const std::string& timer = run.At("Canvas/Dashboard/TimerText").GetComponent<engine::Text>()->text;
            ASSERT_NE(timer.find('/'), std::string::npos) << what << ": " << timer;
            EXPECT_EQ(timer.substr(timer.find('/')), "/" + std::to_string(kLimits[mission])) << what;
            const int coins = run.Prefs().GetInt("TotalCoin");
            run.Controller().LevWin();
            EXPECT_EQ(run.Prefs().GetInt("TotalCoin") - coins, 200 * mission + 200) << what;
            if (step == 1) break;
            ASSERT_TRUE(run.Tap("Canvas/Panels/Success/NextBtn")) << what;
            run.Engine().CompletePendingLoad();
            EXPECT_EQ(run.Count("[scene] DeserScene 1"), 2u) << what;
        }
        EXPECT_EQ(run.Since(0, "[error]"), Lines{}) << what;
    }
}

}  // namespace
