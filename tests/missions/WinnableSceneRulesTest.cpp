// `steeldune check` refuses the mission scenes that could never be won or that would reload without
// end: a level or base mission with no targets, a unit that has no path to patrol (its destruction
// stops the path, so it could never be counted), and a forced level that does not exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/frontend/helpers/CheckScene.h"

namespace {

const std::string kAt = "Probe.json: /nodes/0/components/0/";

// A campaign controller over two levels, and a base-mission handler over two missions. %LEVEL2%
// and %MISSION2% are the children of the second level and mission; %GPC% and %UNIT% are added to
// the controller and to the unit of level 1.
std::string Scene(const std::string& gpc, const std::string& level2, const std::string& mission2,
                  const std::string& unit = R"({"type": "PathFollowerKit::PathFollower", "points": [[0, 0, 0]]},
                                               {"type": "EnemyBlastEffect"})") {
    return R"({"nodes": [
      {"name": "G", "components": [{"type": "GamePlayController", "levelObjects": "Levels")" +
           gpc + R"(}]},
      {"name": "B", "components": [{"type": "BaseMissionHandler", "AllMission": "Missions"}]},
      {"name": "Levels", "children": [
        {"name": "Level 1", "children": [{"name": "Unit", "components": [)" +
           unit + R"(]}]},
        {"name": "Level 2", "children": [)" +
           level2 + R"(]}]},
      {"name": "Missions", "children": [
        {"name": "Mission 1", "children": [{"name": "Depot", "components": [{"type": "Base"}]}]},
        {"name": "Mission 2", "children": [)" +
           mission2 + R"(]}]}]})";
}

const std::string kTarget = R"({"name": "T", "components": [{"type": "Base"}]})";

TEST(WinnableSceneRulesTest, ASceneEveryLevelOfWhichCanBeWonIsClean) {
    for (const std::string& gpc : {std::string(), std::string(R"(, "SetLevel": true, "setLevelnbr": 2)"),
                                   std::string(R"(, "SetLevel": false, "setLevelnbr": 0)")}) {
        CheckResult r = CheckScene(Scene(gpc, kTarget, kTarget));
        EXPECT_EQ(r.code, 0) << gpc << "\n" << r.out;
    }
    // The path may be listed after the unit: the rule reads it once the whole scene is set.
    CheckResult r = CheckScene(Scene("", kTarget, kTarget, R"({"type": "EnemyBlastEffect"},
        {"type": "PathFollowerKit::PathFollower", "points": [[0, 0, 0], [4, 0, 0]], "relative": true})"));
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST(WinnableSceneRulesTest, EachSceneThatCanNeverBeWonOrLoopsIsAnError) {
    struct Case {
        const char* what;
        std::string scene, error;
    };
    const std::string unitAt = "Probe.json: /nodes/2/children/0/children/0/components/";
    const Case cases[] = {
        {"a level with no targets", Scene("", "", kTarget),
         kAt + "levelObjects: expected a target in every level, found none in level 2 (\"Levels/Level 2\"): its win "
               "needs as many destroyed as the level has children"},
        {"a base mission with no targets", Scene("", kTarget, ""),
         "Probe.json: /nodes/1/components/0/AllMission: expected a target in every base mission, found none in "
         "base mission 1 (\"Missions/Mission 2\"): its win needs as many destroyed as the base mission has children"},
        {"a unit without a path follower", Scene("", kTarget, kTarget, R"({"type": "EnemyBlastEffect"})"),
         unitAt + "0: expected a PathFollowerKit::PathFollower with points on the unit's node, found none: a unit "
                  "patrols a path, and stopping it is part of its destruction"},
        {"a unit whose path has no points",
         Scene("", kTarget, kTarget, R"({"type": "EnemyBlastEffect"}, {"type": "PathFollowerKit::PathFollower"})"),
         unitAt + "0: expected a PathFollowerKit::PathFollower with points on the unit's node, found one without "
                  "points: a unit patrols a path, and stopping it is part of its destruction"},
        {"a forced level 0", Scene(R"(, "SetLevel": true, "setLevelnbr": 0)", kTarget, kTarget),
         kAt + "setLevelnbr: expected a level from 1 to 2 while SetLevel is on, found 0: level 0 reloads the scene "
               "without end"},
        {"a forced level below 0", Scene(R"(, "SetLevel": true, "setLevelnbr": -3)", kTarget, kTarget),
         kAt + "setLevelnbr: expected a level from 1 to 2 while SetLevel is on, found -3"},
        {"a forced level past the last", Scene(R"(, "SetLevel": true, "setLevelnbr": 3)", kTarget, kTarget),
         kAt + "setLevelnbr: expected a level from 1 to 2 while SetLevel is on, found 3"},
    };
    for (const Case& c : cases) {
        CheckResult r = CheckScene(c.scene);
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.out.find(c.error + "\n"), std::string::npos) << c.what << ": the report was\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": one error only\n" << r.out;
    }
}

}  // namespace
