#include "platform/engine/Shapes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Narrows [tNear, tFar] to where the ray is between lo and hi on one axis; false once it is empty.
bool ClipSlab(float origin, float dir, float lo, float hi, float& tNear, float& tFar) {
    if (dir == 0.0f) return origin >= lo && origin <= hi;
    float inv = 1.0f / dir;
    float t0 = (lo - origin) * inv;
    float t1 = (hi - origin) * inv;
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    return tNear <= tFar;
}

}  // namespace

bool Contains(const Shape& s, Vec3 point) {
    if (s.IsBox()) return SquaredDistance(point, Bounds(s.AsBox())) == 0.0f;
    Vec3 d = point - s.center;
    return Dot(d, d) <= s.radius * s.radius;
}

std::optional<float> RayHit(const Aabb& box, Vec3 origin, Vec3 unitDir, float maxDistance) {
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    float tNear = 0.0f, tFar = maxDistance;
    if (!ClipSlab(origin.x, unitDir.x, box.min.x, box.max.x, tNear, tFar)) return std::nullopt;
    if (!ClipSlab(origin.y, unitDir.y, box.min.y, box.max.y, tNear, tFar)) return std::nullopt;
    if (!ClipSlab(origin.z, unitDir.z, box.min.z, box.max.z, tNear, tFar)) return std::nullopt;
    return tNear;
}

std::optional<float> RayHit(const Box& b, Vec3 origin, Vec3 unitDir, float maxDistance) {
    return RayHit(Bounds(b), origin, unitDir, maxDistance);
}

std::optional<float> RayHit(const Sphere& s, Vec3 origin, Vec3 unitDir, float maxDistance) {
    assert(std::fabs(Dot(unitDir, unitDir) - 1.0f) < 1e-3f);
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    Vec3 m = origin - s.center;
    float r2 = s.radius * s.radius;
    if (Dot(m, m) <= r2) return 0.0f;
    float b = Dot(m, unitDir);
    if (b > 0.0f) return std::nullopt;
    // Measuring the miss distance at the closest approach loses less precision than b*b - c.
    Vec3 closest = m - unitDir * b;
    float disc = r2 - Dot(closest, closest);
    if (disc < 0.0f) return std::nullopt;
    float t = std::max(-b - std::sqrt(disc), 0.0f);
    if (t > maxDistance) return std::nullopt;
    return t;
}

std::optional<float> RayHit(const Shape& s, Vec3 origin, Vec3 unitDir, float maxDistance) {
    return s.IsBox() ? RayHit(s.AsBox(), origin, unitDir, maxDistance)
                     : RayHit(s.AsSphere(), origin, unitDir, maxDistance);
}

std::optional<float> SegmentHit(const Shape& s, Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float length = Length(d);
    if (length == 0.0f) return Contains(s, a) ? std::optional<float>(0.0f) : std::nullopt;
    return RayHit(s, a, d * (1.0f / length), length);
}

}  // namespace engine
