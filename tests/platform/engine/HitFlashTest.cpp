/*
 * Drives hit flashes, and the camera shake they can start, through a booted engine one frame at a
 * time. The fixture boots a single scene: a camera that can shake, a Tank whose flash names that
 * camera, and a Unit whose flash names none. Tests trigger a flash, step the engine and read the
 * strength or the shake offset back from the components.
 */
#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class HitFlashTest : public enginetest::EngineFixture {
   protected:
    void SetUp() override {
        AddScene("Main", R"({"nodes": [
            {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraShake", "duration": 0.5}]},
            {"name": "Tank", "components": [{"type": "HitFlash", "duration": 0.2, "shake": "Camera"}]},
            {"name": "Unit", "components": [{"type": "HitFlash", "duration": 0.2}]}
        ]})");
        Boot();
    }
    engine::HitFlash& Flash(const std::string& node) { return *NodeAt(node).GetComponent<engine::HitFlash>(); }
    engine::CameraShake& Shake() { return *NodeAt("Camera").GetComponent<engine::CameraShake>(); }
};

TEST_F(HitFlashTest, AFlashIsWholeWhenHitAndGoneAfterItsDurationOfGameTime) {
    EXPECT_EQ(Flash("Unit").Strength(), 0) << "never hit";
    eng->Frames(10);
    Flash("Unit").Flash();
    EXPECT_EQ(Flash("Unit").Strength(), 1);
    // A frame is 1/60 s of game time, so 6 frames are 0.1 s, half of the 0.2 s duration.
    eng->Frames(6);
    EXPECT_NEAR(Flash("Unit").Strength(), 0.5, 1e-4);
    eng->clock.SetTimeScale(0);
    eng->Frames(60);
    EXPECT_NEAR(Flash("Unit").Strength(), 0.5, 1e-4) << "a paused game holds it";
    eng->clock.SetTimeScale(1);
    // Six frames ran before the pause, so these 5 make 11 of the 12 that fill 0.2 s.
    eng->Frames(5);
    EXPECT_GT(Flash("Unit").Strength(), 0);
    eng->Frame();
    EXPECT_EQ(Flash("Unit").Strength(), 0) << "over on the frame its 0.2 s are up";
}

TEST_F(HitFlashTest, OnlyAFlashWithACameraShakesItAndTheShakeDiesAway) {
    Flash("Unit").Flash();
    eng->Frame();
    EXPECT_EQ(Shake().Offset(), (engine::Vec3{})) << "the unit names no camera";
    Flash("Tank").Flash();
    float strongest = 0, late = 0;
    for (int i = 0; i < 30; ++i) {
        eng->Frame();
        engine::Vec3 o = Shake().Offset();
        EXPECT_EQ(o.z, 0) << "only across the view";
        float size = engine::Length(o);
        EXPECT_LE(size, 0.25f * 1.23f) << "never beyond its amplitude on either axis";
        // Peaks over two windows are compared, frames 0 to 4 against 20 to 29, because the offset
        // of a single frame could happen to be small.
        if (i < 5) strongest = std::max(strongest, size);
        if (i >= 20) late = std::max(late, size);
    }
    EXPECT_GT(strongest, 0.05f);
    EXPECT_LT(late, strongest / 4) << "it dies away";
    eng->Frame();
    EXPECT_EQ(Shake().Offset(), (engine::Vec3{})) << "still once its 0.5 s are up";
}

}  // namespace
