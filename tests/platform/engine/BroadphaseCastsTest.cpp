// Casts through the strips of the broadphase against the same casts testing every proxy, over random
// scenes, and the swept shape test against overlap tests along the path.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Broadphase.h"
#include "platform/engine/Shapes.h"

namespace {

using namespace engine;

class Rng {
   public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint32_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    float Uniform(float a, float b) { return a + (b - a) * float(Next() >> 8) * (1.0f / 16777216.0f); }
    bool Chance(float p) { return Uniform(0, 1) < p; }
    Vec3 InBox(Vec3 size) { return {Uniform(0, size.x), Uniform(0, size.y), Uniform(0, size.z)}; }
    Vec3 Direction() {
        for (;;) {
            Vec3 v{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
            float l = Length(v);
            if (l > 0.1f && l <= 1) return v * (1 / l);
        }
    }

   private:
    uint64_t state;
};

Shape RandomShape(Rng& rng, Vec3 at, float maxSize, float bigChance) {
    float size = rng.Chance(bigChance) ? rng.Uniform(10, 30) : rng.Uniform(0.05f, maxSize);
    if (rng.Chance(0.5f)) return Box{at, Vec3{rng.Uniform(0.1f, 1), rng.Uniform(0.1f, 1), rng.Uniform(0.1f, 1)} * size};
    return Sphere{at, size};
}

void ExpectSame(const std::optional<CastHit>& got, const std::optional<CastHit>& want, const char* what, int i) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what << " " << i;
    if (!got) return;
    EXPECT_EQ(got->id, want->id) << what << " " << i;
    EXPECT_EQ(got->distance, want->distance) << what << " " << i;
}

struct CastScene {
    const char* name;
    uint64_t seed;
    int proxies;
    Vec3 world;
    float maxSize, bigChance, triggerChance;
    // Changes after the last FindPairs, which the casts must see too.
    int addedAfter, removedAfter;
};

void PrintTo(const CastScene& c, std::ostream* os) { *os << c.name; }

class BroadphaseCastsTest : public testing::TestWithParam<CastScene> {};

// Segments short and long, along the axes and across them, points, rays with a reach of their own, and
// every kind of swept shape: the nearest hit, the lower id on a tie, the same distance to the bit.
TEST_P(BroadphaseCastsTest, MatchTheScanOfEveryProxy) {
    const CastScene& c = GetParam();
    Rng rng(c.seed);
    Broadphase bp;
    std::vector<ProxyId> ids;
    for (int i = 0; i < c.proxies; ++i) {
        Shape s = RandomShape(rng, rng.InBox(c.world), c.maxSize, c.bigChance);
        ids.push_back(bp.Add(s, {rng.Chance(c.triggerChance), rng.Chance(0.3f)}, 0));
    }
    std::vector<ProxyPair> pairs;
    bp.FindPairs(pairs);
    for (int i = 0; i < c.addedAfter; ++i)
        bp.Add(RandomShape(rng, rng.InBox(c.world), c.maxSize, c.bigChance), {rng.Chance(c.triggerChance), false}, 0);
    for (int i = 0; i < c.removedAfter; ++i) bp.Remove(ids[size_t(i) * 7 % ids.size()]);

    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        const bool triggers = i % 3 == 0;
        Vec3 a = rng.InBox(c.world);
        Vec3 dir = rng.Direction();
        if (i % 5 == 1) dir = Vec3{i % 2 ? 1.0f : -1.0f, 0, 0};
        if (i % 5 == 2) dir = Vec3{0, 0, i % 2 ? 1.0f : -1.0f};
        float length = i % 7 == 0 ? rng.Uniform(0, Length(c.world)) : rng.Uniform(0, 8);
        if (i % 11 == 0) length = 0;
        Vec3 b = a + dir * length;
        std::optional<CastHit> segment = bp.SegmentCast(a, b, triggers);
        ASSERT_NO_FATAL_FAILURE(ExpectSame(segment, bp.SegmentCastAllProxies(a, b, triggers), "segment", i));
        hits += segment.has_value();
        ASSERT_NO_FATAL_FAILURE(
            ExpectSame(bp.RayCast(a, dir, length, triggers), bp.RayCastAllProxies(a, dir, length, triggers), "ray", i));
        Shape moving = RandomShape(rng, a, 1.5f, 0);
        ASSERT_NO_FATAL_FAILURE(ExpectSame(bp.ShapeCast(moving, dir, length, triggers),
                                           bp.ShapeCastAllProxies(moving, dir, length, triggers), "shape", i));
    }
    // A scene the casts all miss, or all hit at once, would prove nothing.
    EXPECT_GT(hits, 60);
    EXPECT_LT(hits, 560);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BroadphaseCastsTest,
    testing::Values(CastScene{"small", 1, 40, {16, 4, 16}, 2, 0, 0.2f, 0, 0},
                    CastScene{"ground field", 2, 3000, {200, 2, 200}, 1.5f, 0, 0.1f, 0, 0},
                    CastScene{"tall and deep", 3, 2000, {20, 120, 40}, 2, 0, 0.3f, 0, 0},
                    CastScene{"with large ones", 4, 1500, {150, 10, 150}, 2, 0.02f, 0.2f, 0, 0},
                    CastScene{"added and removed since", 5, 1500, {120, 5, 120}, 1.5f, 0.01f, 0.2f, 40, 60}));

