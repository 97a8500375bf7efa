/*
 * Checks particle sprites, hit flashes and camera shake, partly in the sprite list that Collect
 * builds and partly in the pixels of a 1280×720 window. Each test first boots a scene through
 * BootView, which puts its own nodes in front of a grey wall, and then reads the engine and
 * renderer the fixture holds. Time passes only through Frame and Frames, 60 to the second, so two
 * draws with no frame between them show the same moment. Effects are judged against the wall or
 * against an earlier draw rather than by exact colours.
 */
#include "platform/render/Particles.h"

#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "tests/app/window/WindowFixture.h"

namespace {

using windowtest::Rgb;

// An unweighted sum, 0 for black to 765 for white, so a glow that adds mostly red still counts in
// full.
int Brightness(Rgb c) { return c.r + c.g + c.b; }

class ParticleRendererTest : public windowtest::WindowFixture {
   protected:
    // A camera at the origin looking along +z at a grey wall 20 m away, and what the test adds.
    void BootView(const std::string& more) {
        // The nodes array is left open after the wall and closed behind the added text, so that
        // text must begin with a comma.
        BootScene(R"({"nodes": [
            {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
            {"name": "Wall", "position": [0, 0, 20], "scale": [60, 60, 1],
             "components": [{"type": "MeshRenderer", "material": "Grey"}]})" +
                      more + "]}",
                  1280, 720, R"({"materials": {"Grey": {"color": [0.5, 0.5, 0.5]}, "Red": {"color": [1, 0, 0]}}})");
    }
};

// The glow stands before the smoke in the scene, so the order checked here comes from Collect and
// not from the order of the nodes.
TEST_F(ParticleRendererTest, MarksComeFirstThenCoveringParticlesThenGlowingOnesPremultiplied) {
    BootView(R"(,
        {"name": "Glow", "components": [{"type": "ParticleSystem", "burst": 3, "speed": 0, "additive": true,
            "color": [1, 0.5, 0, 0.5], "endColor": [1, 0.5, 0, 0.5], "scorch": 4}]},
        {"name": "Smoke", "components": [{"type": "ParticleSystem", "burst": 2, "speed": 0,
            "color": [0.2, 0.2, 0.2, 0.5], "endColor": [0.2, 0.2, 0.2, 0.5]}]})");
    std::vector<render::ParticleRenderer::Sprite> sprites;
    render::ParticleRenderer::Collect(*eng, sprites);
    // One scorch, two smoke and three glow sprites.
    ASSERT_EQ(sprites.size(), 6u);
    EXPECT_EQ(sprites[0].flat, 1) << "the scorch lies on the ground";
    EXPECT_EQ(sprites[0].size, 4);
    // Premultiplied means colour times alpha: 0.2 × 0.5 = 0.1, with the alpha kept to hide that
    // share of the background.
    for (size_t i : {1, 2}) {
        EXPECT_EQ(sprites[i].flat, 0);
        EXPECT_FLOAT_EQ(sprites[i].color[0], 0.1f) << "smoke, premultiplied";
        EXPECT_FLOAT_EQ(sprites[i].color[3], 0.5f) << "covers what lies behind";
    }
    // The glow's colour is scaled too, 1 × 0.5 = 0.5, but its alpha goes out as 0, so nothing
    // behind it is dimmed.
    for (size_t i : {3, 4, 5}) {
        EXPECT_FLOAT_EQ(sprites[i].color[0], 0.5f) << "glow, premultiplied";
        EXPECT_EQ(sprites[i].color[3], 0) << "adds light";
    }
    eng->Frames(120);
    // The same vector is passed again: Collect replaces what it held, or the count would include
    // the first six.
    render::ParticleRenderer::Collect(*eng, sprites);
    ASSERT_EQ(sprites.size(), 1u) << "the particles are gone, the scorch stays";
}

TEST_F(ParticleRendererTest, ABurstDrawsInOneCallAndLightsOrCoversWhatIsBehind) {
    BootView(R"(,
        {"name": "Glow", "position": [-3, 0, 10], "components": [{"type": "ParticleSystem", "burst": 2,
            "speed": 0, "size": 2, "endSize": 2, "additive": true, "color": [0.6, 0.3, 0.05, 1], "endColor": [0.6, 0.3, 0.05, 1]}]},
        {"name": "Smoke", "position": [3, 0, 10], "components": [{"type": "ParticleSystem", "burst": 40,
            "speed": 0, "size": 2, "endSize": 2, "color": [0, 0, 0, 0.9], "endColor": [0, 0, 0, 0.9]}]})");
    Draw();  // the shadow map, drawn once: the frames counted below both keep it
    window::Pixels lit = Draw();
    EXPECT_EQ(renderer->FrameErrors(), "");
    size_t calls = renderer->LastCounts().drawCalls;
    // The two bursts stand at x = -3 and 3, so the samples mirror each other about column 640; the
    // wall is read between them, higher up.
    Rgb glow = At(lit, 640 - 166, 360), smoke = At(lit, 640 + 166, 360), wall = At(lit, 640, 200);
    EXPECT_GT(Brightness(glow), Brightness(wall) + 120) << glow << " over the wall's " << wall;
    EXPECT_LT(Brightness(smoke), Brightness(wall) / 3) << smoke << " over the wall's " << wall;
    EXPECT_GT(glow.r, glow.b + 60) << "in its colour";
    eng->Frames(120);
    window::Pixels after = Draw();
    // Only the 2 glowing and 40 smoke particles have gone, so a drop of exactly one call shows
    // both kinds shared it.
    EXPECT_EQ(renderer->LastCounts().drawCalls, calls - 1) << "all 42 were one draw";
    EXPECT_LE(std::abs(Brightness(At(after, 640 - 166, 360)) - Brightness(wall)), 6) << "gone with their life";
}

TEST_F(ParticleRendererTest, AFlashWhitensTheUnitAndItsPartsForItsDuration) {
    BootView(R"(,
        {"name": "Unit", "position": [0, 0, 10], "components": [{"type": "HitFlash", "duration": 0.2,
            "color": [1, 1, 1]}],
         "children": [{"name": "Hull", "scale": [3, 3, 3], "components": [{"type": "MeshRenderer", "material": "Red"}]}]})");
    // White raises green along with red, so a whitened hull fails the second condition however
    // bright its red is.
    auto red = [](Rgb c) { return c.r > 90 && c.r > 2 * c.g; };
    EXPECT_TRUE(red(At(Draw(), 640, 360)));
    // The flash sits on the parent while the mesh is on its child, so the whitening has to reach
    // down the tree.
    eng->Find("Unit")->GetComponent<engine::HitFlash>()->Flash();
    Rgb flashed = At(Draw(), 640, 360);
    EXPECT_FALSE(red(flashed)) << flashed;
    EXPECT_GT(flashed.g, 90) << flashed;
    // 12 frames at 60 a second are the flash's whole 0.2 s.
    eng->Frames(12);
    EXPECT_TRUE(red(At(Draw(), 640, 360))) << "over after 0.2 s";
}

TEST_F(ParticleRendererTest, AShakenCameraDrawsFromItsShakenPlaceAndThenFromItsOwn) {
    BootView(R"(,
        {"name": "Post", "position": [0, 0, 10], "scale": [0.4, 6, 0.4], "components": [{"type": "MeshRenderer", "material": "Red"}]})");
    eng->Find("Eye")->AddComponent<engine::CameraShake>().amplitude = 1;
    // The left edge of the thin red post along the middle row, or -1 when no pixel there is red; a
    // sideways move of the view shifts it.
    auto redColumns = [&](const window::Pixels& p) {
        int first = -1;
        for (int x = 0; x < 1280; ++x)
            if (Rgb c = At(p, x, 360); c.r > 90 && c.r > 2 * c.g) {
                first = x;
                break;
            }
        return first;
    };
    int still = redColumns(Draw());
    eng->Find("Eye")->GetComponent<engine::CameraShake>()->Shake();
    eng->Frame();
    int shaken = redColumns(Draw());
    EXPECT_GT(std::abs(shaken - still), 5) << still << " then " << shaken;
    EXPECT_EQ(eng->Find("Eye")->WorldPosition(), (engine::Vec3{})) << "the camera's node never moved";
    eng->Frames(30);
    // Half a second on, the edge must be back at the very same column, so no offset may linger
    // once the shake ends.
    EXPECT_EQ(redColumns(Draw()), still);
}

}  // namespace
