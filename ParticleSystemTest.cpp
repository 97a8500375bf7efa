/*
 * Checks at which frame a particle effect stops being alive, at 60 frames to a second of game
 * time. One scene holds a one-shot effect, a looping one and one that waits for Play, all on the
 * same engine clock.
 */
#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class ParticleSystemTest : public enginetest::EngineFixture {
   protected:
    engine::ParticleSystem& Effect(const std::string& node) {
        return *NodeAt(node).GetComponent<engine::ParticleSystem>();
    }
};

TEST_F(ParticleSystemTest, AnEffectIsAliveForItsDurationOfGameTime) {
    AddScene("Main", R"({"nodes": [
        {"name": "Blast", "components": [{"type": "ParticleSystem", "duration": 1}]},
        {"name": "Fire", "components": [{"type": "ParticleSystem", "duration": 1, "loop": true}]},
        {"name": "Spark", "components": [{"type": "ParticleSystem", "duration": 0.5, "playOnAwake": false}]}
    ]})");
    Boot();
    EXPECT_TRUE(Effect("Blast").IsAlive());
    EXPECT_FALSE(Effect("Spark").IsAlive()) << "not played yet";
    eng->Frames(30);
    eng->clock.SetTimeScale(0);
    eng->Frames(120);
    EXPECT_TRUE(Effect("Blast").IsAlive()) << "a paused game holds the effect";
    eng->clock.SetTimeScale(1);
    // With the 30 before the pause, 59 of the 60 frames in 1 s.
    eng->Frames(29);
    EXPECT_TRUE(Effect("Blast").IsAlive());
    eng->Frame();
    EXPECT_FALSE(Effect("Blast").IsAlive()) << "a second of game time has gone";
    EXPECT_TRUE(Effect("Fire").IsAlive()) << "a looping effect lives on";
    // No frame runs before the check, so Stop must act at once.
    Effect("Fire").Stop();
    EXPECT_FALSE(Effect("Fire").IsAlive());

    // The 0.5 s count from Play, not from boot: still alive after 29 frames, over at 30.
    Effect("Spark").Play();
    eng->Frames(29);
    EXPECT_TRUE(Effect("Spark").IsAlive());
    eng->Frame();
    EXPECT_FALSE(Effect("Spark").IsAlive());
}

}  // namespace
