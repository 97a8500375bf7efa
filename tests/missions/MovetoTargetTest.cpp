/*
 * Small JSON scenes put this component on a node with a NavAgent, which must carry the node to the
 * goal at the agent's own speed; without the agent one error is logged.
 */
#include "missions/MovetoTarget.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"

namespace {

class MovetoTargetTest : public SceneFixture {};

TEST_F(MovetoTargetTest, TheWalkerHeadsForTheGoalAtItsOwnSpeed) {
    AddScene("Field", R"({"nodes": [{"name": "Goal", "position": [6, 0, 8]},
        {"name": "Walker",
         "components": [{"type": "NavAgent", "speed": 5}, {"type": "MovetoTarget", "goal": "Goal"}]}]})");
    Boot("Field");
    // 10 units at 5 per second: 2 s.
    eng->Frames(60);
    // After 60 frames, one second, 5 of the 10 units are done: halfway along (6, 0, 8).
    EXPECT_NEAR(engine::Distance(At("Walker").WorldPosition(), {3, 0, 4}), 0, 1e-3);
    // Frame 130 is ten past arrival, so the exact comparison below sees a walker already at rest.
    eng->Frames(70);
    EXPECT_EQ(At("Walker").WorldPosition(), (engine::Vec3{6, 0, 8}));
}

TEST_F(MovetoTargetTest, AWalkerWithoutAnAgentIsReported) {
    AddScene("Field",
             R"({"nodes": [{"name": "Goal"},
            {"name": "Statue", "components": [{"type": "MovetoTarget", "goal": "Goal"}]}]})");
    Boot("Field");
    eng->Frames(2);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"[error] MovetoTarget.Start: \"Statue\" has no NavAgent"}));
}

}  // namespace
