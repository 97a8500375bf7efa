/*
 * Tests the shape functions and the broadphase that finds overlapping pairs and answers casts and
 * box queries. Tables with hand-worked numbers cover the shapes, and the broadphase is then
 * compared with its own all-pairs search and with Mirror, a separate brute-force model fed the
 * same changes. Random scenes change their proxies before each FindPairs and replay the enter and
 * exit events that DiffPairs derives from two successive results. The last tests count
 * allocations, which must stay at zero once the storage has grown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Broadphase.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Own generator so scenes are identical on every standard library.
class Rng {
   public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        // The state moves by an odd constant, so it passes through all 2^64 values before it
        // repeats. The lines below only mix the bits of the copy.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The shift leaves 24 bits, as many as a float holds exactly, and 16777216 is 2^24. The factor
    // therefore runs from 0 up to, but not including, 1.
    float Uniform(float a, float b) { return a + (b - a) * float(Next() >> 40) * (1.0f / 16777216.0f); }
    // The bound must not be zero, since the remainder would then be undefined; callers make sure
    // their list is not empty.
    uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
    // A chance of 0 never succeeds and a chance of 1 always does, because the draw is below 1.
    // Scenes use both ends to switch a feature off or fully on.
    bool Chance(float p) { return Uniform(0, 1) < p; }
    // Braces evaluate from left to right, so x, y and z take their draws in a fixed order. A plain
    // function call would not promise that.
    Vec3 InBox(Vec3 size) { return {Uniform(0, size.x), Uniform(0, size.y), Uniform(0, size.z)}; }

   private:
    uint64_t state;
};

Shape S(float x, float y, float z, float r) { return Sphere{{x, y, z}, r}; }
Shape B(float x, float y, float z, float hx, float hy, float hz) { return Box{{x, y, z}, {hx, hy, hz}}; }

void ExpectHit(std::optional<float> got, std::optional<float> want, const char* what) {
    SCOPED_TRACE(what);
    // Stops here when one side has a hit and the other has none, so the lines below never read an
    // empty optional. The message shows -1 for no hit, which no real distance can be.
    ASSERT_EQ(got.has_value(), want.has_value()) << (got ? *got : -1.0f);
    if (want) {
        EXPECT_NEAR(*got, *want, 1e-5f);
    }
}

// Reports the first difference instead of dumping thousands of pairs.
::testing::AssertionResult SamePairs(const std::vector<ProxyPair>& got, const std::vector<ProxyPair>& want) {
    if (got == want) return ::testing::AssertionSuccess();
    // Walks to the first index where the lists differ or one ends. For {(0,1)} against
    // {(0,1),(2,3)} that is index 1, shown as "end vs (2,3)".
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    auto show = [](const std::vector<ProxyPair>& v, size_t k) {
        return k < v.size() ? "(" + std::to_string(v[k].first) + "," + std::to_string(v[k].second) + ")"
                            : std::string("end");
    };
    return ::testing::AssertionFailure() << "sizes " << got.size() << " vs " << want.size() << ", first difference at "
                                         << i << ": " << show(got, i) << " vs " << show(want, i);
}

// ---- Shapes ----

struct OverlapCase {
    const char* name;
    Shape a;
    Shape b;
    bool overlaps;
};

// Touching counts as overlapping throughout. The edge row has its sphere at (4,5,0) and the
// nearest box point at (1,1,0), so the offset is (3,4,0) and the distance exactly 5, the radius;
// 4.99 must miss. The corner row has offset (2,2,1), so distance 3. In the row with overlapping
// bounds only, the centres are about 2.12 apart, more than the two radii together.
const OverlapCase kOverlapCases[] = {
    {"spheres apart", S(0, 0, 0, 1), S(3, 0, 0, 1), false},
    {"spheres touching", S(0, 0, 0, 1), S(2, 0, 0, 1), true},
    {"spheres a hair apart", S(0, 0, 0, 1), S(2.001f, 0, 0, 1), false},
    {"spheres crossing", S(0, 0, 0, 1), S(0, 1.5f, 0, 1), true},
    {"sphere inside sphere", S(0, 0, 0, 5), S(1, 1, 0, 1), true},
    {"zero spheres at one point", S(1, 1, 1, 0), S(1, 1, 1, 0), true},
    {"spheres with overlapping bounds only", S(0, 0, 0, 1), S(1.5f, 1.5f, 0, 1), false},
    {"sphere touching box face", S(2, 0, 0, 1), B(0, 0, 0, 1, 1, 1), true},
    {"sphere off box face", S(2.01f, 0, 0, 1), B(0, 0, 0, 1, 1, 1), false},
    {"sphere touching box edge", S(4, 5, 0, 5), B(0, 0, 0, 1, 1, 1), true},
    {"sphere near box edge, bounds overlap", S(4, 5, 0, 4.99f), B(0, 0, 0, 1, 1, 1), false},
    {"sphere touching box corner", S(3, 3, 2, 3), B(0, 0, 0, 1, 1, 1), true},
    {"sphere near box corner, bounds overlap", S(3, 3, 2, 2.99f), B(0, 0, 0, 1, 1, 1), false},
    {"sphere inside box", S(0.5f, 0, 0, 0.25f), B(0, 0, 0, 2, 2, 2), true},
    {"box inside sphere", S(0, 0, 0, 10), B(1, 1, 1, 1, 1, 1), true},
    {"sphere past a thin box", S(0, 0.6f, 0, 0.5f), B(0, 0, 0, 3, 0, 3), false},
    {"boxes apart", B(0, 0, 0, 1, 1, 1), B(3, 0, 0, 1, 1, 1), false},
    {"boxes touching faces", B(0, 0, 0, 1, 1, 1), B(2, 0, 0, 1, 1, 1), true},
    {"boxes touching edges", B(0, 0, 0, 1, 1, 1), B(2, 2, 0, 1, 1, 1), true},
    {"boxes touching corners", B(0, 0, 0, 1, 1, 1), B(2, 2, 2, 1, 1, 1), true},
    {"boxes apart on one axis only", B(0, 0, 0, 1, 1, 1), B(0.5f, 0.5f, 2.5f, 1, 1, 1), false},
    {"box inside box", B(0, 0, 0, 5, 5, 5), B(1, 1, 1, 1, 1, 1), true},
    {"flat boxes in one plane", B(0, 0, 0, 1, 0, 1), B(1, 0, 1, 1, 0, 1), true},
};

TEST(ShapesTest, OverlapTable) {
    for (const OverlapCase& c : kOverlapCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps);
        // Overlap has to be symmetric, and swapping the arguments also runs the mixed sphere and
        // box rows in the other order.
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps);
        // The broadphase relies on bounds never rejecting a real overlap.
        if (c.overlaps) {
            EXPECT_TRUE(Overlaps(Bounds(c.a), Bounds(c.b)));
        }
    }
}

TEST(ShapesTest, BoundsAndContains) {
    Aabb s = Bounds(S(1, 2, 3, 0.5f));
    EXPECT_EQ(s.min, (Vec3{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(s.max, (Vec3{1.5f, 2.5f, 3.5f}));
    // Boxes are given by centre and half extents: centre 3 with half extent 4 spans -1 to 7 on z.
    Aabb b = Bounds(B(1, 2, 3, 1, 2, 4));
    EXPECT_EQ(b.min, (Vec3{0, 0, -1}));
    EXPECT_EQ(b.max, (Vec3{2, 4, 7}));

    struct ContainsCase {
        Shape shape;
        Vec3 point;
        bool inside;
    };
    // The surface belongs to the shape. The point (0.8, 0.8, 0) is about 1.13 from the centre, so
    // it is outside the unit sphere although inside its bounds, while a box of the same reach
    // holds even (0.8, 0.8, 0.8).
    const ContainsCase cases[] = {
        {S(0, 0, 0, 1), {0, 0, 0}, true},
        {S(0, 0, 0, 1), {0, 1, 0}, true},
        {S(0, 0, 0, 1), {0.8f, 0.8f, 0}, false},
        {B(0, 0, 0, 1, 1, 1), {1, 1, 1}, true},
        {B(0, 0, 0, 1, 1, 1), {0.8f, 0.8f, 0.8f}, true},
        {B(0, 0, 0, 1, 1, 1), {1.01f, 0, 0}, false},
    };
    for (const ContainsCase& c : cases)
        EXPECT_EQ(Contains(c.shape, c.point), c.inside) << c.point.x << "," << c.point.y;
}

struct CastCase {
    const char* name;
    Shape shape;
    Vec3 a, b;
    // Distances are in world units from a, not a fraction of the segment. An empty value means a
    // miss.
    std::optional<float> segment;    // SegmentHit(a, b), also RayHit capped at |b - a|.
    std::optional<float> unbounded;  // RayHit along a->b with no distance cap.
};

const Shape kUnitSphere = S(0, 0, 0, 1);
const Shape kBox123 = B(0, 0, 0, 1, 2, 3);

// A start inside or on the shape gives 0. The off-centre chord passes 3 above a sphere of radius
// 5, so half the chord is 4 and the entry is at x = 10 - 4 = 6. The box entered through an edge is
// reached at (-1,-2) after one step on each axis, so at the square root of 2. Where a and b are
// the same point the segment acts as a containment test, and the unbounded value is not read.
const CastCase kCastCases[] = {
    {"sphere head-on", kUnitSphere, {-5, 0, 0}, {5, 0, 0}, 4.0f, 4.0f},
    {"sphere from inside", kUnitSphere, {0.5f, 0, 0}, {5, 0, 0}, 0.0f, 0.0f},
    {"sphere from its surface outwards", kUnitSphere, {-1, 0, 0}, {-5, 0, 0}, 0.0f, 0.0f},
    {"sphere behind", kUnitSphere, {-5, 0, 0}, {-10, 0, 0}, std::nullopt, std::nullopt},
    {"sphere missed beside", kUnitSphere, {-5, 1.01f, 0}, {5, 1.01f, 0}, std::nullopt, std::nullopt},
    {"sphere grazed", kUnitSphere, {-5, 1, 0}, {5, 1, 0}, 5.0f, 5.0f},
    {"sphere segment too short", kUnitSphere, {-5, 0, 0}, {-2, 0, 0}, std::nullopt, 4.0f},
    {"sphere segment ends on it", kUnitSphere, {-5, 0, 0}, {-1, 0, 0}, 4.0f, 4.0f},
    {"sphere diagonal", kUnitSphere, {-3, -3, 0}, {3, 3, 0}, 3 * std::sqrt(2.0f) - 1, 3 * std::sqrt(2.0f) - 1},
    {"sphere off-centre chord", S(10, 0, 0, 5), {0, 3, 0}, {20, 3, 0}, 6.0f, 6.0f},
    {"zero sphere on the line", S(0, 0, 0, 0), {-1, 0, 0}, {1, 0, 0}, 1.0f, 1.0f},
    {"point inside sphere", kUnitSphere, {0.2f, 0, 0}, {0.2f, 0, 0}, 0.0f, std::nullopt},
    {"point outside sphere", kUnitSphere, {2, 0, 0}, {2, 0, 0}, std::nullopt, std::nullopt},
    {"box head-on", kBox123, {-5, 0, 0}, {5, 0, 0}, 4.0f, 4.0f},
    {"box from inside", kBox123, {0, 1, 2}, {5, 0, 0}, 0.0f, 0.0f},
    {"box missed above", kBox123, {-5, 2.01f, 0}, {5, 2.01f, 0}, std::nullopt, std::nullopt},
    {"box grazed along a face", kBox123, {-5, 2, 0}, {5, 2, 0}, 4.0f, 4.0f},
    {"box grazed along an edge", kBox123, {-5, 2, 3}, {5, 2, 3}, 4.0f, 4.0f},
    {"box entered through an edge", kBox123, {-2, -3, 0}, {2, 1, 0}, std::sqrt(2.0f), std::sqrt(2.0f)},
    {"box corner clipped", kBox123, {-2, -2, 0}, {0, -4, 0}, std::nullopt, std::nullopt},
    {"box segment too short", kBox123, {-5, 0, 0}, {-2, 0, 0}, std::nullopt, 4.0f},
    {"box behind", kBox123, {5, 0, 0}, {10, 0, 0}, std::nullopt, std::nullopt},
    {"box from far side", kBox123, {0, 0, 10}, {0, 0, -10}, 7.0f, 7.0f},
    {"point inside box", kBox123, {1, 2, 3}, {1, 2, 3}, 0.0f, std::nullopt},
    {"point outside box", kBox123, {1, 2, 3.5f}, {1, 2, 3.5f}, std::nullopt, std::nullopt},
};

TEST(ShapesTest, SegmentAndRayTable) {
    for (const CastCase& c : kCastCases) {
        SCOPED_TRACE(c.name);
        ExpectHit(SegmentHit(c.shape, c.a, c.b), c.segment, "segment");
        Vec3 d = c.b - c.a;
        float length = Length(d);
        // A zero-length segment has no direction, so there is no ray to compare it with.
        if (length == 0) continue;
        Vec3 unit = d * (1 / length);
        // With the range set to the segment's length, the ray must agree with the segment,
        // including a hit exactly at the end: 4 for the segment from -5 to -1.
        ExpectHit(RayHit(c.shape, c.a, unit, length), c.segment, "capped ray");
        ExpectHit(RayHit(c.shape, c.a, unit, kInf), c.unbounded, "unbounded ray");
    }
    // The origin is inside the sphere, which would otherwise give 0, so the range has to be
    // checked before the start-inside answer.
    EXPECT_FALSE(RayHit(kUnitSphere, {0, 0, 0}, {1, 0, 0}, -1.0f)) << "negative range hits nothing";
}

// Distance from a point to the surface, negative inside. It shares no code with the cast
// functions, which makes it a fair check on them.
float SignedDistance(const Shape& s, Vec3 p) {
    if (!s.IsBox()) return Length(p - s.center) - s.radius;
    // For each axis, how far the point lies beyond the face; negative means it is between the two
    // faces.
    Vec3 q{std::fabs(p.x - s.center.x) - s.halfExtents.x, std::fabs(p.y - s.center.y) - s.halfExtents.y,
           std::fabs(p.z - s.center.z) - s.halfExtents.z};
    Vec3 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
    // Outside, the positive parts give the distance to the nearest face, edge or corner; inside
    // they are zero and the least deep axis counts. With half extents (1,2,3), the point (4,6,0)
    // gives (3,4,-3) and so 5, and (0,1,0) gives (-1,-1,-3) and so -1.
    return Length(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
}

// Whatever the geometry, the reported point is on the surface and nothing before it is inside.
TEST(ShapesTest, SegmentHitsAreFirstSurfacePoints) {
    Rng rng(7);
    for (int i = 0; i < 4000; ++i) {
        Vec3 c{rng.Uniform(-4, 4), rng.Uniform(-4, 4), rng.Uniform(-4, 4)};
        // Odd rounds use spheres and even rounds boxes. Sizes start at 0.1, so no shape is
        // degenerate.
        Shape shape = (i % 2) ? S(c.x, c.y, c.z, rng.Uniform(0.1f, 3))
                              : B(c.x, c.y, c.z, rng.Uniform(0.1f, 3), rng.Uniform(0.1f, 3), rng.Uniform(0.1f, 3));
        Vec3 a{rng.Uniform(-10, 10), rng.Uniform(-10, 10), rng.Uniform(-10, 10)};
        Vec3 b{rng.Uniform(-10, 10), rng.Uniform(-10, 10), rng.Uniform(-10, 10)};
        Vec3 d = b - a;
        float length = Length(d);
        Vec3 unit = d * (1 / length);
        SCOPED_TRACE(i);

        std::optional<float> hit = SegmentHit(shape, a, b);
        if (hit) {
            ASSERT_GE(*hit, 0.0f);
            ASSERT_LE(*hit, length);
            float surface = SignedDistance(shape, a + unit * *hit);
            // A positive hit must lie on the surface. A hit at 0 means the segment began inside or
            // on the shape, so the point may be at any depth.
            if (*hit > 0) {
                EXPECT_NEAR(surface, 0.0f, 1e-3f);
            } else {
                EXPECT_LE(surface, 1e-4f);
            }
        }
        // Stops just short of the hit, because rounding may put a sample there slightly inside.
        // Without a hit the whole segment must be clear. For a hit at 0 the limit is negative and
        // the loop ends at once.
        float clearUntil = hit ? *hit - 1e-3f : length;
        // 65 samples including both ends catch a hit that is reported late, for instance at the
        // exit point instead of the entry.
        for (int k = 0; k <= 64; ++k) {
            float s = length * float(k) / 64;
            if (s >= clearUntil) break;
            ASSERT_GT(SignedDistance(shape, a + unit * s), -1e-4f) << "inside before the hit at " << s;
        }

        // Without a cap the ray may go on and hit something past b, but it must not find a hit
        // within the segment that SegmentHit missed.
        std::optional<float> ray = RayHit(shape, a, unit, kInf);
        if (hit) {
            ASSERT_TRUE(ray);
            EXPECT_NEAR(*ray, *hit, 1e-5f);
        } else if (ray) {
            EXPECT_GT(*ray, length - 1e-4f) << "ray hit inside a segment that missed";
        }
    }
}

// ---- Broadphase ----

TEST(BroadphaseTest, DiffPairsTable) {
    using Pairs = std::vector<ProxyPair>;
    // Both input lists are sorted by first and then second id. Entered holds what is only in
    // current, exited what is only in previous.
    struct DiffCase {
        const char* name;
        Pairs previous, current, entered, exited;
    };
    // In the row with the same first id, {1,3} is in both lists and is no event, {1,4} entered and
    // {1,2} exited. A comparison of first ids alone would get this wrong.
    const DiffCase cases[] = {
        {"nothing", {}, {}, {}, {}},
        {"all new", {}, {{0, 1}, {2, 3}}, {{0, 1}, {2, 3}}, {}},
        {"all gone", {{0, 1}, {2, 3}}, {}, {}, {{0, 1}, {2, 3}}},
        {"unchanged", {{0, 1}, {0, 2}, {5, 9}}, {{0, 1}, {0, 2}, {5, 9}}, {}, {}},
        {"same first id, other second", {{1, 2}, {1, 3}}, {{1, 3}, {1, 4}}, {{1, 4}}, {{1, 2}}},
        {"interleaved", {{0, 1}, {2, 3}, {4, 5}}, {{0, 2}, {2, 3}, {5, 6}}, {{0, 2}, {5, 6}}, {{0, 1}, {4, 5}}},
        {"tail added and removed", {{0, 1}, {7, 8}}, {{0, 1}, {8, 9}, {9, 10}}, {{8, 9}, {9, 10}}, {{7, 8}}},
    };
    // The outputs start with a pair that occurs in no case and are then reused from row to row, so
    // DiffPairs has to replace old contents rather than add to them.
    Pairs entered{{99, 100}}, exited{{99, 100}};
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        DiffPairs(c.previous, c.current, entered, exited);
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(exited, c.exited);
    }
}

// A pair is reported when at least one of the two is a trigger and at least one moves. One proxy
// may fill both roles, so a moving trigger pairs with a plain static proxy, while two static
// triggers or two moving solids do not pair. The table runs through all 16 combinations.
TEST(BroadphaseTest, ReportsOnlyPairsWithATriggerAndAMover) {
    struct FilterCase {
        ProxyFlags a, b;
        bool reported;
    };
    const ProxyFlags none{false, false}, trigger{true, false}, moving{false, true}, both{true, true};
    const FilterCase cases[] = {
        {none, none, false},    {none, trigger, false},    {none, moving, false},   {none, both, true},
        {trigger, none, false}, {trigger, trigger, false}, {trigger, moving, true}, {trigger, both, true},
        {moving, none, false},  {moving, trigger, true},   {moving, moving, false}, {moving, both, true},
        {both, none, true},     {both, trigger, true},     {both, moving, true},    {both, both, true},
    };
    std::vector<ProxyPair> pairs, reference;
    Broadphase reused;
    // The sphere reaches x = 1 and the box starts at 0.5, so the shapes always overlap and the
    // flags alone decide the result.
    ProxyId r0 = reused.Add(S(0, 0, 0, 1), none, 0);
    ProxyId r1 = reused.Add(B(1.5f, 0, 0, 1, 1, 1), none, 0);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "a trigger " << c.a.trigger << " moving " << c.a.moving << ", b trigger "
                                        << c.b.trigger << " moving " << c.b.moving);
        const std::vector<ProxyPair> want = c.reported ? std::vector<ProxyPair>{{0, 1}} : std::vector<ProxyPair>{};

        Broadphase fresh;
        fresh.Add(S(0, 0, 0, 1), c.a, 0);
        fresh.Add(B(1.5f, 0, 0, 1, 1, 1), c.b, 0);
        fresh.FindPairs(pairs);
        EXPECT_EQ(pairs, want) << "flags given on Add";
        fresh.FindPairsAllPairs(reference);
        EXPECT_EQ(reference, want);

        // This broadphase lives through all the rows, so a flag that is switched off must stop a
        // pair that was reported before.
        reused.SetFlags(r0, c.a);
        reused.SetFlags(r1, c.b);
        reused.FindPairs(pairs);
        EXPECT_EQ(pairs, want) << "flags changed with SetFlags";
        EXPECT_EQ(reused.FlagsOf(r0).trigger, c.a.trigger);
        EXPECT_EQ(reused.FlagsOf(r1).moving, c.b.moving);
    }
}

// An id removed by the game may still appear in the exit events of the next FindPairs. Recycling
// waits for a second call, so those events cannot name a newcomer.
TEST(BroadphaseTest, RemovedIdIsRecycledOnlyAfterTwoFindPairs) {
    Broadphase bp;
    std::vector<ProxyPair> pairs;
    const ProxyFlags both{true, true};
    ProxyId a = bp.Add(S(0, 0, 0, 1), both, 10);
    ProxyId b = bp.Add(S(1, 0, 0, 1), both, 20);
    bp.FindPairs(pairs);
    EXPECT_EQ(pairs, (std::vector<ProxyPair>{{a, b}}));

    bp.Remove(a);
    EXPECT_FALSE(bp.IsAlive(a));
    EXPECT_EQ(bp.ProxyCount(), 1u);
    // This proxy starts at x = 4, clear of b, which ends at 2, so the pair list below becomes
    // empty.
    ProxyId c = bp.Add(S(5, 0, 0, 1), both, 30);
    EXPECT_NE(c, a);
    bp.FindPairs(pairs);
    EXPECT_TRUE(pairs.empty());
    // Exit handlers run now and still need to know what the removed proxy was.
    EXPECT_EQ(bp.UserData(a), 10u);
    // One FindPairs has run since the removal, which is not enough to release the id.
    ProxyId d = bp.Add(S(9, 0, 0, 1), both, 40);
    EXPECT_NE(d, a);

    bp.FindPairs(pairs);
    ProxyId e = bp.Add(S(0, 0, 0, 1), both, 50);
    EXPECT_EQ(e, a) << "ids stay dense";
    EXPECT_EQ(bp.UserData(e), 50u);
    bp.FindPairs(pairs);
    // The recycled id is lower than b and so comes first: pairs put the lower id in front,
    // whatever the order in which the proxies were added.
    EXPECT_EQ(pairs, (std::vector<ProxyPair>{{e, b}}));
}

TEST(BroadphaseTest, CastsPickTheNearestProxy) {
    // FindPairs is not called at all in this test, so casts must work from the proxies as added,
    // updated and removed, without strips built beforehand.
    Broadphase bp;
    const ProxyFlags solid{false, false}, trigger{true, false};
    ProxyId near = bp.Add(S(10, 0, 0, 1), solid, 0);
    ProxyId zone = bp.Add(B(5, 0, 0, 1, 1, 1), trigger, 0);
    ProxyId twinA = bp.Add(S(20, 0, 0, 1), solid, 0);
    ProxyId twinB = bp.Add(S(20, 0, 0, 1), solid, 0);
    ProxyId gone = bp.Add(S(2, 0, 0, 1), solid, 0);
    bp.Remove(gone);
    // Casts must hold without a FindPairs in between.
    bp.Update(near, S(10, 0, 0, 1));
    // The tie rows expect twinA, which holds only while it has the lower id.
    ASSERT_LT(twinA, twinB);

    struct Case {
        const char* name;
        Vec3 a, b;
        bool includeTriggers;
        std::optional<ProxyId> id;
        float distance;
    };
    // From x = 0 the trigger box starts at 4 and the near sphere at 9. The removed sphere covered
    // 1 to 3, so the segment that ends at 3.5 would hit it if it were still there, and it stops
    // before the box.
    const Case cases[] = {
        {"trigger first", {0, 0, 0}, {30, 0, 0}, true, zone, 4},
        {"trigger skipped", {0, 0, 0}, {30, 0, 0}, false, near, 9},
        {"tie goes to lower id", {15, 0, 0}, {30, 0, 0}, false, twinA, 4},
        {"reverse direction", {30, 0, 0}, {0, 0, 0}, true, twinA, 9},
        {"miss above", {0, 5, 0}, {30, 5, 0}, true, std::nullopt, 0},
        {"start inside trigger", {5, 0, 0}, {30, 0, 0}, true, zone, 0},
        {"start inside trigger, skipped", {5, 0, 0}, {30, 0, 0}, false, near, 4},
        {"removed proxy ignored", {0, 0, 0}, {3.5f, 0, 0}, true, std::nullopt, 0},
        {"point inside", {10, 0.5f, 0}, {10, 0.5f, 0}, true, near, 0},
        {"point inside twins", {20, 0, 0}, {20, 0, 0}, true, twinA, 0},
        {"point in nothing", {0, 0, 0}, {0, 0, 0}, true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CastHit> segment = bp.SegmentCast(c.a, c.b, c.includeTriggers);
        ASSERT_EQ(segment.has_value(), c.id.has_value());
        if (segment) {
            EXPECT_EQ(segment->id, *c.id);
            EXPECT_NEAR(segment->distance, c.distance, 1e-5f);
        }
        Vec3 d = c.b - c.a;
        float length = Length(d);
        if (length == 0) continue;
        // A ray capped at the segment's length must pick the same proxy at the same distance.
        std::optional<CastHit> ray = bp.RayCast(c.a, d * (1 / length), length, c.includeTriggers);
        ASSERT_EQ(ray.has_value(), c.id.has_value());
        if (ray) {
            EXPECT_EQ(ray->id, *c.id);
            EXPECT_NEAR(ray->distance, c.distance, 1e-5f);
        }
    }
}

// An independent model of the scene: what the broadphase should answer, by brute force.
struct Mirror {
    // Indexed by the broadphase's own ids. Removed entries stay in place with alive set to false.
    struct Proxy {
        bool alive = false;
        Shape shape;
        ProxyFlags flags;
        // A number of its own for each proxy, also stored as the broadphase's user data. Ids are
        // recycled and tags are not, so tags tell an old proxy from a new one with the same id.
        uint32_t tag = 0;
    };
    std::vector<Proxy> proxies;

    Proxy& operator[](ProxyId id) {
        // New ids make the table grow, which can move it, so a reference taken earlier must not be
        // used after a new id has been looked up.
        if (id >= proxies.size()) proxies.resize(id + 1);
        return proxies[id];
    }

    // The two nested loops with b > a give each pair once, in the sorted order that FindPairs has
    // to match.
    std::vector<ProxyPair> Pairs() const {
        std::vector<ProxyPair> out;
        for (ProxyId a = 0; a < proxies.size(); ++a) {
            const Proxy& pa = proxies[a];
            if (!pa.alive) continue;
            for (ProxyId b = a + 1; b < proxies.size(); ++b) {
                const Proxy& pb = proxies[b];
                if (!pb.alive) continue;
                bool wanted = (pa.flags.trigger || pb.flags.trigger) && (pa.flags.moving || pb.flags.moving);
                // The bounds test is cheap and spares most of the exact tests; a pair needs both.
                if (wanted && Overlaps(Bounds(pa.shape), Bounds(pb.shape)) && Overlaps(pa.shape, pb.shape))
                    out.emplace_back(a, b);
            }
        }
        return out;
    }

    std::optional<CastHit> Segment(Vec3 a, Vec3 b, bool includeTriggers) const {
        std::optional<CastHit> best;
        for (ProxyId id = 0; id < proxies.size(); ++id) {
            const Proxy& p = proxies[id];
            if (!p.alive || (!includeTriggers && p.flags.trigger)) continue;
            std::optional<float> t = SegmentHit(p.shape, a, b);
            // The strict comparison keeps the first of equal distances, so the lowest id wins a
            // tie, the same rule the broadphase follows.
            if (t && (!best || *t < best->distance)) best = CastHit{id, *t};
        }
        return best;
    }

    // A query compares bounds, not exact shapes, so a sphere is found even when the box touches
    // only a corner of its bounds. Ids come out in ascending order.
    std::vector<ProxyId> Query(const Aabb& box, bool includeTriggers) const {
        std::vector<ProxyId> out;
        for (ProxyId id = 0; id < proxies.size(); ++id) {
            const Proxy& p = proxies[id];
            if (p.alive && (includeTriggers || !p.flags.trigger) && Overlaps(Bounds(p.shape), box)) out.push_back(id);
        }
        return out;
    }

    // Takes a unit direction and a range in world units; the nearest hit and ties are settled as
    // for Segment.
    std::optional<CastHit> Ray(Vec3 origin, Vec3 dir, float maxDistance, bool includeTriggers) const {
        std::optional<CastHit> best;
        for (ProxyId id = 0; id < proxies.size(); ++id) {
            const Proxy& p = proxies[id];
            if (!p.alive || (!includeTriggers && p.flags.trigger)) continue;
            std::optional<float> t = RayHit(p.shape, origin, dir, maxDistance);
            if (t && (!best || *t < best->distance)) best = CastHit{id, *t};
        }
        return best;
    }
};

struct SceneCase {
    const char* name;
    uint64_t seed;
    int proxies;
    // The far corner of the region in which centres are placed; the near corner is the origin.
    Vec3 world;
    int frames;
    float triggerChance, movingChance, boxChance, bigChance;
    float maxSize;
    // The largest move on each axis in one frame, in either direction.
    float step;
    float teleportChance;
    // The upper limit for removals, and separately for additions, in one frame.
    int churn;
    int relayoutFrame;  // Every proxy jumps into the transposed world on this frame; -1 for never.
};

// GoogleTest finds this by its name and signature and prints the scene's name instead of the raw
// bytes.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class BroadphaseSceneTest : public testing::TestWithParam<SceneCase> {
   protected:
    Shape RandomShape(Vec3 world) {
        const SceneCase& c = GetParam();
        Vec3 p = rng.InBox(world);
        // Big proxies have the fixed size 12, far above the maxSize of the scenes, so a few
        // proxies reach well beyond their neighbours.
        float size = rng.Chance(c.bigChance) ? 12.0f : rng.Uniform(0, c.maxSize);
        if (rng.Chance(c.boxChance))
            return B(p.x, p.y, p.z, size * rng.Uniform(0.2f, 1), size * rng.Uniform(0.2f, 1),
                     size * rng.Uniform(0.2f, 1));
        return S(p.x, p.y, p.z, size);
    }
    ProxyFlags RandomFlags() {
        const SceneCase& c = GetParam();
        return {rng.Chance(c.triggerChance), rng.Chance(c.movingChance)};
    }
    void AddOne(Vec3 world) {
        Shape shape = RandomShape(world);
        ProxyFlags flags = RandomFlags();
        uint32_t tag = nextTag++;
        ProxyId id = bp.Add(shape, flags, tag);
        // An id that is still live would overwrite another proxy's entry in the model, so the
        // check comes before the write. A failed assertion leaves only this helper, which is why
        // callers wrap it to stop the test.
        ASSERT_FALSE(mirror[id].alive) << "handed out a live id " << id;
        mirror[id] = {true, shape, flags, tag};
        alive.push_back(id);
    }
    // Needs at least one live proxy. The last id fills the gap, which keeps removal cheap but
    // leaves the alive list unordered.
    void RemoveOne() {
        uint32_t k = rng.Below(uint32_t(alive.size()));
        ProxyId id = alive[k];
        alive[k] = alive.back();
        alive.pop_back();
        bp.Remove(id);
        mirror[id].alive = false;
    }
    void CheckCasts(Vec3 world) {
        for (int i = 0; i < 12; ++i) {
            Vec3 a = rng.InBox(world);
            // Casts 0, 4 and 8 may cross the whole world; the others stay within 6 on each axis.
            Vec3 b =
                (i % 4 == 0) ? rng.InBox(world) : a + Vec3{rng.Uniform(-6, 6), rng.Uniform(-6, 6), rng.Uniform(-6, 6)};
            // One cast in each round is a single point, which takes the containment path.
            if (i == 5) b = a;
            bool includeTriggers = i % 2 == 0;
            std::optional<CastHit> got = bp.SegmentCast(a, b, includeTriggers);
            std::optional<CastHit> want = mirror.Segment(a, b, includeTriggers);
            ASSERT_EQ(got.has_value(), want.has_value()) << "segment " << i;
            if (got) {
                EXPECT_EQ(got->id, want->id);
                EXPECT_FLOAT_EQ(got->distance, want->distance);
            }
            Vec3 d = b - a;
            float length = Length(d);
            if (length == 0) continue;
            Vec3 unit = d * (1 / length);
            // The range lies between nothing and twice the segment's length, so rays also end
            // short of b or go past it.
            float range = rng.Uniform(0, 2) * length;
            got = bp.RayCast(a, unit, range, includeTriggers);
            want = mirror.Ray(a, unit, range, includeTriggers);
            ASSERT_EQ(got.has_value(), want.has_value()) << "ray " << i;
            if (got) {
                EXPECT_EQ(got->id, want->id);
                EXPECT_FLOAT_EQ(got->distance, want->distance);
            }
        }
    }

    // Boxes from a point to a good share of the world, so queries meet one strip, several, and large proxies.
    void CheckQueries(Vec3 world) {
        std::vector<ProxyId> got;
        for (int i = 0; i < 8; ++i) {
            Vec3 c = rng.InBox(world);
            // Queries 0 and 4 are single points, 3 and 7 reach up to 40, and the rest up to 6.
            float reach = i % 4 == 0 ? 0.0f : rng.Uniform(0, i % 4 == 3 ? 40.0f : 6.0f);
            Vec3 half{reach * rng.Uniform(0.1f, 1), reach * rng.Uniform(0.1f, 1), reach * rng.Uniform(0.1f, 1)};
            Aabb box{c - half, c + half};
            bool includeTriggers = i % 2 == 1;
            got.clear();
            bp.QueryBounds(box, includeTriggers, got);
            // The model lists ids in ascending order, while a query's order is not part of what is
            // tested.
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, mirror.Query(box, includeTriggers)) << "query " << i << " reach " << reach;
        }
    }

    Rng rng{GetParam().seed};
    Broadphase bp;
    Mirror mirror;
    std::vector<ProxyId> alive;
    // Starts at 1, so the 0 of an untouched model entry never matches a real tag.
    uint32_t nextTag = 1;
};

// Moves, flag changes, removes and adds every frame; the sweep must always agree with brute force, and
// enter/exit events replayed by tag must always describe the current overlaps.
TEST_P(BroadphaseSceneTest, MatchesBruteForceEveryFrame) {
    const SceneCase& c = GetParam();
    Vec3 world = c.world;
    // The wrapper ends the test when the helper fails; a plain call would carry on with a broken
    // model.
    for (int i = 0; i < c.proxies; ++i) ASSERT_NO_FATAL_FAILURE(AddOne(world));

    std::vector<ProxyPair> previous, current, reference, entered, exited;
    // The overlaps known from events alone: enters add to it and exits take away, across the whole
    // run.
    std::set<std::pair<uint32_t, uint32_t>> activeTags;
    size_t pairsSeen = 0;
    for (int frame = 0; frame < c.frames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        bool relayout = frame == c.relayoutFrame;
        // Swaps the long and the short side, for example 300 by 20 into 20 by 300, so an axis that
        // suited the old layout no longer suits the new one.
        if (relayout) world = {c.world.z, c.world.y, c.world.x};
        for (ProxyId id : alive) {
            Mirror::Proxy& p = mirror[id];
            // Proxies without the moving flag still shift now and then. The flag decides which
            // pairs are reported, not whether Update may be called.
            if (!relayout && !p.flags.moving && !rng.Chance(0.05f)) continue;
            Shape shape = p.shape;
            if (relayout || rng.Chance(c.teleportChance)) {
                shape = RandomShape(world);
            } else {
                shape.center +=
                    Vec3{rng.Uniform(-c.step, c.step), rng.Uniform(-c.step, c.step), rng.Uniform(-c.step, c.step)};
                // Rarely, a proxy changes between sphere and box while it keeps its id, so Update
                // has to handle a new kind of shape as well as a new place.
                if (rng.Chance(0.002f))
                    shape = shape.IsBox() ? S(shape.center.x, shape.center.y, shape.center.z, 1)
                                          : B(shape.center.x, shape.center.y, shape.center.z, 1, 0.5f, 1);
            }
            bp.Update(id, shape);
            p.shape = shape;
        }
        // A scene of 2500 proxies changes flags 26 times a frame. The same id may be drawn twice,
        // and the last flags then count in both models.
        for (int i = 0; i < c.proxies / 100 + 1; ++i) {
            ProxyId id = alive[rng.Below(uint32_t(alive.size()))];
            ProxyFlags flags = RandomFlags();
            bp.SetFlags(id, flags);
            mirror[id].flags = flags;
        }
        // Independent counts so some frames shrink the scene and others grow it.
        int removes = int(rng.Below(uint32_t(c.churn + 1)));
        int adds = int(rng.Below(uint32_t(c.churn + 1)));
        // One proxy always stays, because picking a random live id needs a list that is not empty.
        for (int i = 0; i < removes && alive.size() > 1; ++i) RemoveOne();
        for (int i = 0; i < adds; ++i) ASSERT_NO_FATAL_FAILURE(AddOne(world));
        ASSERT_EQ(bp.ProxyCount(), alive.size());

        ASSERT_NO_FATAL_FAILURE(CheckCasts(world));
        // Moved since the last FindPairs: the strips no longer hold.
        ASSERT_NO_FATAL_FAILURE(CheckQueries(world));

        bp.FindPairs(current);
        // Both searches run on the same state, with no change between them, so any difference
        // comes from the search itself.
        bp.FindPairsAllPairs(reference);
        ASSERT_TRUE(SamePairs(current, reference)) << "sweep against all pairs";
        // The model is slow and the reference rarely wrong, so it is consulted every other frame.
        if (frame % 2 == 0 || frame == c.frames - 1) {
            ASSERT_TRUE(SamePairs(reference, mirror.Pairs())) << "all pairs against the model";
        }
        pairsSeen += current.size();

        std::set<std::pair<uint32_t, uint32_t>> wantTags;
        // Tags are read now, before the additions below, while the model still describes the
        // proxies that this FindPairs saw.
        for (const ProxyPair& p : current) wantTags.emplace(mirror[p.first].tag, mirror[p.second].tag);

        // The comparison goes by id. If an id were recycled too early, a new overlap could look
        // like an old one that never ended, and the tag sets below would differ.
        DiffPairs(previous, current, entered, exited);
        // Things spawned by event handlers must not take ids the events still name.
        for (int i = 0; i < adds / 2; ++i) ASSERT_NO_FATAL_FAILURE(AddOne(world));
        // The strips of this FindPairs, with those additions and some removals not yet swept.
        if (alive.size() > 2) RemoveOne();
        ASSERT_NO_FATAL_FAILURE(CheckQueries(world));
        // A proxy removed earlier in the frame still appears here, so UserData must keep answering
        // for its id. Erasing exactly one entry shows that each exit had an enter.
        for (const ProxyPair& p : exited)
            EXPECT_EQ(activeTags.erase({bp.UserData(p.first), bp.UserData(p.second)}), 1u)
                << "exit of a pair never entered";
        for (const ProxyPair& p : entered)
            EXPECT_TRUE(activeTags.emplace(bp.UserData(p.first), bp.UserData(p.second)).second) << "entered twice";
        ASSERT_EQ(activeTags, wantTags);
        // Keeps this frame's result for the next comparison and hands the older list's storage
        // over for reuse.
        std::swap(previous, current);
    }
    // A scene that never overlaps would prove nothing.
    EXPECT_GT(pairsSeen, size_t(c.frames) * 10);
}

// The scenes differ in shape, density and flags. RelayoutSwitchesAxis has no other teleports, so
// its jump on frame 8 is the only sudden change; HeavyChurn may remove or add up to 250 of its
// 1000 proxies before a sweep; and the last two make triggers, then movers, scarce.
const SceneCase kScenes[] = {
    // name, seed, proxies, world, frames, trigger, moving, box, big, maxSize, step, teleport, churn, relayout
    {"DensePlane", 11, 2500, {80, 4, 80}, 16, 0.3f, 0.5f, 0.3f, 0.002f, 1.5f, 0.2f, 0.005f, 25, -1},
    {"SparseWide", 12, 4000, {700, 10, 700}, 12, 0.3f, 0.6f, 0.3f, 0.01f, 3.0f, 0.5f, 0.005f, 40, -1},
    {"LongAlongZ", 13, 2000, {12, 6, 400}, 20, 0.4f, 0.5f, 0.5f, 0.0f, 1.5f, 0.3f, 0.01f, 20, -1},
    {"TallColumn", 14, 1500, {10, 300, 10}, 20, 0.4f, 0.5f, 0.5f, 0.0f, 1.5f, 0.3f, 0.01f, 20, -1},
    {"RelayoutSwitchesAxis", 15, 2000, {300, 5, 20}, 28, 0.3f, 0.5f, 0.3f, 0.0f, 1.5f, 0.2f, 0.0f, 10, 8},
    {"HeavyChurn", 16, 1000, {50, 5, 50}, 20, 0.5f, 0.5f, 0.3f, 0.01f, 1.5f, 0.3f, 0.02f, 250, -1},
    {"AllMovingTriggers", 17, 2000, {90, 3, 90}, 16, 1.0f, 1.0f, 0.3f, 0.0f, 1.2f, 0.2f, 0.0f, 20, -1},
    {"FewTriggersInStaticWorld", 18, 3000, {100, 5, 100}, 16, 0.03f, 0.1f, 0.6f, 0.005f, 2.0f, 0.3f, 0.0f, 10, -1},
    {"FewMoversAmongTriggers", 19, 3000, {90, 5, 90}, 16, 0.6f, 0.15f, 0.4f, 0.005f, 2.0f, 0.3f, 0.01f, 20, -1},
};

// Each scene becomes a test of its own, so a failure names the scene. GoogleTest needs these names
// to be unique.
INSTANTIATE_TEST_SUITE_P(Scenes, BroadphaseSceneTest, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// Boxes exactly edge to edge on a lattice: touching is an overlap, and the sweep must not lose ties.
TEST(BroadphaseTest, TouchingBoxLattice) {
    Broadphase bp;
    const int side = 20;
    // Centres are 2 apart with half extents of 1, so neighbours meet exactly. Small whole numbers
    // are exact in a float, so no rounding blurs the contact.
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z) bp.Add(B(float(2 * x), 0, float(2 * z), 1, 1, 1), {true, true}, 0);
    std::vector<ProxyPair> pairs, reference;
    bp.FindPairs(pairs);
    bp.FindPairsAllPairs(reference);
    EXPECT_TRUE(SamePairs(pairs, reference));
    // Every cell touches its 8 neighbours: rows, columns and both diagonals.
    size_t want = 2 * side * (side - 1) + 2 * (side - 1) * (side - 1);
    // For a side of 20 that is 2 * 20 * 19 = 760 straight contacts and 2 * 19 * 19 = 722 diagonal
    // ones, 1482 in all.
    EXPECT_EQ(pairs.size(), want);
}

// Layouts that stress the strip bookkeeping rather than the average case.
TEST(BroadphaseTest, UnusualLayoutsMatchAllPairs) {
    struct Layout {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        std::vector<Shape> (*build)();
        // The least number of pairs when every proxy is a moving trigger. It guards against a
        // layout that agrees only because both searches find nothing.
        size_t minPairs;
    };
    const Layout layouts[] = {
        {"coincident points far from the origin",  // Strip indices overflow and must clamp.
         [] {
             // 200 points share 25 spots, so 8 lie on each. With radius 0 only points on the same
             // spot touch, and 8 points make 28 pairs.
             std::vector<Shape> v;
             for (int i = 0; i < 200; ++i)
                 v.push_back(S(10000 + 0.001f * float(i % 5), 0, 10000 + 0.001f * float(i / 5 % 5), 0));
             return v;
         },
         25 * 28},
        {"both sides of zero",
         [] {
             std::vector<Shape> v;
             Rng rng(3);
             for (int i = 0; i < 1500; ++i)
                 v.push_back(S(rng.Uniform(-40, 40), rng.Uniform(-1, 1), rng.Uniform(-40, 40), 1));
             return v;
         },
         500},
        {"many large among small",
         [] {
             std::vector<Shape> v;
             Rng rng(4);
             // Three in five have radius 0.2, and the other two in five lie between 2 and 6, so
             // large proxies are no rare exception.
             for (int i = 0; i < 1500; ++i)
                 v.push_back(S(rng.Uniform(0, 80), 0, rng.Uniform(0, 80), i % 5 < 3 ? 0.2f : rng.Uniform(2, 6)));
             return v;
         },
         500},
        {"walls across many strips",
         [] {
             std::vector<Shape> v;
             Rng rng(5);
             for (int i = 0; i < 1000; ++i) v.push_back(S(rng.Uniform(0, 100), 0, rng.Uniform(0, 100), 0.5f));
             // Ten walls run the full 100 along z and ten more along x, so the walls cross each
             // other as well as the small spheres.
             for (int i = 0; i < 10; ++i) v.push_back(B(float(10 * i), 0, 50, 0.5f, 2, 50));
             for (int i = 0; i < 10; ++i) v.push_back(B(50, 0, float(10 * i), 50, 2, 0.5f));
             return v;
         },
         100},
        {"box edges on strip lines",
         [] {
             // The centres are odd numbers and the half extents 1, so the edges fall on even
             // numbers from 0 to 48. The expected count follows the same formula as the lattice
             // test.
             std::vector<Shape> v;
             for (int x = 0; x < 24; ++x)
                 for (int z = 0; z < 24; ++z) v.push_back(B(float(2 * x + 1), 0, float(2 * z + 1), 1, 1, 1));
             return v;
         },
         2 * 24 * 23 + 2 * 23 * 23},
        {"a thin line",
         [] {
             std::vector<Shape> v;
             Rng rng(6);
             for (int i = 0; i < 1000; ++i) v.push_back(S(rng.Uniform(0, 400), 0, 0, rng.Uniform(0, 1)));
             return v;
         },
         300},
    };
    // Everyone pairing, then scarce triggers, then scarce movers: each takes a different search.
    auto flagsFor = [](int pattern, size_t i) {
        // Pattern 0 makes each proxy a moving trigger. Pattern 1 lets them all move with one in
        // seven a trigger, and pattern 2 makes them all triggers with one in seven moving.
        bool seventh = i % 7 == 0;
        return pattern == 0   ? ProxyFlags{true, true}
               : pattern == 1 ? ProxyFlags{seventh, true}
                              : ProxyFlags{true, seventh};
    };
    for (const Layout& layout : layouts)
        for (int pattern = 0; pattern < 3; ++pattern) {
            SCOPED_TRACE(testing::Message() << layout.name << ", flag pattern " << pattern);
            std::vector<Shape> shapes = layout.build();
            Broadphase bp;
            std::vector<ProxyId> ids;
            for (size_t i = 0; i < shapes.size(); ++i) ids.push_back(bp.Add(shapes[i], flagsFor(pattern, i), 0));
            std::vector<ProxyPair> pairs, reference;
            bp.FindPairs(pairs);
            bp.FindPairsAllPairs(reference);
            EXPECT_TRUE(SamePairs(pairs, reference)) << "as built";
            // The minimum was worked out for full pairing. With scarce flags the count is lower,
            // so there it is enough that some pair is found.
            if (pattern == 0) {
                EXPECT_GE(pairs.size(), layout.minPairs);
            } else {
                EXPECT_FALSE(pairs.empty());
            }
            // Shifting everything moves entries across strip lines.
            for (size_t i = 0; i < ids.size(); ++i) {
                Shape moved = shapes[i];
                // All move the same way on x, but neighbours in the list part on z, so the pairs
                // themselves change and not just their position.
                moved.center += Vec3{0.75f, 0, i % 2 ? 0.75f : -0.75f};
                bp.Update(ids[i], moved);
            }
            bp.FindPairs(pairs);
            bp.FindPairsAllPairs(reference);
            EXPECT_TRUE(SamePairs(pairs, reference)) << "after moving";
        }
}

// Floats picked so that hi - (hi - lo) rounds above lo: a search that trusts the subtraction to
// find where a touching neighbour starts misses it.
TEST(BroadphaseTest, TouchingNeighbourFoundDespiteRounding) {
    // Hexadecimal literals give the exact bits, so no decimal conversion can disturb the rounding
    // this test depends on.
    const float c = 0x1.cf328cp-1f, h = 0x1.c0fcf6p-1f;
    const float hi = c + h;
    // Checks that the arithmetic really rounds this way on the machine in use; otherwise the test
    // would pass without testing anything.
    ASSERT_GT(hi - (hi - (c - h)), c - h) << "the floats no longer reproduce the rounding";
    Broadphase bp;
    // Solid corner boxes far away make the trigger scarce and keep the pair alone in its strip.
    for (float x : {-1000.0f, 1000.0f})
        for (float z : {-500.0f, 500.0f}) bp.Add(B(x, 0, z, 1, 0.5f, 1), {false, false}, 0);
    // The mover's right face is at c + h, which is hi.
    ProxyId mover = bp.Add(B(c, 0, 0, h, 0.5f, 0.5f), {false, true}, 0);
    // Its left face is at hi + 0.125 - 0.125, so it should meet the mover's right face. The
    // assertion below confirms that the rounded bounds are equal.
    ProxyId zone = bp.Add(B(hi + 0.125f, 0, 0, 0.125f, 0.5f, 0.5f), {true, false}, 0);
    ASSERT_EQ(Bounds(bp.ShapeOf(zone)).min.x, Bounds(bp.ShapeOf(mover)).max.x) << "the boxes must just touch";
    std::vector<ProxyPair> pairs;
    bp.FindPairs(pairs);
    EXPECT_EQ(pairs, (std::vector<ProxyPair>{{mover, zone}}));
}

// A game loop that repeats exactly: after warm-up, frames with motion, churn and diffs allocate nothing.
TEST(BroadphaseTest, SteadyStateFramesDoNotAllocate) {
    Rng rng(99);
    const int count = 3000;
    const int period = 20;
    Broadphase bp;
    // Room for the proxies is made up front; the pair lists and working storage still have to grow
    // during the warm-up.
    bp.Reserve(count);
    std::vector<Vec3> base, velocity;
    std::vector<ProxyFlags> flags;
    std::vector<ProxyId> ids;
    for (int i = 0; i < count; ++i) {
        base.push_back(rng.InBox({110, 2, 110}));
        velocity.push_back({rng.Uniform(-0.1f, 0.1f), 0, rng.Uniform(-0.1f, 0.1f)});
        flags.push_back({rng.Chance(0.5f), rng.Chance(0.7f)});
        ids.push_back(bp.Add(S(base[i].x, base[i].y, base[i].z, 1), flags[i], uint32_t(i)));
    }
    std::vector<ProxyPair> previous, current, entered, exited;
    size_t before = 0;
    size_t events = 0;
    for (int frame = 0; frame < 6 * period; ++frame) {
        // Counting starts after 60 of the 120 frames. By then one and a half cycles have passed,
        // including the removals on frames 3 and 43, so each kind of work has been done before.
        if (frame == 3 * period) before = testsupport::Allocations();
        int phase = frame % (2 * period);
        // Time runs from 0 up to 20 and back down to 1, then starts again. Phases 19, 20 and 21
        // give 19, 20 and 19.
        float t = float(phase < period ? phase : 2 * period - phase);
        for (int i = 0; i < count; ++i) {
            // A slice of the scene dies and respawns each cycle.
            if (i % 10 == 0 && phase == 3) {
                // One proxy in ten, 300 in all, is away from phase 3 until phase 7. The FindPairs
                // calls in between are enough for the ids to be recycled, so the table of proxies
                // need not grow.
                bp.Remove(ids[i]);
                continue;
            }
            if (i % 10 == 0 && phase == 7)
                ids[i] = bp.Add(S(base[i].x, base[i].y, base[i].z, 1), flags[i], uint32_t(i));
            if (i % 10 == 0 && phase > 3 && phase < 7) continue;
            // The position is worked out from the base each time and never summed up, so rounding
            // cannot drift and each cycle repeats exactly.
            Vec3 p = base[i] + velocity[i] * t;
            bp.Update(ids[i], S(p.x, p.y, p.z, 1));
        }
        bp.FindPairs(current);
        DiffPairs(previous, current, entered, exited);
        events += entered.size() + exited.size();
        std::swap(previous, current);
    }
    size_t allocations = testsupport::Allocations() - before;
    EXPECT_EQ(allocations, 0u);
    // A scene without changes would also allocate nothing, so the number of enter and exit events
    // has to be large.
    EXPECT_GT(events, 1000u) << "the scene must actually change";
}

// What the engine does when colliders switch off and on (a cut scene ending, a pick-up taken and put
// back): with no Reserve, the proxies' first Add made the room, and later removals, recycling and
// re-adds into recycled ids allocate nothing.
TEST(BroadphaseTest, RemovingAndAddingAgainDoesNotAllocate) {
    const int count = 40;
    Broadphase bp;
    std::vector<ProxyId> ids;
    // Spheres of radius 1 stand 3 apart and never touch each other. One in four is a moving
    // trigger, which makes ten.
    for (int i = 0; i < count; ++i) ids.push_back(bp.Add(S(float(i) * 3, 0, 0, 1), {i % 4 == 0, i % 4 == 0}, 0));
    std::vector<ProxyPair> pairs;
    for (int i = 0; i < 3; ++i) bp.FindPairs(pairs);
    // The box covers x from 0 to 120 and so all the spheres. It does not move itself, so it pairs
    // with just the ten moving ones.
    const ProxyId zone = bp.Add(B(60, 0, 0, 60, 1, 1), {true, false}, 0);
    bp.FindPairs(pairs);
    const size_t pairsAtStart = pairs.size();
    ASSERT_GT(pairsAtStart, 0u);

    size_t before = testsupport::Allocations();
    for (int round = 0; round < 3; ++round) {
        // The step is 2 in rounds 0 and 2, so half the spheres go, and 1 in round 1, so all of
        // them do. The loop that adds them back uses the same step.
        for (int i = 0; i < count; i += 2 - round % 2) bp.Remove(ids[i]);
        // Two calls release the removed ids, so the additions that follow can take old places
        // instead of new ones.
        for (int frame = 0; frame < 3; ++frame) bp.FindPairs(pairs);
        // Recycled ids may come back in another order, so each new id is stored for the next
        // round's removal.
        for (int i = 0; i < count; i += 2 - round % 2)
            ids[i] = bp.Add(S(float(i) * 3, 0, 0, 1), {i % 4 == 0, i % 4 == 0}, 0);
        bp.FindPairs(pairs);
    }
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    // The same number of overlaps is back, so the rounds did real work and lost no proxy.
    EXPECT_EQ(pairs.size(), pairsAtStart);
    EXPECT_TRUE(bp.IsAlive(zone));
}

}  // namespace
}  // namespace engine
