/*
 * Boots one scene with four nodes that carry the same component but differ in their particle
 * system: one finite, one looping, one never started and one missing. Running frames then shows
 * which nodes are removed and when. All four share one engine, so the frame counts in the test add
 * up.
 */
#include "missions/AutoDestroyParticleSystem.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"

namespace {

class AutoDestroyParticleSystemTest : public SceneFixture {
   protected:
    AutoDestroyParticleSystemTest() {
        AddScene("Field", R"({"nodes": [
            {"name": "Blast", "components": [{"type": "ParticleSystem", "duration": 1},
                {"type": "AutoDestroyParticleSystem"}]},
            {"name": "Smoke", "components": [{"type": "ParticleSystem", "loop": true},
                {"type": "AutoDestroyParticleSystem"}]},
            {"name": "Idle", "components": [{"type": "ParticleSystem", "playOnAwake": false},
                {"type": "AutoDestroyParticleSystem"}]},
            {"name": "Bare", "components": [{"type": "AutoDestroyParticleSystem"}]}]})");
        Boot("Field");
    }
    bool Exists(const char* name) { return eng->Find(name) != nullptr; }
};

TEST_F(AutoDestroyParticleSystemTest, RemovesItsNodeOnceTheEffectHasPlayedOut) {
    eng->Frame();
    EXPECT_FALSE(Exists("Idle")) << "an effect that is not playing is not alive";
    EXPECT_TRUE(Exists("Blast"));
    // With the frame above this makes 59, just short of the 1 s effect at 60 fps. Two more bring
    // it to 61, by when the node must be gone.
    eng->Frames(58);
    EXPECT_TRUE(Exists("Blast"));
    eng->Frames(2);
    EXPECT_FALSE(Exists("Blast"));
    // Ten more seconds give a wrongly removed looping or effect-free node ample time to disappear.
    eng->Frames(600);
    EXPECT_TRUE(Exists("Smoke")) << "a looping effect never ends";
    EXPECT_TRUE(Exists("Bare")) << "no effect, nothing to wait for";
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
