#include "missions/BaseMissionHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/GameRun.h"
#include "state/GlobalClass.h"

namespace {

using Lines = std::vector<std::string>;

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

}  // namespace
