/*
 * Boots a scene with a soldier and a follow camera, steers through the input axes and checks
 * movement, animation states, falling and camera placement. The character picks the animator's
 * state from what it does, and events at the start of Walk, Run and Fall call StepProbe, whose log
 * lines count how often a state was started. Tests read these with TakeLogs(), which also clears
 * what was logged before a measured stretch. Expected positions follow from speed times frames at
 * 60 a second.
 */
#include "platform/kits/ThirdPersonKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Presentation.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Logs each animation event it is given, by state.
class StepProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<StepProbe>& c) { c.Op("Step", &StepProbe::Step); }
    void Step(std::string state) { Log("step " + state); }
};

// The soldier at `at` heading +z, its animator logging a step at the start of each stride state
// and of the fall; a camera following it; others added by the test.
std::string Scene(const std::string& at = "[0, 0, 0]", const std::string& fields = "", const std::string& others = "") {
    // The component name must match the one the fixture registers, and the op the one in
    // Describe(). Time 0 fires the event whenever its state starts, also when the same state is
    // started over.
    auto event = [](const char* state) {
        return std::string(R"({"state": ")") + state + R"(", "time": 0, "call": [{"target": "Soldier",
            "component": "ThirdPersonKitTestProbe", "op": "Step", "args": [")" +
               state + R"("]}]})";
    };
    // Idle has no event, so standing still logs nothing. followRate is 0 because the camera tests
    // expect the camera in place within a frame or two.
    return R"({"nodes": [
      {"name": "Soldier", "tag": "Player", "position": )" +
           at + R"(, "components": [
        {"type": "BoxCollider", "size": [0.6, 1.2, 0.6], "center": [0, 0.6, 0]},
        {"type": "ThirdPersonKit::Character")" +
           fields + R"(},
        {"type": "ThirdPersonKitTestProbe"},
        {"type": "Animator", "state": "Idle", "events": [)" +
           event("Walk") + "," + event("Run") + "," + event("Fall") + R"(]}]},
      {"name": "Camera", "position": [0, 2, -5], "components": [{"type": "Camera"},
        {"type": "ThirdPersonKit::FollowCamera", "target": "Soldier", "distance": 5, "height": 2, "followRate": 0}]})" +
           others + "]}";
}

class ThirdPersonKitTest : public enginetest::EngineFixture {
   protected:
    ThirdPersonKitTest() {
        RegisterKits(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<StepProbe>("ThirdPersonKitTestProbe");
    }
    ThirdPersonKit::Character& Soldier() { return *NodeAt("Soldier").GetComponent<ThirdPersonKit::Character>(); }
    engine::Vec3 At() { return NodeAt("Soldier").WorldPosition(); }
    std::string State() { return NodeAt("Soldier").GetComponent<engine::Animator>()->state; }
    void Axes(float vertical, float horizontal) {
        eng->input.SetAxis("Vertical", vertical);
        eng->input.SetAxis("Horizontal", horizontal);
    }
};

TEST_F(ThirdPersonKitTest, TheStickWalksRunsAndBacksAtTheirSpeedsWithTheirStates) {
    struct Case {
        float vertical;
        float metresPerSecond;
        const char* state;
    };
    // One second is run, so z equals the speed. Below a stick of 0.75 it is a share of the walking
    // speed, 0.5 * 2.5 = 1.25; from there on a share of the running speed, 0.75 * 5.5 = 4.125.
    // Backwards it walks at 1.5.
    for (Case c : {Case{0, 0, "Idle"}, Case{0.5f, 1.25f, "Walk"}, Case{0.74f, 1.85f, "Walk"},
                   Case{0.75f, 4.125f, "Run"}, Case{1, 5.5f, "Run"}, Case{-1, -1.5f, "Walk"}}) {
        // Each stick value gets its own scene name, so the library need not be emptied between
        // cases.
        const std::string name = "S" + std::to_string(c.vertical);
        AddScene(name, Scene());
        Boot(name);
        Axes(c.vertical, 0);
        eng->Frames(60);
        EXPECT_NEAR(At().z, c.metresPerSecond, 0.01f) << c.vertical;
        EXPECT_NEAR(At().x, 0, 1e-4f);
        EXPECT_EQ(State(), c.state) << c.vertical;
        EXPECT_EQ(Soldier().motion, c.state);
    }
}

TEST_F(ThirdPersonKitTest, EachStrideStartsItsStateAgainSoTheFootstepsRepeat) {
    AddScene("S", Scene("[0, 0, 0]", R"(, "walkStride": 0.5)"));
    Boot("S");
    Axes(0.5f, 0);
    eng->Frames(2);
    // Drops the step logged when walking began, so the count below holds restarts alone.
    TakeLogs();
    // Two seconds hold four strides of 0.5, so walkStride counts seconds: as a length, 2.5 units
    // walked would make five.
    eng->Frames(120);
    EXPECT_EQ(TakeLogs(), (Lines{"step Walk", "step Walk", "step Walk", "step Walk"}));
}

TEST_F(ThirdPersonKitTest, HorizontalTurnsItAndItWalksTheWayItFaces) {
    AddScene("S", Scene());
    Boot("S");
    Axes(0, 1);
    // The division is a whole-number one: 1 + 38 = 39 frames turn 91 degrees. The extra degree
    // shifts z by about 0.02 over the walk, within the tolerance.
    eng->Frames(1 + 60 * 90 / 140);  // 90 degrees at 140 per second
    Axes(0.5f, 0);
    eng->Frames(61);
    EXPECT_NEAR(At().x, 1.25f, 0.05f) << "it walks to its right, +x, after turning right";
    EXPECT_NEAR(At().z, 0, 0.05f);
}

TEST_F(ThirdPersonKitTest, ASolidStopsItAndControlOffHoldsIt) {
    AddScene("S", Scene("[0, 0, 0]", "",
                        R"(, {"name": "Wall", "position": [0, 0, 2], "components": [{"type": "BoxCollider",
                            "size": [6, 3, 1]}]})"));
    Boot("S");
    Axes(1, 0);
    eng->Frames(180);
    // The wall's face is at 2 - 0.5 = 1.5 and the soldier's box reaches 0.3 ahead. The stick is
    // still fully forward, yet a blocked soldier counts as Idle.
    EXPECT_NEAR(At().z, 1.5f - 0.3f, 0.01f) << "stopped at the wall's face";
    EXPECT_EQ(State(), "Idle");
    Soldier().canControl = false;
    Axes(-1, 1);
    const engine::Vec3 was = At();
    eng->Frames(60);
    EXPECT_EQ(At(), was);
}

