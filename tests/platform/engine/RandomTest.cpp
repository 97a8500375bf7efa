/*
 * Checks the engine's seeded random numbers and its wrapping addition. The seeds are fixed, so
 * each run draws the same values. Together the tests cover the limits of a range, the exact
 * sequence, its dependence on the seed, and how evenly the values spread.
 */
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(RandomTest, RangeStaysInItsHalfOpenInterval) {
    struct Case {
        int a, b;
    };
    engine::Random rng(7);
    // The case from INT_MIN to INT_MAX has a span of 4294967295, which doesn't fit an int, so a
    // plain b - a would overflow.
    for (Case c : {Case{0, 2}, Case{-5, 5}, Case{10, 11}, Case{INT_MIN, INT_MIN + 3}, Case{INT_MAX - 2, INT_MAX},
                   Case{INT_MIN, INT_MAX}, Case{-1, 0}}) {
        int low = INT_MAX, high = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            int v = rng.Range(c.a, c.b);
            ASSERT_GE(v, c.a) << c.a << ".." << c.b;
            ASSERT_LT(v, c.b) << c.a << ".." << c.b;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // Widened before subtracting, because the widest case would overflow here too.
        if (int64_t(c.b) - c.a <= 3) {
            EXPECT_EQ(low, c.a) << "every value of a small range comes up";
            EXPECT_EQ(high, c.b - 1);
        }
    }
}

TEST(RandomTest, EmptyOrReversedRangeGivesItsStart) {
    engine::Random rng(3);
    for (auto [a, b] : {std::pair{4, 4}, std::pair{9, 2}, std::pair{INT_MAX, INT_MIN}, std::pair{-3, -3}})
        EXPECT_EQ(rng.Range(a, b), a) << a << ".." << b;
}

// Saved runs and golden outputs depend on this exact sequence: a change of algorithm, seeding or
// range mapping must show up here.
TEST(RandomTest, FirstOutputsForSeedOneArePinned) {
    engine::Random raw(1);
    for (uint32_t expected : {1695105466u, 1423115009u, 634581793u, 1068227753u}) EXPECT_EQ(raw.Next(), expected);
    // A new generator with the same seed starts from the same raw output, and the pinned values
    // show the mapping: 1695105466 modulo 100 is 66, and divided by 2 to the 32nd it is about
    // 0.39467.
    engine::Random ints(1);
    for (int expected : {66, 9, 93, 53}) EXPECT_EQ(ints.Range(0, 100), expected);
    engine::Random floats(1);
    for (float expected : {0.394672513f, 0.331344813f, 0.147750095f})
        EXPECT_FLOAT_EQ(floats.Range(0.0f, 1.0f), expected);
}

TEST(RandomTest, SameSeedSameSequence) {
    auto draw = [](uint64_t seed) {
        engine::Random rng(seed);
        std::vector<int> v;
        for (int i = 0; i < 64; ++i) v.push_back(rng.Range(0, 1000000));
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    engine::Random reseeded(5);
    // One draw comes first, so the test also shows that Seed discards the generator's earlier
    // state.
    reseeded.Range(0, 10);
    reseeded.Seed(42);
    EXPECT_EQ(reseeded.Range(0, 1000000), draw(42).front());
}

TEST(RandomTest, RangeIsRoughlyUniform) {
    // Chi-squared over 6 bins; 30 is far beyond what 5 degrees of freedom give by chance (p < 1e-5).
    constexpr int kBins = 6, kDraws = 60000;
    engine::Random rng(11);
    int counts[kBins] = {};
    for (int i = 0; i < kDraws; ++i) ++counts[rng.Range(0, kBins)];
    double chi = 0, expected = double(kDraws) / kBins;
    for (int c : counts) chi += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi, 30) << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3] << " " << counts[4]
                       << " " << counts[5];

    // The widest range, in quarters: every bit of the span has to be random.
    int quarters[4] = {};
    // Subtracting INT_MIN in 64 bits moves the value to 0 or more, and the shift keeps the top two
    // of its 32 bits, a quarter from 0 to 3. Each quarter expects 15000, give or take 1500.
    for (int i = 0; i < kDraws; ++i) ++quarters[(int64_t(rng.Range(INT_MIN, INT_MAX)) - INT_MIN) >> 30];
    for (int q : quarters) EXPECT_NEAR(q, kDraws / 4, kDraws / 40);
}

TEST(RandomTest, FloatRangeIsClosed) {
    engine::Random rng(9);
    for (int i = 0; i < 5000; ++i) {
        // The float overload may return its upper bound, unlike the int one.
        float v = rng.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
}

TEST(RandomTest, WrappingAddWrapsAtThirtyTwoBits) {
    struct Case {
        int a, b, sum;
    };
    // INT_MAX + INT_MAX is 4294967294, which is -2 once reduced to 32 bits.
    for (Case c : {Case{INT_MAX, 1, INT_MIN}, Case{INT_MIN, -1, INT_MAX}, Case{INT_MAX, INT_MAX, -2},
                   Case{INT_MIN, INT_MIN, 0}, Case{2, 3, 5}, Case{-7, 3, -4}})
        EXPECT_EQ(engine::WrappingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace
