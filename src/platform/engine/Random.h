#pragma once

#include <cstdint>

namespace engine {

// The engine's one seedable generator: xoshiro128** with a range mapping of our own, so every
// standard library gives the same sequence for the same seed.
class Random {
   public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t Next();
    // Uniform integer in [a, b); b <= a gives a.
    int Range(int a, int b);
    // Uniform float in [a, b].
    float Range(float a, float b);

   private:
    uint32_t s[4];
};

// The game's counters wrap like 32-bit two's complement instead of overflowing.
inline int WrappingAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

}  // namespace engine