TEST_F(ThirdPersonKitTest, AboveItsGroundItFallsOnceAndLands) {
    AddScene("S", Scene("[0, 5, 0]"));
    Boot("S");
    // The fall must be noticed during boot, before any frame is run here.
    EXPECT_EQ(State(), "Fall");
    eng->Frames(30);
    EXPECT_LT(At().y, 5);
    EXPECT_GT(At().y, 0);
    EXPECT_FALSE(Soldier().Grounded());
    eng->Frames(60);
    // The scene has no floor node; landing puts it at exactly 0, not a step below.
    EXPECT_EQ(At().y, 0);
    EXPECT_TRUE(Soldier().Grounded());
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(Soldier().fallSpeed, 0);
    // Unlike strides, a long fall must not start its state over, and landing in Idle logs nothing.
    EXPECT_EQ(TakeLogs(), (Lines{"step Fall"})) << "the fall's event once";
}

TEST_F(ThirdPersonKitTest, APickPlayedFromOutsideStaysUntilTheSoldierDoesSomethingElse) {
    AddScene("S", Scene());
    Boot("S");
    eng->Frame();
    NodeAt("Soldier").GetComponent<engine::Animator>()->Play("Pick");
    // A character that played Idle again on each frame of standing still would wipe out Pick here.
    eng->Frames(30);
    EXPECT_EQ(State(), "Pick");
    Axes(0.5f, 0);
    eng->Frames(3);
    EXPECT_EQ(State(), "Walk");
}

TEST_F(ThirdPersonKitTest, BadSpeedsAreReportedAndTakenAsSafeOnes) {
    AddScene("S", Scene("[0, 0, 0]", R"(, "walkSpeed": -2, "walkStride": 0, "runThreshold": 1.5)"));
    Boot("S");
    // All three values are reported in one line, but each falls back on its own: the speed to 0,
    // the stride to 0.8, the threshold to 1.
    EXPECT_EQ(Errors(), (Lines{"[error] ThirdPersonKit::Character.Awake: Soldier: walkSpeed -2.000000 must be 0 or "
                               "more, walkStride 0.000000 must be above 0, runThreshold 1.500000 must be above 0 "
                               "and at most 1; taken as 1"}));
    EXPECT_EQ(Soldier().walkSpeed, 0);
    EXPECT_EQ(Soldier().walkStride, 0.8f);
    EXPECT_EQ(Soldier().runThreshold, 1);
}

TEST_F(ThirdPersonKitTest, TheCameraKeepsBehindAndAboveLookingAtTheSoldier) {
    AddScene("S", Scene());
    Boot("S");
    Axes(0, 1);
    eng->Frames(1 + 60 * 90 / 140);
    Axes(0, 0);
    eng->Frame();
    // The soldier turned on the spot at the origin, so 5 behind its new heading is x = -5, with
    // the height of 2 on top.
    const engine::Vec3 cam = NodeAt("Camera").WorldPosition();
    EXPECT_NEAR(cam.x, -5, 0.1f) << "behind a soldier facing +x";
    EXPECT_NEAR(cam.y, 2, 1e-4f);
    EXPECT_NEAR(cam.z, 0, 0.1f);
    const engine::Vec3 f = NodeAt("Camera").Forward();
    // The camera also looks down: aimed at the feet from 5 back and 2 up, x would be 5 / 5.39,
    // about 0.93.
    EXPECT_GT(f.x, 0.9f);
}

TEST_F(ThirdPersonKitTest, AWallBehindPullsTheCameraInFrontOfIt) {
    AddScene("S", Scene("[0, 0, 0]", "",
                        R"(, {"name": "Wall", "position": [0, 1, -3], "components": [{"type": "BoxCollider",
                            "size": [10, 6, 1]}]})"));
    Boot("S");
    // With nothing in the way the camera would sit at z = -5, beyond the wall. It must end up
    // between the wall and the soldier.
    eng->Frames(2);
    const engine::Vec3 cam = NodeAt("Camera").WorldPosition();
    EXPECT_GT(cam.z, -2.5f) << "in front of the wall's face at z = -2.5";
    EXPECT_LT(cam.z, 0);
}

}  // namespace
