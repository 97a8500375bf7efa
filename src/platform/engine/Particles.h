#pragma once

// Where the particles of every ParticleSystem live: one fixed pool per engine, filled at emission
// and never grown, so a frame of play allocates nothing. A particle is written once, when it is
// born, with everything that decides its flight; where it is and how it looks at any later time is
// a closed form of its age (Particle::At). So the engine pays only for births, headless runs cost
// almost nothing, and what the window draws does not depend on how often it draws: a golden image
// after N frames is the same picture whether or not the frames before it were drawn.
// Emission uses a generator of its own, seeded from the run's seed: a run stays deterministic,
// and the game's own random numbers are untouched by how many particles were born.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"

namespace engine {

struct Particle {
    double born = 0;  // scaled clock time
    Vec3 origin, velocity;
    float life = 1;  // seconds
    float size = 1, endSize = 1;
    Color color, endColor;
    float gravity = 0;  // metres per second², downwards
    float drag = 0;     // per second: velocity falls as e^(-drag × age)
    bool additive = false;

    // Where it is, how big, and its colour at `time`; false once dead (or not yet born).
    struct State {
        Vec3 position;
        float size = 0;
        Color color;
    };
    bool At(double time, State& out) const;
};

// A dark round mark lying on the ground where something blew up; it fades over its last seconds.
struct GroundMark {
    double made = 0;
    Vec3 position;
    float size = 0;
    // Opacity at `time`, 0 once gone.
    float AlphaAt(double time) const;
};

class ParticlePool {
   public:
    static constexpr size_t kCapacity = 8192;
    static constexpr size_t kMarks = 32;
    static constexpr float kMarkLife = 40;  // seconds a ground mark stays

    explicit ParticlePool(uint64_t seed = 1);
    void Seed(uint64_t seed);
    // A new particle's slot: the oldest one goes when the pool is full.
    Particle& Add();
    void Mark(double time, Vec3 position, float size);
    // Every particle and mark gone (a new scene begins).
    void Clear();

    const std::vector<Particle>& Particles() const { return particles; }
    const std::array<GroundMark, kMarks>& Marks() const { return marks; }
    // How many slots have ever been written, up to kCapacity.
    size_t Used() const { return used; }
    Random& Rng() { return rng; }

   private:
    std::vector<Particle> particles;
    std::array<GroundMark, kMarks> marks{};
    size_t next = 0, used = 0, nextMark = 0;
    Random rng;
};

}  // namespace engine
