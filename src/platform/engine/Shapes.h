#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine/Math.h"

// World-space collision shapes. Colliders never rotate for overlap purposes, so boxes are axis-aligned.
// All shapes are closed sets: touching counts as overlapping and a ray grazing a surface hits it.

namespace engine {

struct Aabb {
    Vec3 min, max;
};

struct Sphere {
    Vec3 center;
    float radius = 0;
};

struct Box {
    Vec3 center;
    Vec3 halfExtents;
};

// One flat type rather than a variant so proxies stay trivially copyable and branch on a single byte.
struct Shape {
    enum class Kind : uint8_t { Sphere, Box };

    Kind kind = Kind::Sphere;
    Vec3 center;
    Vec3 halfExtents;  // Box only.
    float radius = 0;  // Sphere only.

    constexpr Shape() = default;
    constexpr Shape(const Sphere& s) : kind(Kind::Sphere), center(s.center), radius(s.radius) {}
    constexpr Shape(const Box& b) : kind(Kind::Box), center(b.center), halfExtents(b.halfExtents) {}

    constexpr bool IsBox() const { return kind == Kind::Box; }
    constexpr Sphere AsSphere() const { return {center, radius}; }
    constexpr Box AsBox() const { return {center, halfExtents}; }
};

constexpr Aabb Bounds(const Sphere& s) {
    Vec3 r{s.radius, s.radius, s.radius};
    return {s.center - r, s.center + r};
}
constexpr Aabb Bounds(const Box& b) { return {b.center - b.halfExtents, b.center + b.halfExtents}; }
constexpr Aabb Bounds(const Shape& s) { return s.IsBox() ? Bounds(s.AsBox()) : Bounds(s.AsSphere()); }

constexpr bool Overlaps(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

// Zero inside or on the box.
constexpr float SquaredDistance(Vec3 p, const Aabb& b) {
    auto gap = [](float v, float lo, float hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0f); };
    float dx = gap(p.x, b.min.x, b.max.x), dy = gap(p.y, b.min.y, b.max.y), dz = gap(p.z, b.min.z, b.max.z);
    return dx * dx + dy * dy + dz * dz;
}

// Inline: the broadphase calls these once per candidate pair.
constexpr bool Overlaps(const Sphere& a, const Sphere& b) {
    Vec3 d = a.center - b.center;
    float r = a.radius + b.radius;
    return Dot(d, d) <= r * r;
}
constexpr bool Overlaps(const Sphere& a, const Box& b) {
    return SquaredDistance(a.center, Bounds(b)) <= a.radius * a.radius;
}
constexpr bool Overlaps(const Box& a, const Sphere& b) { return Overlaps(b, a); }
// Box against box is decided on the exact bounds the broadphase stores, so both always agree.
constexpr bool Overlaps(const Box& a, const Box& b) { return Overlaps(Bounds(a), Bounds(b)); }
constexpr bool Overlaps(const Shape& a, const Shape& b) {
    if (a.IsBox()) return b.IsBox() ? Overlaps(a.AsBox(), b.AsBox()) : Overlaps(b.AsSphere(), a.AsBox());
    return b.IsBox() ? Overlaps(a.AsSphere(), b.AsBox()) : Overlaps(a.AsSphere(), b.AsSphere());
}

bool Contains(const Shape& s, Vec3 point);

// Distance from origin to the first point of the shape within maxDistance; 0 when origin is inside.
// unitDir must have length 1.
std::optional<float> RayHit(const Aabb& box, Vec3 origin, Vec3 unitDir, float maxDistance);
std::optional<float> RayHit(const Sphere& s, Vec3 origin, Vec3 unitDir, float maxDistance);
std::optional<float> RayHit(const Box& b, Vec3 origin, Vec3 unitDir, float maxDistance);
std::optional<float> RayHit(const Shape& s, Vec3 origin, Vec3 unitDir, float maxDistance);

// Distance from a to the first point of the shape on the segment a->b; 0 when a is inside.
std::optional<float> SegmentHit(const Shape& s, Vec3 a, Vec3 b);

// Distance that moving, pushed along unitDir, goes before it first touches obstacle, within
// maxDistance; 0 when they already touch. Exact for every pair of kinds: the obstacle grown by the
// moving shape is a sphere, a box, or a box with rounded edges and corners.
std::optional<float> SweepHit(const Shape& moving, Vec3 unitDir, float maxDistance, const Shape& obstacle);

// A body moving over the ground plane: motion on x and z, its height fixed. An obstacle counts only
// where it overlaps the body's height (strictly, so a floor the body rests on never blocks it).
struct GroundSweep {
    enum class Result : uint8_t {
        Miss,    // The motion never brings the body within skin of the obstacle, or it moves away.
        Hit,     // fraction and normal below.
        Inside,  // The body starts more than skin deep in the obstacle.
    };
    Result result = Result::Miss;
    // Share of the motion (0 to 1) after which the body is skin away from the obstacle; 0 when it
    // starts within skin and moves toward it.
    float fraction = 0;
    // Horizontal unit vector from the obstacle toward the body at that point.
    Vec3 normal;
};
GroundSweep SweepOnGround(const Shape& body, Vec3 motion, const Shape& obstacle, float skin);

// How a body sunk into an obstacle (over the ground plane, where their heights overlap strictly)
// gets out the shortest way: the depth, and the horizontal unit vector to push it along.
struct GroundPenetration {
    float depth = 0;
    Vec3 normal;
};
std::optional<GroundPenetration> PenetrationOnGround(const Shape& body, const Shape& obstacle);

}  // namespace engine
