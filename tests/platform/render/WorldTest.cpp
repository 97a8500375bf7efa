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

// The sun casts shadows: the ground beside the box, on the far side from the sun, is darker than the
// same ground in the open; the active Environment sets the sun.
TEST_F(WorldTest, TheSunsShadowDarkensTheGroundBesideABox) {
    Boot();
    window::Pixels p = Draw();
    EXPECT_EQ(renderer->FrameErrors(), "");
    Rgb shadowed = Ground(p, {2.2f, 0, 10}), open = Ground(p, {2.2f, 0, 6}), sunSide = Ground(p, {-2.5f, 0, 10});
    EXPECT_LT(Light(shadowed), Light(open) * 3 / 4) << "shadow " << shadowed << ", open ground " << open;
    EXPECT_LT(Light(shadowed), Light(sunSide) * 3 / 4) << "shadow " << shadowed << ", sun side " << sunSide;
    EXPECT_NEAR(Light(open), Light(sunSide), 30) << "open ground is lit alike on both sides";
}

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

    // With nothing left to cast, the map is drawn again empty, and then with the light turned.
    eng->Find("Box")->SetActive(false);
    window::Pixels gone = Draw();
    EXPECT_NEAR(Light(Ground(gone, {-5.8f, 0, 10})), Light(open), 30) << "no box, no shadow";
    eng->Find("Theatre")->GetComponent<engine::Environment>()->sunDirection = {0, -1, 1};
    Draw();
    EXPECT_EQ(ShadowPasses(), 1u) << "the sun turned";
    EXPECT_EQ(renderer->FrameErrors(), "") << "a map with no caster in it";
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

// Only what may lie in the camera's frustum is drawn; a caster out of view still darkens the ground in
// view with its shadow, and one whose shadow falls out of view too does not draw the map again when
// it moves.
TEST_F(WorldTest, WhatTheCameraCannotSeeIsLeftOutButItsShadowStillFalls) {
    library = engine::SceneLibrary();
    // The camera sees about 14 m either side of the ground point 10 m ahead; the sun shines low
    // towards +x, so the pillar's shadow is twice as long as the pillar is high.
    BootScene(
        R"({"nodes": [
        {"name": "Eye", "position": [0, 10, 0], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Theatre", "components": [{"type": "Environment", "sunDirection": [2, -1, 0], "fogDensity": 0}]},
        {"name": "Ground", "position": [0, 0, 10], "scale": [80, 1, 80], "components": [{"type": "MeshRenderer", "mesh": "quad", "material": "White"}]},
        {"name": "Pillar", "position": [-24, 3, 10], "scale": [2, 6, 2], "components": [{"type": "MeshRenderer", "material": "White"}]},
        {"name": "Far", "position": [30, 1, 10], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "material": "White"}]}
    ]})",
        1280, 720, R"({"materials": {"White": {"color": [0.9, 0.9, 0.9]}}})");
    window::Pixels p = Draw();
    EXPECT_EQ(renderer->FrameErrors(), "");
    EXPECT_EQ(renderer->LastCounts().meshes, 1u) << "the ground alone is in view";
    Rgb shadow = Ground(p, {-13, 0, 10}), open = Ground(p, {-13, 0, 14});
    EXPECT_LT(Light(shadow), Light(open) * 3 / 4) << "the pillar's shadow, 11 m right of it: " << shadow << " " << open;

    eng->Find("Far")->SetLocalPosition({31, 1, 10});
    Draw();
    EXPECT_EQ(ShadowPasses(), 0u) << "the far box's shadow falls out of view, away from the camera";
    eng->Find("Pillar")->SetLocalPosition({-24, 3, 11});
    Draw();
    EXPECT_EQ(ShadowPasses(), 1u) << "the pillar's shadow is in view";
}

// A closed mesh shows its outer faces, also when scaled inside out; a texture's see-through texels
// leave holes even in a material drawn opaque.
TEST_F(WorldTest, MirroredMeshesShowAndSeeThroughTexelsAreLeftOut) {
    struct Case {
        const char* what;
        const char* scale;
        const char* material;
        bool shows;
    };
    const Case cases[] = {
        {"a box", "[2, 2, 2]", "Red", true},
        {"a box mirrored in x", "[-2, 2, 2]", "Red", true},
        {"a box mirrored in x and y", "[-2, -2, 2]", "Red", true},
        {"a box of a see-through texture", "[2, 2, 2]", "Glass", false},
    };
    for (const Case& c : cases) {
        library = engine::SceneLibrary();
        BootScene(std::string(R"({"nodes": [
            {"name": "Eye", "components": [{"type": "Camera"}]},
            {"name": "Box", "position": [0, 0, 10], "rotation": [20, 30, 0], "scale": )") +
                      c.scale + R"(, "components": [{"type": "MeshRenderer", "mesh": "bevelbox", "material": ")" +
                      c.material + R"("}]}]})",
                  1280, 720,
                  R"({"textures": {"Clear": {"noise": {"colors": [[1, 0, 0, 0], [1, 0, 0, 0]], "scale": 4, "seed": 1}}},
                      "materials": {"Red": {"color": [1, 0, 0]}, "Glass": {"texture": "Clear"}}})");
        window::Pixels p = Draw();
        EXPECT_EQ(renderer->FrameErrors(), "") << c.what;
        Rgb middle = At(p, 640, 360);
        EXPECT_EQ(middle.r > 90 && middle.r > 2 * middle.g, c.shows) << c.what << ": " << middle;
        TearDown();
    }
}

}  // namespace
