/*
 * Checks that a node with LookAt turns towards the player's tank, follows it when it moves and
 * logs no error once it is destroyed.
 */
#include "missions/LookAt.h"

#include <gtest/gtest.h>

#include "helpers/GameRun.h"

namespace {

// One minus the dot product of two unit directions: 0 when the node faces the target, 1 at a right
// angle, 2 when it faces away.
float FacingError(const engine::Node& node, engine::Vec3 target) {
    return 1.0f - engine::Dot(node.Forward(), engine::Normalized(target - node.WorldPosition()));
}

TEST(LookAtTest, KeepsFacingThePlayersTankWhileItExists) {
    GameRun run;
    run.Prefs().SetInt("LevelNo", 1);
    run.Prefs().SetInt("SelectedTank", 1);
    run.Boot("Mission");
    engine::Node& turret = run.Engine().CreateNode("Turret");
    turret.SetLocalPosition({10, 0, 10});
    turret.AddComponent<LookAt>();
    run.Engine().Frames(2);
    engine::Node& tank = run.At("Players/Tank_1");
    EXPECT_EQ(turret.GetComponent<LookAt>()->Player.Get(), &tank);
    EXPECT_NEAR(FacingError(turret, tank.WorldPosition()), 0, 1e-4);

    tank.SetWorldPosition({30, 0, -5});
    run.Engine().Frame();
    EXPECT_NEAR(FacingError(turret, tank.WorldPosition()), 0, 1e-4);

    tank.Destroy();
    run.Engine().Frames(3);
    EXPECT_EQ(run.Since(0, "[error] LookAt"), std::vector<std::string>{});
}

}  // namespace