// Only the proxies the filter takes are hit.
TEST(BroadphaseCastFilterTest, SkipsWhatTheFilterRefuses) {
    Broadphase bp;
    ProxyId nearWall = bp.Add(Box{{2, 0, 0}, {0.5f, 1, 1}}, {}, 0);
    ProxyId farWall = bp.Add(Box{{6, 0, 0}, {0.5f, 1, 1}}, {}, 0);
    std::vector<ProxyPair> pairs;
    bp.FindPairs(pairs);
    auto refuse = [](const void* context, ProxyId id) { return id != *static_cast<const ProxyId*>(context); };
    CastFilter skipNear{&nearWall, refuse};
    std::optional<CastHit> hit = bp.RayCast({0, 0, 0}, {1, 0, 0}, 10, false, skipNear);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, farWall);
    EXPECT_FLOAT_EQ(hit->distance, 5.5f);
    hit = bp.ShapeCast(Sphere{{0, 0, 0}, 0.5f}, {1, 0, 0}, 10, false, skipNear);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, farWall);
    EXPECT_FLOAT_EQ(hit->distance, 5.0f);
}

// Just before the distance found, the moved shape is clear of the obstacle; just after, it touches.
TEST(SweepHitTest, FindsWhereTheMovedShapeFirstTouches) {
    Rng rng(11);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        Shape obstacle = RandomShape(rng, {0, 0, 0}, 2, 0);
        Shape moving = RandomShape(rng, rng.InBox({12, 12, 12}) - Vec3{6, 6, 6}, 1.5f, 0);
        // Mostly toward the obstacle, so edges and corners are met as well as faces.
        Vec3 dir = Normalized(Vec3{0, 0, 0} - moving.center + rng.Direction() * rng.Uniform(0, 4));
        if (dir == Vec3{}) continue;
        const float reach = 15;
        std::optional<float> t = SweepHit(moving, dir, reach, obstacle);
        auto touchesAt = [&](float d) {
            Shape m = moving;
            m.center += dir * d;
            return Overlaps(m, obstacle);
        };
        if (!t) {
            for (int k = 0; k <= 300; ++k) ASSERT_FALSE(touchesAt(reach * float(k) / 300)) << "case " << i;
            continue;
        }
        ++hits;
        const float eps = 2e-3f;
        if (*t == 0) {
            EXPECT_TRUE(touchesAt(0)) << "case " << i;
            continue;
        }
        EXPECT_TRUE(touchesAt(*t + eps)) << "case " << i << " at " << *t;
        EXPECT_FALSE(touchesAt(*t - eps)) << "case " << i << " at " << *t;
        for (int k = 0; k < 50; ++k) ASSERT_FALSE(touchesAt((*t - eps) * float(k) / 50)) << "case " << i;
    }
    EXPECT_GT(hits, 1000);
}

}  // namespace
