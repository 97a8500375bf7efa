/*
 * Tests the orbit camera, first its angle limiting alone and then whole frames in a small scene
 * with a target and, where needed, a wall or a button. Mouse axes or fingers change the orbit's
 * turn, tilt and distance, and the camera is then placed that distance behind the target along its
 * own view. These three values carry over from frame to frame, so many checks build on the result
 * of the step before.
 */
#include "missions/CameraOrbit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/SceneFixture.h"

namespace {

constexpr float kEps = 1e-3f;

void ExpectNear(engine::Vec3 got, engine::Vec3 want, float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

struct ClampCase {
    float angle, min, max, want;
};

// An angle beyond 360 either way gets one full turn taken off or added, then the limits apply. So
// 370 becomes 10, 725 becomes only 365, and -730 becomes -370 and then the lower limit of -20.
// Exactly 360 or -360 stays as it is.
TEST(CameraOrbitClampAngleTest, BringsBackOneTurnThenLimits) {
    const ClampCase cases[] = {
        {50, -20, 80, 50},         {100, -20, 80, 80},      {-30, -20, 80, -20},   {370, -20, 80, 10},
        {-370, -20, 80, -10},      {-360, -400, 400, -360}, {360, -400, 400, 360}, {725, -1000, 1000, 365},
        {-725, -1000, 1000, -365}, {-730, -20, 80, -20},
    };
    for (const ClampCase& c : cases)
        EXPECT_FLOAT_EQ(CameraOrbit::ClampAngle(c.angle, c.min, c.max), c.want)
            << c.angle << " within " << c.min << ".." << c.max;
}

// A camera 10 behind a target at (1, 2, 3), looking along +z; the camera's node comes first, so its
// Update would run before the target's.
class CameraOrbitTest : public SceneFixture {
   protected:
    // The fields are pasted straight after the component's type and the nodes straight after the
    // target, so either text has to begin with a comma when it isn't empty.
    void BootWith(const std::string& orbitFields, const std::string& extraNodes = "") {
        AddScene("Garage", R"({"nodes": [
            {"name": "Camera", "position": [1, 2, -7], "components": [{"type": "CameraOrbit")" +
                               orbitFields +
                               R"(}]},
            {"name": "Target", "position": [1, 2, 3], "components": [{"type": "SimpleControl"}]})" +
                               extraNodes + "]}");
        Boot("Garage");
    }
    CameraOrbit& Orbit() { return *At("Camera").GetComponent<CameraOrbit>(); }
    engine::Vec3 CameraPos() { return At("Camera").WorldPosition(); }
    void Axis(const char* name, float value) { eng->input.SetAxis(name, value); }
};

TEST_F(CameraOrbitTest, ANewOrbitHasItsDefaults) {
    BootWith("");
    // Added in code without any scene fields, so it shows the values the class itself starts with.
    CameraOrbit& o = eng->CreateNode("Fresh").AddComponent<CameraOrbit>();
    EXPECT_FLOAT_EQ(o.distance, 5);
    EXPECT_FLOAT_EQ(o.xSpeed, 120);
    EXPECT_FLOAT_EQ(o.ySpeed, 120);
    EXPECT_FLOAT_EQ(o.yMinLimit, -20);
    EXPECT_FLOAT_EQ(o.yMaxLimit, 80);
    EXPECT_FLOAT_EQ(o.distanceMin, 0.5f);
    EXPECT_FLOAT_EQ(o.distanceMax, 15);
    EXPECT_FALSE(o.target);
}

TEST_F(CameraOrbitTest, StartsFromTheCamerasOrientationAndFreezesItsBodysRotation) {
    AddScene("Garage", R"({"nodes": [
        {"name": "Camera", "rotation": [30, 45, 0], "components": [{"type": "Rigidbody"}, {"type": "CameraOrbit"}]},
        {"name": "Plain", "rotation": [-10, -120, 0], "components": [{"type": "CameraOrbit"}]}]})");
    Boot("Garage");
    eng->Frame();
    CameraOrbit& o = Orbit();
    // The orbit's x is the turn about the vertical axis and its y is the tilt, the other way round
    // from the order of the Euler angles in the scene.
    EXPECT_NEAR(o.x, 45, kEps);
    EXPECT_NEAR(o.y, 30, kEps);
    ASSERT_TRUE(o.rigidbody);
    EXPECT_EQ(o.rigidbody.Get(), At("Camera").GetComponent<engine::Rigidbody>());
    EXPECT_TRUE(o.rigidbody->freezeRotation);
    CameraOrbit& plain = *At("Plain").GetComponent<CameraOrbit>();
    EXPECT_NEAR(plain.x, -120, kEps);
    // The tilt has to be read as a signed angle: taken as 350 it would be limited to 80, and the
    // camera would jump to look down.
    EXPECT_NEAR(plain.y, -10, kEps) << "a camera tilted up keeps its tilt, inside the limits";
    EXPECT_FALSE(plain.rigidbody);
}

TEST_F(CameraOrbitTest, WithoutATargetTheCameraStaysPut) {
    BootWith("");
    Axis("Mouse X", 1);
    Axis("Mouse Y", 1);
    Axis("Mouse ScrollWheel", 1);
    eng->Frames(5);
    ExpectNear(CameraPos(), {1, 2, -7});
    // Zoom and turn stay untouched as well, so input given while there is no target isn't saved up
    // for later.
    EXPECT_FLOAT_EQ(Orbit().distance, 5);
    EXPECT_FLOAT_EQ(Orbit().x, 0);
}

TEST_F(CameraOrbitTest, TurnsTiltsAndPlacesTheCameraBehindTheTarget) {
    BootWith(R"(, "target": "Target", "distance": 4)");
    Axis("Mouse X", 0.5f);
    Axis("Mouse Y", -1);
    eng->Frame();
    CameraOrbit& o = Orbit();
    // Turn grows with the distance: 0.5 × 120 × 4 × 0.02; tilt goes against "Mouse Y".
    EXPECT_NEAR(o.x, 4.8f, kEps);
    // Tilt doesn't grow with the distance: 1 × 120 × 0.02 = 2.4.
    EXPECT_NEAR(o.y, 2.4f, kEps);
    engine::Quat rotation = engine::Quat::FromEuler({2.4f, 4.8f, 0});
    ExpectNear(CameraPos(), engine::Vec3{1, 2, 3} + rotation.Rotate({0, 0, -4}));
    ExpectNear(At("Camera").Forward(), rotation.Rotate({0, 0, 1}));
    EXPECT_NEAR(engine::Distance(CameraPos(), {1, 2, 3}), 4, kEps);
}

TEST_F(CameraOrbitTest, FollowsATargetThatMovedInTheSameFrame) {
    BootWith(R"(, "target": "Target")");
    eng->input.QueueKey("W", true);
    eng->Frames(3);
    engine::Vec3 target = At("Target").WorldPosition();
    EXPECT_NEAR(target.z, 6, kEps) << "the target drove three frames";
    // The target drives 1 a frame, from 3 to 6, so the camera belongs at z 1. Placed before the
    // target's move, it would trail at 0.
    ExpectNear(CameraPos(), target + engine::Vec3{0, 0, -5});
}

struct TiltCase {
    float mouseY;
    float want;
};

TEST_F(CameraOrbitTest, TiltStaysWithinItsLimits) {
    BootWith(R"(, "target": "Target")");
    // Each case goes on from the tilt the last one left, so their order matters. A frame adds
    // -(Mouse Y) × 2.4: the first two run into the limits, then -5 adds 12 four times, from -20 to
    // 28, and 3 takes off 7.2 four times, down to -0.8.
    const TiltCase cases[] = {{-100, 80}, {100, -20}, {-5, 28}, {3, -0.8f}};
    for (const TiltCase& c : cases) {
        Axis("Mouse Y", c.mouseY);
        eng->Frames(4);
        EXPECT_NEAR(Orbit().y, c.want, kEps) << "Mouse Y " << c.mouseY;
    }
}

TEST_F(CameraOrbitTest, ZoomStopsAtItsLimits) {
    BootWith(R"(, "target": "Target")");
    // One unit of the wheel moves the camera by 5, so it goes 5, 10, 15 and stops there. The other
    // way it goes 10, 5 and then 0.5, where 0 would have been.
    Axis("Mouse ScrollWheel", -1);
    eng->Frames(5);
    EXPECT_FLOAT_EQ(Orbit().distance, 15);
    EXPECT_NEAR(engine::Distance(CameraPos(), {1, 2, 3}), 15, kEps);
    Axis("Mouse ScrollWheel", 1);
    eng->Frames(5);
    EXPECT_FLOAT_EQ(Orbit().distance, 0.5f);
    Axis("Mouse ScrollWheel", 0.1f);
    eng->Frames(2);
    EXPECT_FLOAT_EQ(Orbit().distance, 0.5f);
}

TEST_F(CameraOrbitTest, AWallPullsTheCameraInFrontOfItUntilTheZoomMoves) {
    // A wall 3 behind the target, 0.2 thick: its near face is 2.9 from the target.
    BootWith(
        R"(, "target": "Target", "distance": 10)",
        R"(, {"name": "Wall", "position": [1, 2, 0], "components": [{"type": "BoxCollider", "size": [6, 6, 0.2]}]})");
    eng->Frame();
    // The orbit's distance itself is shortened, not just the camera's place for this frame; this
    // is why it stays short later on.
    EXPECT_NEAR(Orbit().distance, 2.9f, kEps);
    ExpectNear(CameraPos(), {1, 2, 0.1f});

    At("Wall").SetActive(false);
    eng->Frames(3);
    EXPECT_NEAR(Orbit().distance, 2.9f, kEps) << "the shorter distance stays after the wall is gone";
    // Backing off by 0.2 × 5 = 1 starts from the shortened 2.9, not from the 10 set in the scene.
    Axis("Mouse ScrollWheel", -0.2f);
    eng->Frame();
    EXPECT_NEAR(Orbit().distance, 3.9f, kEps);
    ExpectNear(CameraPos(), {1, 2, -0.9f});
}

TEST_F(CameraOrbitTest, ATriggerDoesNotBlockTheView) {
    // The same box in the same place as the wall, so being a trigger is the only difference.
    BootWith(
        R"(, "target": "Target", "distance": 10)",
        R"(, {"name": "Zone", "position": [1, 2, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 6, 0.2]}]})");
    eng->Frames(2);
    EXPECT_FLOAT_EQ(Orbit().distance, 10);
}

// Fingers through the engine's input, as the runner's `touch` lines and the window's fingers give
// them, in reference pixels.
class CameraOrbitTouchTest : public CameraOrbitTest {
   protected:
    void Boot() {
        // A button over the top-left quarter of the screen, for a finger that belongs to the UI.
        BootWith(R"(, "target": "Target", "distance": 4)", R"(,
            {"name": "UI", "components": [{"type": "Canvas"}], "children": [
              {"name": "Btn", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [0, 0, 640, 360]},
                                              {"type": "Image"}, {"type": "Button"}]}]})");
    }
    // The id tells fingers apart and must stay the same from coming down to lifting; tests with
    // one finger can leave it out.
    void Finger(engine::TouchPhase phase, float x, float y, int id = 0) { eng->input.QueueTouch(phase, x, y, id); }
};

