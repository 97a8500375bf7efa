/*
 * Turns one 64-bit seed into a repeatable stream of 32-bit values and maps those to ranges. Both
 * range functions draw from the same state, so each draw shifts all later results.
 */
#include "platform/engine/Random.h"

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t a = SplitMix(seed), b = SplitMix(seed);
    s[0] = uint32_t(a);
    s[1] = uint32_t(a >> 32);
    s[2] = uint32_t(b);
    s[3] = uint32_t(b >> 32);
}

uint32_t Random::Next() {
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int a, int b) {
    // An empty range returns before drawing, so the sequence does not advance.
    if (b <= a) return a;
    uint64_t span = uint64_t(int64_t(b) - int64_t(a));
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t r;
    do r = Next();
    while (r >= limit);
    return int(int64_t(a) + int64_t(r % span));
}

// The top 24 bits fit a float exactly; the largest, 16777215, gives 1, so the upper bound can be
// returned.
static float Range01(uint32_t r) { return float(r >> 8) * (1.0f / 16777215.0f); }

float Random::Range(float a, float b) { return a + (b - a) * Range01(Next()); }

}  // namespace engine
