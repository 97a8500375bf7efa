/*
 * Boots a scene with one walker and checks how far a NavAgent has carried its node after a counted
 * number of frames. The walker hands over the destination once, in Start; after that the tests
 * just run frames and read positions. Sixty frames make a second at time scale 1, so expected
 * positions follow from speed times game time.
 */
#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

// Sends the agent on its node to the goal at start, as a walker sent to a goal does.
class NavAgentWalker : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<NavAgentWalker>& c) { c.Configured("goal", &NavAgentWalker::goal); }
    engine::Ref<engine::Node> goal;

   protected:
    // Needs a NavAgent on the same node and a configured goal: neither is checked before use.
    void Start() override { GetNode().GetComponent<engine::NavAgent>()->SetDestination(goal->WorldPosition()); }
};

class NavAgentTest : public enginetest::EngineFixture {
   protected:
    NavAgentTest() { engine::TypeRegistry::Global().Register<NavAgentWalker>("NavAgentWalker"); }
    void BootWalker(const std::string& agent) {
        AddScene("Main", R"({"nodes": [
            {"name": "Goal", "position": [6, 0, 8]},
            {"name": "Soldier", "components": [)" +
                             agent + R"(, {"type": "NavAgentWalker", "goal": "Goal"}]}
        ]})");
        Boot();
    }
    engine::Vec3 Where() { return NodeAt("Soldier").WorldPosition(); }
};

void ExpectNear(engine::Vec3 a, engine::Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

TEST_F(NavAgentTest, WalksStraightToItsDestinationAtItsSpeedOfGameTime) {
    BootWalker(R"({"type": "NavAgent", "speed": 3})");
    eng->Frames(60);
    // The goal lies 10 units off along (0.6, 0.8), so 3 units give x 1.8, z 2.4.
    ExpectNear(Where(), {1.8f, 0, 2.4f}, "3 units along the 10-unit line after a second");
    EXPECT_NEAR(NodeAt("Soldier").GetComponent<engine::NavAgent>()->RemainingDistance(), 7, 1e-3);
    EXPECT_GT(NodeAt("Soldier").Forward().z, 0.5f) << "it faces where it walks";

    eng->clock.SetTimeScale(0);
    eng->Frames(60);
    ExpectNear(Where(), {1.8f, 0, 2.4f}, "a paused game holds it");
    eng->clock.SetTimeScale(0.5f);
    eng->Frames(60);
    // Half a second of game time adds 1.5 units, 4.5 in all.
    ExpectNear(Where(), {2.7f, 0, 3.6f}, "half speed at half time scale");
    eng->clock.SetTimeScale(1);
    // 5.5 units remain and 300 frames could cover 15, so overshooting would show.
    eng->Frames(300);
    ExpectNear(Where(), {6, 0, 8}, "it stops on the goal");
}

TEST_F(NavAgentTest, StopsItsStoppingDistanceShortOfTheGoal) {
    BootWalker(R"({"type": "NavAgent", "speed": 5, "stoppingDistance": 2})");
    eng->Frames(300);
    ExpectNear(Where(), {4.8f, 0, 6.4f}, "2 units short");
}

}  // namespace