TEST_F(CameraOrbitTouchTest, AFingerDraggedOverTheSceneTurnsAndTiltsAsTheMouseDraggedAsFar) {
    Boot();
    using P = engine::TouchPhase;
    Finger(P::Began, 800, 500);
    eng->Frame();
    EXPECT_FLOAT_EQ(Orbit().x, 0) << "a finger coming down turns nothing";
    // 20 px right and 10 up: "Mouse X" 2 and "Mouse Y" 1, as the window's mouse dragged so far.
    Finger(P::Moved, 820, 490);
    eng->Frame();
    EXPECT_NEAR(Orbit().x, 2 * 120 * 4 * 0.02f, kEps);
    EXPECT_NEAR(Orbit().y, -1 * 120 * 0.02f, kEps);
    eng->Frame();
    EXPECT_NEAR(Orbit().x, 19.2f, kEps) << "a finger held still turns nothing";
    // The last move comes with the lift; then the finger is gone.
    Finger(P::Ended, 810, 490);
    // Lifting 10 px back to the left takes off 9.6 and leaves a turn of 9.6. The extra frames show
    // that a finger that is gone adds nothing more.
    eng->Frames(3);
    EXPECT_NEAR(Orbit().x, 19.2f - 1 * 120 * 4 * 0.02f, kEps);
    EXPECT_NEAR(Orbit().y, -2.4f, kEps);
    engine::Quat rotation = engine::Quat::FromEuler({Orbit().y, Orbit().x, 0});
    ExpectNear(CameraPos(), engine::Vec3{1, 2, 3} + rotation.Rotate({0, 0, -4}));
}

