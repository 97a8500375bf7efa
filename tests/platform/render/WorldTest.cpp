#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Presentation.h"
#include "tests/app/window/WindowFixture.h"

namespace {

using windowtest::Rgb;

int Light(Rgb c) { return c.r + c.g + c.b; }

// A box on lit ground, the sun from the left: its shadow falls to the right of it.
class WorldTest : public windowtest::WindowFixture {
   protected:
    void Boot() {
        library = engine::SceneLibrary();
        BootScene(
            R"({"nodes": [
            {"name": "Eye", "position": [0, 10, 0], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
            {"name": "Theatre", "components": [{"type": "Environment", "sunDirection": [1, -1, 0], "fogDensity": 0}]},
            {"name": "Ground", "position": [0, 0, 10], "scale": [40, 1, 40], "components": [{"type": "MeshRenderer", "mesh": "quad", "material": "White"}]},
            {"name": "Box", "position": [0, 1, 10], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "mesh": "bevelbox", "material": "White"}]}
        ]})",
            1280, 720, R"({"materials": {"White": {"color": [0.9, 0.9, 0.9]}}})");
    }
    Rgb Ground(const window::Pixels& p, engine::Vec3 world) {
        render::CameraView view = render::CameraView::Of(*engine::Camera::Main(*eng), 1280.0f / 720);
        float x = 0, y = 0;
        EXPECT_TRUE(view.ToViewport(world, x, y));
        return At(p, int(x * 1280), int(y * 720));
    }
    size_t ShadowPasses() const { return renderer->LastCounts().shadowPasses; }
};

// The shadow map is kept while nothing that casts or lights moves, and is drawn again as soon as
// something does; the shadow on the ground follows the box that moved.
TEST_F(WorldTest, TheShadowMapIsDrawnAgainOnlyWhenACasterOrTheLightMoved) {
    Boot();
    window::Pixels first = Draw();
    EXPECT_EQ(ShadowPasses(), 1u) << "the first frame draws the map";
    window::Pixels still = Draw();
    EXPECT_EQ(ShadowPasses(), 0u) << "nothing moved";
    EXPECT_EQ(first.rgba, still.rgba) << "a kept map draws the same picture";

    eng->Find("Box")->SetLocalPosition({-8, 1, 10});
    window::Pixels moved = Draw();
    EXPECT_EQ(ShadowPasses(), 1u) << "the box moved";
    EXPECT_EQ(renderer->FrameErrors(), "");
    Rgb oldShadow = Ground(moved, {2.2f, 0, 10}), newShadow = Ground(moved, {-5.8f, 0, 10}),
        open = Ground(moved, {2.2f, 0, 6});
    EXPECT_NEAR(Light(oldShadow), Light(open), 30) << "where the box stood is lit now: " << oldShadow;
    EXPECT_LT(Light(newShadow), Light(open) * 3 / 4) << "beside the box where it went: " << newShadow;
}

// Each change that moves the shadows redraws the map; a change that casts none (the ground) does not.
TEST_F(WorldTest, WhatRedrawsTheShadowMap) {
    struct Case {
        const char* what;
        std::function<void(engine::Engine&)> change;
        size_t passes;
    };
    const Case cases[] = {
        {"the box turned",
         [](engine::Engine& e) {
             e.Find("Box")->SetLocalRotation(engine::Quat::FromEuler({0, 30, 0}));
         },
         1},
        {"the box grew",
         [](engine::Engine& e) {
             e.Find("Box")->SetLocalScale({3, 3, 3});
         },
         1},
        {"the box hid", [](engine::Engine& e) { e.Find("Box")->SetActive(false); }, 1},
        {"the sun turned",
         [](engine::Engine& e) {
             e.Find("Theatre")->GetComponent<engine::Environment>()->sunDirection = {0, -1, 1};
         },
         1},
        {"the camera moved, and the map's reach with it",
         [](engine::Engine& e) {
             e.Find("Eye")->SetLocalPosition({0, 10, 5});
         },
         1},
        {"the ground moved: it casts nothing",
         [](engine::Engine& e) {
             e.Find("Ground")->SetLocalPosition({0, 0, 11});
         },
         0},
    };
    for (const Case& c : cases) {
        Boot();
        Draw();
        c.change(*eng);
        Draw();
        EXPECT_EQ(ShadowPasses(), c.passes) << c.what;
        TearDown();
    }
}

}  // namespace
