/*
 * Tests particle effects from the component down to the single particle. A ParticleSystem emits
 * while it plays, by burst, by rate over time or by distance travelled, into a pool of fixed size
 * owned by the engine. A particle stores only its birth values, and its state is worked out from
 * the clock when asked for. The tests therefore step the engine, then read the pool through Live
 * or by slot; game time, not the number of frames run, decides what they find.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Presentation.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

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
    // The 30 frames before the pause and these 29 make 59 of the 60 in the 1 s duration, so the
    // effect ends on the next frame.
    eng->Frames(29);
    EXPECT_TRUE(Effect("Blast").IsAlive());
    eng->Frame();
    EXPECT_FALSE(Effect("Blast").IsAlive()) << "a second of game time has gone";
    EXPECT_TRUE(Effect("Fire").IsAlive()) << "a looping effect lives on";
    Effect("Fire").Stop();
    EXPECT_FALSE(Effect("Fire").IsAlive());

    Effect("Spark").Play();
    // Spark's time counts from Play, not from the boot: 0.5 s is 30 frames, of which 29 run here.
    eng->Frames(29);
    EXPECT_TRUE(Effect("Spark").IsAlive());
    eng->Frame();
    EXPECT_FALSE(Effect("Spark").IsAlive());
}

}  // namespace

namespace {

using engine::Particle;
using engine::ParticlePool;

// The particles alive at the engine's time now.
std::vector<Particle::State> Live(const engine::Engine& eng) {
    std::vector<Particle::State> out;
    Particle::State s;
    const auto& all = eng.particles.Particles();
    for (size_t i = 0; i < eng.particles.Used(); ++i)
        if (all[i].At(eng.clock.Time(), s)) out.push_back(s);
    return out;
}

class ParticleEmissionTest : public enginetest::EngineFixture {
   protected:
    engine::ParticleSystem& Effect(const std::string& node) {
        return *NodeAt(node).GetComponent<engine::ParticleSystem>();
    }
};

TEST_F(ParticleEmissionTest, ABurstLeavesTheNodeWhenItPlaysAndOnlyThen) {
    AddScene("Main", R"({"nodes": [
        {"name": "Spark", "position": [3, 1, -2], "components": [{"type": "ParticleSystem", "playOnAwake": false,
            "burst": 12, "lifetime": 0.5, "speed": 0}]}
    ]})");
    Boot();
    eng->Frames(5);
    EXPECT_TRUE(Live(*eng).empty()) << "not played";
    Effect("Spark").Play();
    // Read with no frame in between: Play itself emits the burst. With speed 0 the particles still
    // stand at the node's position.
    std::vector<Particle::State> live = Live(*eng);
    ASSERT_EQ(live.size(), 12u);
    for (const auto& p : live) EXPECT_EQ(p.position, (engine::Vec3{3, 1, -2}));
    // 60 frames are 1 s, longer than the longest life of 1.25 × 0.5 = 0.625 s.
    eng->Frames(60);
    EXPECT_TRUE(Live(*eng).empty()) << "a burst emits once; its particles live at most 1.25 × lifetime";
}

TEST_F(ParticleEmissionTest, ARateEmitsOverGameTimeWhileAliveAndNotWhilePaused) {
    AddScene("Main", R"({"nodes": [
        {"name": "Smoke", "components": [{"type": "ParticleSystem", "duration": 1, "rate": 120, "lifetime": 10}]}
    ]})");
    Boot();
    eng->Frames(30);
    // 120 a second for 0.5 s is 60. The tolerance of 1 leaves room for rounding where a birth
    // falls on a frame's edge. The lifetime of 10 s keeps any from dying during the test.
    EXPECT_NEAR(double(eng->particles.Used()), 60, 1);
    eng->clock.SetTimeScale(0);
    eng->Frames(60);
    EXPECT_NEAR(double(eng->particles.Used()), 60, 1) << "a paused game emits nothing";
    eng->clock.SetTimeScale(1);
    // These 60 frames last 1 s, but the effect has only 0.5 s left of its duration, so the count
    // stops at 120 and not at 180.
    eng->Frames(60);
    EXPECT_NEAR(double(eng->particles.Used()), 120, 1) << "over once its second is up";
    // Two a frame, born half a frame apart rather than heaped at its end.
    const auto& all = eng->particles.Particles();
    EXPECT_NEAR(all[11].born - all[10].born, 1.0 / 120, 1e-6);
}

TEST_F(ParticleEmissionTest, ATrailEmitsByTheMetreAlongThePathItsNodeTook) {
    AddScene("Main", R"({"nodes": [
        {"name": "Shell", "components": [{"type": "ParticleSystem", "loop": true, "ratePerMetre": 2,
            "lifetime": 10, "speed": 0}]}
    ]})");
    Boot();
    eng->Frames(30);
    EXPECT_EQ(eng->particles.Used(), 0u) << "standing still leaves no trail";
    // The node jumps 1 m a frame, and at 2 per metre each jump must yield two particles.
    for (int i = 1; i <= 10; ++i) {
        NodeAt("Shell").SetWorldPosition({float(i), 0, 0});
        eng->Frame();
    }
    std::vector<Particle::State> live = Live(*eng);
    ASSERT_EQ(live.size(), 20u);
    // Ten metres give 20 particles spaced 0.5 m apart, the first at 0.5 and the last at 10. If
    // they were born where the node stands at the end of a frame, they would sit in pairs on whole
    // metres.
    for (size_t i = 0; i < live.size(); ++i) EXPECT_NEAR(live[i].position.x, 0.5f * float(i + 1), 1e-4);
}

TEST_F(ParticleEmissionTest, AFullPoolGivesUpItsOldestAndNeverAllocatesInPlay) {
    AddScene("Main", R"({"nodes": [
        {"name": "Snow", "components": [{"type": "ParticleSystem", "loop": true, "rate": 6000, "lifetime": 5}]}
    ]})");
    Boot();
    // These frames run before the count is taken, so what is allocated by the boot and the first
    // emission stays out of it.
    eng->Frames(2);
    size_t before = testsupport::Allocations();
    // 6000 a second are 100 a frame, so about 12000 are born here. With a life of 5 s none has
    // died after these 2 s, and a full pool has to overwrite living particles.
    eng->Frames(120);
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    EXPECT_EQ(eng->particles.Used(), ParticlePool::kCapacity);
    EXPECT_EQ(eng->particles.Particles().size(), ParticlePool::kCapacity) << "the pool never grows";
    // Starts from the current time and takes the minimum over all slots, which are all in use by
    // now. A slot still holding a particle from the first frames would give a birth about 2 s back
    // and fail the check below.
    double oldest = eng->clock.Time();
    for (const Particle& p : eng->particles.Particles()) oldest = std::min(oldest, p.born);
    EXPECT_GT(oldest, eng->clock.Time() - 1.5) << "the newest births took the oldest slots";
}

TEST_F(ParticleEmissionTest, ASeededRunEmitsTheSameParticlesAndLeavesTheGamesRandomNumbersAlone) {
    AddScene("Loud", R"({"nodes": [
        {"name": "Blast", "components": [{"type": "ParticleSystem", "burst": 30, "rate": 40, "spread": 1,
            "radius": 2, "speed": 5}]}
    ]})");
    AddScene("Quiet", R"({"nodes": [{"name": "Blast"}]})");
    auto run = [&](bool withParticles) {
        Boot(withParticles ? "Loud" : "Quiet");
        eng->Frames(20);
        std::vector<float> xs;
        for (const auto& p : Live(*eng)) xs.push_back(p.position.x);
        // The game's next number is drawn after the frames have run, so any draw made by the
        // emission would have moved the sequence on.
        return std::make_pair(xs, eng->rng.Next());
    };
    auto [first, gameNumber] = run(true);
    auto [second, sameNumber] = run(true);
    EXPECT_EQ(first, second);
    // The burst gives 30 and 20 frames at 40 a second about 13 more, so a count above 30 shows
    // that both sources took part in the comparison.
    EXPECT_GT(first.size(), 30u);
    auto [none, numberWithout] = run(false);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(gameNumber, numberWithout) << "emission draws from a generator of its own";
}

TEST_F(ParticleEmissionTest, AScorchIsLeftBelowTheBlastAndALoadClearsEverything) {
    AddScene("Main", R"({"nodes": [
        {"name": "Blast", "position": [4, 1.5, 7], "components": [{"type": "ParticleSystem", "burst": 5,
            "scorch": 6, "scorchDepth": 2.5}]}
    ]})");
    AddScene("Next", R"({"nodes": []})");
    Boot();
    // The effect plays on awake, so the mark is there right after the boot, in the first slot.
    const engine::GroundMark& mark = eng->particles.Marks()[0];
    // The mark lies scorchDepth below the node: 1.5 - 2.5 = -1.
    EXPECT_EQ(mark.position, (engine::Vec3{4, -1, 7}));
    EXPECT_EQ(mark.size, 6);
    EXPECT_EQ(mark.AlphaAt(eng->clock.Time()), 1);
    EXPECT_GT(mark.AlphaAt(mark.made + ParticlePool::kMarkLife - 1), 0);
    EXPECT_LT(mark.AlphaAt(mark.made + ParticlePool::kMarkLife - 1), 1) << "fading at the end";
    EXPECT_EQ(mark.AlphaAt(mark.made + ParticlePool::kMarkLife), 0);
    eng->scenes.LoadScene("Next");
    eng->Frame();
    EXPECT_EQ(eng->particles.Used(), 0u);
    // The slot itself remains after the load; a cleared mark is one whose alpha is 0.
    EXPECT_EQ(eng->particles.Marks()[0].AlphaAt(eng->clock.Time()), 0);
}

// Where a particle is at an age follows from what it was born with, however often it is asked.
TEST(ParticleTest, ItsFlightIsAClosedFormOfItsAge) {
    Particle p;
    p.born = 10;
    p.origin = {1, 2, 3};
    p.velocity = {4, 0, 0};
    p.life = 2;
    p.size = 1;
    p.endSize = 3;
    p.color = {1, 0, 0, 1};
    p.endColor = {0, 0, 1, 0};
    p.gravity = 2;
    Particle::State s;
    // Age 1 of a life of 2, so size and colour are halfway between their start and end values: the
    // size is (1 + 3) / 2 = 2. The position is x = 1 + 4 × 1 = 5 and y = 2 - ½ × 2 × 1² = 1.
    ASSERT_TRUE(p.At(11, s));
    EXPECT_NEAR(s.position.x, 5, 1e-5);
    EXPECT_NEAR(s.position.y, 1, 1e-5) << "½ g t² below";
    EXPECT_NEAR(s.size, 2, 1e-5);
    EXPECT_NEAR(s.color.r, 0.5, 1e-5);
    EXPECT_NEAR(s.color.a, 0.5, 1e-5);
    EXPECT_FALSE(p.At(9.99, s)) << "not born yet";
    // The end is exclusive: born at 10 with a life of 2, the particle is already gone at exactly
    // 12.
    EXPECT_FALSE(p.At(12, s)) << "dead at the end of its life";
    p.drag = 1;
    ASSERT_TRUE(p.At(11, s));
    // With drag k the distance is v × (1 - e^(-kt)) / k, here about 2.53 instead of 4, so x is
    // near 3.53.
    EXPECT_NEAR(s.position.x, 1 + 4 * (1 - std::exp(-1.0)), 1e-5) << "drag slows it";
}

}  // namespace

namespace {

// A reference to an effect that is not playing is still a reference: its own IsAlive (is it playing?)
// is not the object's.
TEST(ParticleSystemRefTest, AReferenceToAStoppedEffectHoldsIt) {
    // Never played and not attached to a node, so its own IsAlive has nothing to report as
    // playing, while the object plainly exists.
    engine::ParticleSystem effect;
    engine::Ref<engine::ParticleSystem> ref(effect);
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref.Get(), &effect);
}

}  // namespace