TEST_F(CameraOrbitTouchTest, TwoFingersPinchTheZoomAndTurnNothing) {
    Boot();
    using P = engine::TouchPhase;
    Finger(P::Began, 700, 500, 3);
    eng->Frame();
    Finger(P::Began, 900, 500, 7);
    eng->Frame();
    // Spread from 200 to 240 px while the pair drifts right: the wheel's 0.4, 2 nearer.
    Finger(P::Moved, 690, 500, 3);
    Finger(P::Moved, 930, 500, 7);
    // From 4, the distance drops by 0.4 × 5 = 2. The middle of the pair moved by 10 px, which for
    // a single finger would have been a turn.
    eng->Frame();
    EXPECT_NEAR(Orbit().distance, 2, kEps);
    EXPECT_FLOAT_EQ(Orbit().x, 0);
    // Pinched together to 10 px: out by the wheel's 2.3; then spread wide: in to the limit of 0.5.
    Finger(P::Moved, 790, 500, 3);
    Finger(P::Moved, 800, 500, 7);
    eng->Frame();
    // This comes to 13.5, still under the limit of 15, so the exact amount can be checked.
    EXPECT_NEAR(Orbit().distance, 2 + 2.3f * 5, kEps);
    Finger(P::Moved, 500, 500, 3);
    Finger(P::Moved, 1000, 500, 7);
    eng->Frame();
    EXPECT_FLOAT_EQ(Orbit().distance, 0.5f);
    // One lifted: the other drags again from where it is.
    Finger(P::Ended, 1000, 500, 7);
    // Frames between the lift and the next move let the remaining finger start afresh, so the
    // earlier pinch doesn't show up as a turn.
    eng->Frames(2);
    Finger(P::Moved, 510, 500, 3);
    eng->Frame();
    // At the shortest distance the same 10 px turn far less: 1.2 degrees, against 9.6 at a
    // distance of 4.
    EXPECT_NEAR(Orbit().x, 1 * 120 * 0.5f * 0.02f, kEps);
    EXPECT_FLOAT_EQ(Orbit().distance, 0.5f);
}

TEST_F(CameraOrbitTouchTest, AFingerThatCameDownOnAButtonIsTheButtons) {
    Boot();
    using P = engine::TouchPhase;
    Finger(P::Began, 300, 200);
    eng->Frame();
    // Where the finger came down decides whose it is, not where it is now: this move leaves the
    // button, and the next one runs wholly over the scene, yet neither turns the camera.
    Finger(P::Moved, 900, 600);
    eng->Frame();
    Finger(P::Moved, 1000, 500);
    eng->Frame();
    EXPECT_FLOAT_EQ(Orbit().x, 0);
    EXPECT_FLOAT_EQ(Orbit().y, 0);
    // Lifted, and a new finger on the scene turns it.
    Finger(P::Ended, 1000, 500);
    eng->Frames(2);
    // A new touch is judged anew, so this one, begun off the button, turns the camera by 9.6 for
    // its 10 px.
    Finger(P::Began, 1000, 500, 1);
    eng->Frame();
    Finger(P::Moved, 1010, 500, 1);
    eng->Frame();
    EXPECT_NEAR(Orbit().x, 1 * 120 * 4 * 0.02f, kEps);
}

}  // namespace
