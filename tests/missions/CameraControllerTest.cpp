/*
 * Moves and turns a free camera in a one-node scene by feeding keys and axes to the engine's
 * input, then compares its local position and angles with values worked out by hand. Moves are
 * expected to scale with the frame's time and looking is not, so the tests tell the two apart by
 * stopping the clock. Keys and axes keep their value until changed, which lets one setting act
 * over several frames.
 */
#include "missions/CameraController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/SceneFixture.h"

namespace {

constexpr float kEps = 1e-3f;

// A free camera at (0, 1, 0) facing +x, 6 units a second, looking 3 degrees per unit of "Mouse X" and
// 2 per unit of "Mouse Y".
class CameraControllerTest : public SceneFixture {
   protected:
    CameraControllerTest() {
        AddScene("Field", R"({"nodes": [{"name": "Eye", "position": [0, 1, 0], "rotation": [0, 90, 0],
            "components": [{"type": "CameraController", "speed": 6, "xSensitivity": 3, "ySensitivity": 2}]}]})");
        Boot("Field");
    }
    engine::Node& Eye() { return At("Eye"); }
    // Puts the camera back at height 1, so each case is measured from the same start.
    void Reset() {
        Eye().SetLocalPosition({0, 1, 0});
        Eye().SetLocalRotation(engine::Quat::FromEuler({0, 90, 0}));
    }
};

struct UpDownCase {
    std::vector<std::string> keys;
    float up;  // in speed × dt
};

TEST_F(CameraControllerTest, SpaceRisesLeftShiftSinksAndBothTogetherCancel) {
    // The third case holds both keys, named by their codes instead of their names.
    const UpDownCase cases[] = {{{"Space"}, 1}, {{"Left Shift"}, -1}, {{"32", "304"}, 0}, {{}, 0}};
    for (const UpDownCase& c : cases) {
        SCOPED_TRACE(c.keys.size() == 1 ? c.keys[0] : std::to_string(c.keys.size()) + " keys");
        Reset();
        for (const auto& k : c.keys) eng->input.QueueKey(k, true);
        eng->Frame();
        for (const auto& k : c.keys) eng->input.QueueKey(k, false);
        float dt = eng->clock.DeltaTime();
        ASSERT_GT(dt, 0);
        EXPECT_NEAR(Eye().LocalPosition().y, 1 + c.up * 6 * dt, 1e-5);
        EXPECT_NEAR(Eye().LocalPosition().x, 0, 1e-5);
        EXPECT_NEAR(Eye().LocalPosition().z, 0, 1e-5);
        // Lets the engine take in the releases before the next case queues its keys; any movement
        // in this frame is undone by Reset.
        eng->Frame();
    }
}

TEST_F(CameraControllerTest, MovesInItsOwnSpaceByTheAxes) {
    // Forward gives 1 × 6 × 0.5 s = 3 along +x. Half an axis to the left gives 1.5, and left is +z
    // here.
    eng->input.SetAxis("Vertical", 1);
    eng->input.SetAxis("Horizontal", -0.5f);
    eng->Frames(30);
    // Facing +x, forward is +x and right is -z; half a second at 6 a second.
    engine::Vec3 p = Eye().LocalPosition();
    EXPECT_NEAR(p.x, 3, kEps);
    EXPECT_NEAR(p.z, 1.5f, kEps);
    EXPECT_NEAR(p.y, 1, kEps);
}

TEST_F(CameraControllerTest, LooksPerFrameEvenWithTimeStoppedAndNeverLeans) {
    eng->clock.SetTimeScale(0);
    eng->input.SetAxis("Mouse X", 2);
    eng->input.SetAxis("Mouse Y", -1);
    eng->input.SetAxis("Vertical", 1);
    // Five frames at 6 degrees turn the yaw from 90 to 120, and at 2 degrees tilt the pitch to 10,
    // though no time passes.
    eng->Frames(5);
    engine::Vec3 angles = Eye().LocalRotation().ToEuler();
    EXPECT_NEAR(angles.y, 90 + 5 * 6, 0.5f) << "yaw: 2 × 3 degrees a frame";
    EXPECT_NEAR(angles.x, 5 * 2, 0.5f) << "pitch: -(-1) × 2 degrees a frame";
    EXPECT_NEAR(angles.z, 0, kEps) << "a turn in its own space would lean it; the roll is taken out";
    EXPECT_NEAR(Eye().LocalPosition().x, 0, kEps) << "moves stop with the time";
}

TEST_F(CameraControllerTest, ALeaningCameraIsStraightenedAtOnce) {
    // No input is given, so the change must come from the controller itself: one frame takes out
    // the roll of 25 and leaves pitch and yaw as they were.
    Eye().SetLocalRotation(engine::Quat::FromEuler({15, 40, 25}));
    eng->Frame();
    engine::Vec3 angles = Eye().LocalRotation().ToEuler();
    EXPECT_NEAR(angles.x, 15, kEps);
    EXPECT_NEAR(angles.y, 40, kEps);
    EXPECT_NEAR(angles.z, 0, kEps);
}

TEST_F(CameraControllerTest, ANewControllerStandsStillUntilConfigured) {
    engine::Node& fresh = eng->CreateNode("Fresh");
    CameraController& c = fresh.AddComponent<CameraController>();
    EXPECT_FLOAT_EQ(c.speed, 0);
    EXPECT_FLOAT_EQ(c.xSensitivity, 0);
    EXPECT_FLOAT_EQ(c.ySensitivity, 0);
    // Input is held on purpose: with speed and sensitivities at zero it must come to nothing.
    eng->input.SetAxis("Vertical", 1);
    eng->input.SetAxis("Mouse X", 1);
    eng->input.QueueKey("Space", true);
    eng->Frames(3);
    EXPECT_EQ(fresh.LocalPosition(), (engine::Vec3{}));
    EXPECT_NEAR(fresh.LocalRotation().ToEuler().y, 0, kEps);
}

}  // namespace
