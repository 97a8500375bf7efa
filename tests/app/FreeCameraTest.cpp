/*
 * Boots small scenes written as JSON, toggles the free camera on them and checks the status line
 * Toggle returns, which components are enabled and where the camera node ends up. The first Toggle
 * starts a flight by disabling the component that drives the camera and putting a CameraController
 * on the same node; the second ends it. A scene load ends a flight too, and the last test covers
 * how the node to fly is picked.
 */
#include "app/FreeCamera.h"

#include <gtest/gtest.h>

#include "missions/CameraController.h"
#include "missions/CameraOrbit.h"
#include "platform/kits/TankKit.h"
#include "tests/missions/helpers/SceneFixture.h"

namespace {

constexpr float kEps = 1e-3f;

// A tank's chase camera on a rig above the camera node, as the mission has it.
constexpr const char* kMission = R"({"nodes": [
    {"name": "Tank", "position": [0, 0, 20]},
    {"name": "GameCamera", "components": [{"type": "TankKit::MainCamera", "target": "Tank", "distance": 8}],
     "children": [{"name": "Rig", "children": [{"name": "Main Camera", "position": [0, 3, 0]}]}]}]})";

class FreeCameraTest : public SceneFixture {};

TEST_F(FreeCameraTest, FliesTheChaseCameraAndGivesItBackWhereItWas) {
    AddScene("Mission", kMission);
    Boot("Mission");
    eng->Frame();
    engine::Node& rig = At("GameCamera");
    // Copied after one frame, so the chase camera has already placed the rig. The flight is
    // measured from this point, and the rig must return to it.
    engine::Vec3 chased = rig.WorldPosition();
    app::FreeCamera free;
    std::string line = free.Toggle(*eng);
    EXPECT_EQ(line, "window: free camera on \"GameCamera\" (F8 gives the view back)");
    ASSERT_TRUE(free.Flying());
    EXPECT_FALSE(rig.GetComponent<TankKit::MainCamera>()->IsEnabled());
    CameraController* flyer = rig.GetComponent<CameraController>();
    ASSERT_NE(flyer, nullptr);
    EXPECT_FLOAT_EQ(flyer->speed, app::FreeCamera::kSpeed);

    // Held for 60 frames, one second of flight, so the rig should end up kSpeed units away.
    eng->input.SetAxis("Vertical", 1);
    eng->Frames(60);
    EXPECT_NEAR(engine::Distance(rig.WorldPosition(), chased), app::FreeCamera::kSpeed, 0.05f)
        << "a second of flight, and the chase camera no longer pulls it back";

    EXPECT_EQ(free.Toggle(*eng), "window: the camera is back (F8 flies it again)");
    EXPECT_FALSE(free.Flying());
    EXPECT_FALSE(flyer->IsEnabled());
    EXPECT_TRUE(rig.GetComponent<TankKit::MainCamera>()->IsEnabled());
    eng->Frame();
    EXPECT_NEAR(engine::Distance(rig.WorldPosition(), chased), 0, kEps) << "the chase camera has it again";
}

TEST_F(FreeCameraTest, TheGaragesOrbitStopsForTheFlightAndASceneLoadEndsIt) {
    AddScene("Garage", R"({"nodes": [
        {"name": "Stage", "position": [0, 1, 0]},
        {"name": "Main Camera", "components": [{"type": "CameraOrbit", "target": "Stage"}]}]})");
    AddScene("Mission", kMission);
    Boot("Garage");
    eng->Frame();
    app::FreeCamera free;
    free.Toggle(*eng);
    engine::Node& camera = At("Main Camera");
    EXPECT_FALSE(camera.GetComponent<CameraOrbit>()->IsEnabled());
    // The load completes in the next frame, so Flying is read only after it. The camera reference
    // above belongs to the Garage scene and must not be used past that frame.
    eng->scenes.LoadScene("Mission");
    eng->Frame();
    EXPECT_FALSE(free.Flying()) << "the flown camera went with its scene";
    free.Toggle(*eng);
    EXPECT_TRUE(free.Flying()) << "F8 flies the new scene's camera";
    EXPECT_FALSE(At("GameCamera").GetComponent<TankKit::MainCamera>()->IsEnabled());
}

TEST_F(FreeCameraTest, ASceneWithoutACameraSaysSo) {
    AddScene("Menu", R"({"nodes": [{"name": "Canvas"}]})");
    Boot("Menu");
    app::FreeCamera free;
    EXPECT_EQ(free.Toggle(*eng), "window: no camera to fly");
    EXPECT_FALSE(free.Flying());
}

TEST_F(FreeCameraTest, TheMainCameraComesFirst) {
    AddScene("Mission", R"({"nodes": [
        {"name": "Chase", "components": [{"type": "TankKit::MainCamera"}]},
        {"name": "Eye", "components": [{"type": "Camera"}]}]})");
    Boot("Mission");
    EXPECT_EQ(app::FreeCamera::MainCameraNode(*eng), &At("Eye"));
    // With Eye inactive the choice falls to Chase, which has no Camera component of its own.
    At("Eye").SetActive(false);
    EXPECT_EQ(app::FreeCamera::MainCameraNode(*eng), &At("Chase"));
}

}  // namespace
