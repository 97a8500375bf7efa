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

// The footprint, on the ground plane, of where a body's centre would touch an obstacle: a rectangle
// of half sizes hx, hz around (cx, cz) grown by radius r. Doubles keep the grazing cases exact
// enough at field coordinates.
struct RoundedRect {
    double cx, cz, hx, hz, r;

    // Signed distance from (px, pz) to the footprint, with the direction it grows fastest.
    double Distance(double px, double pz, double& nx, double& nz) const {
        double sx = px >= cx ? 1 : -1, sz = pz >= cz ? 1 : -1;
        double dx = std::fabs(px - cx) - hx, dz = std::fabs(pz - cz) - hz;
        if (dx > 0 && dz > 0) {
            double len = std::sqrt(dx * dx + dz * dz);
            nx = sx * dx / len;
            nz = sz * dz / len;
            return len - r;
        }
        if (dx > dz) {
            nx = sx;
            nz = 0;
        } else {
            nx = 0;
            nz = sz;
        }
        return std::max(dx, dz) - r;
    }

    // First entry of the segment p + t m, t in [0, 1], from outside into the footprint grown by grow.
    // The footprint is convex: its four side faces and four corner circles make its whole border.
    bool Entry(double px, double pz, double mx, double mz, double grow, double& t, double& nx, double& nz) const {
        const double rr = r + grow;
        double best = 2;
        auto face = [&](double m, double p, double lateralP, double lateralM, double centre, double half,
                        double lateralCentre, double lateralHalf, bool alongX) {
            if (m == 0) return;
            double side = m > 0 ? -1 : 1;
            double at = (centre + side * (half + rr) - p) / m;
            if (at < 0 || at >= best) return;
            if (std::fabs(lateralP + at * lateralM - lateralCentre) > lateralHalf) return;
            best = at;
            nx = alongX ? side : 0;
            nz = alongX ? 0 : side;
        };
        face(mx, px, pz, mz, cx, hx, cz, hz, true);
        face(mz, pz, px, mx, cz, hz, cx, hx, false);
        const double a = mx * mx + mz * mz;
        for (double kx : {cx - hx, cx + hx}) {
            for (double kz : {cz - hz, cz + hz}) {
                double ox = px - kx, oz = pz - kz;
                double b = ox * mx + oz * mz;
                if (b >= 0) continue;
                double c = ox * ox + oz * oz - rr * rr;
                double disc = b * b - a * c;
                if (disc < 0) continue;
                double at = c <= 0 ? 0 : (-b - std::sqrt(disc)) / a;
                if (at >= best) continue;
                best = at;
                double len = std::sqrt((ox + at * mx) * (ox + at * mx) + (oz + at * mz) * (oz + at * mz));
                nx = len > 0 ? (ox + at * mx) / len : 0;
                nz = len > 0 ? (oz + at * mz) / len : 1;
            }
        }
        if (best > 1) return false;
        t = best;
        return true;
    }
};

// Where the body's centre touches the obstacle at the body's own height; false when their heights
// do not overlap.
bool Footprint(const Shape& body, const Shape& obstacle, RoundedRect& out) {
    const double dy = std::fabs(double(body.center.y) - double(obstacle.center.y));
    const double ox = obstacle.center.x, oz = obstacle.center.z;
    if (body.IsBox() && obstacle.IsBox()) {
        if (dy >= double(body.halfExtents.y) + obstacle.halfExtents.y) return false;
        out = {ox, oz, double(body.halfExtents.x) + obstacle.halfExtents.x,
               double(body.halfExtents.z) + obstacle.halfExtents.z, 0};
        return true;
    }
    // A sphere meets the other shape's slab at its height in a circle of this radius.
    double radius = body.IsBox() ? 0 : body.radius;
    radius += obstacle.IsBox() ? 0 : obstacle.radius;
    const double slab = body.IsBox() ? body.halfExtents.y : (obstacle.IsBox() ? obstacle.halfExtents.y : 0);
    const double gap = std::max(0.0, dy - slab);
    if (gap >= radius) return false;
    const Vec3 half = body.IsBox() ? body.halfExtents : (obstacle.IsBox() ? obstacle.halfExtents : Vec3{});
    out = {ox, oz, half.x, half.z, std::sqrt(radius * radius - gap * gap)};
    return true;
}

}  // namespace

GroundSweep SweepOnGround(const Shape& body, Vec3 motion, const Shape& obstacle, float skin) {
    GroundSweep sweep;
    RoundedRect f;
    if (!Footprint(body, obstacle, f)) return sweep;
    const double px = body.center.x, pz = body.center.z, mx = motion.x, mz = motion.z;
    double nx = 0, nz = 0, t = 0;
    double distance = f.Distance(px, pz, nx, nz);
    if (distance < -double(skin)) {
        sweep.result = GroundSweep::Result::Inside;
        return sweep;
    }
    if (distance > double(skin) && !f.Entry(px, pz, mx, mz, skin, t, nx, nz)) return sweep;
    // Along the surface or away from it is free.
    if (nx * mx + nz * mz >= 0) return sweep;
    sweep.result = GroundSweep::Result::Hit;
    sweep.fraction = float(t);
    sweep.normal = {float(nx), 0, float(nz)};
    return sweep;
}

std::optional<GroundPenetration> PenetrationOnGround(const Shape& body, const Shape& obstacle) {
    RoundedRect f;
    if (!Footprint(body, obstacle, f)) return std::nullopt;
    double nx = 0, nz = 0;
    const double distance = f.Distance(body.center.x, body.center.z, nx, nz);
    if (!(distance < 0)) return std::nullopt;
    return GroundPenetration{float(-distance), {float(nx), 0, float(nz)}};
}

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

namespace engine {

namespace {

float Component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Entry of the ray into the side of a cylinder of radius r along axis k through point p, between
// p - half and p + half on that axis. Only the curved side counts: its ends lie inside the corner
// spheres of the rounded box.
std::optional<float> RayHitEdge(Vec3 origin, Vec3 unitDir, float maxDistance, Vec3 p, int k, float half, float r) {
    const int u = (k + 1) % 3, v = (k + 2) % 3;
    const float ou = Component(origin, u) - Component(p, u), ov = Component(origin, v) - Component(p, v);
    const float du = Component(unitDir, u), dv = Component(unitDir, v);
    const float a = du * du + dv * dv;
    if (a == 0) return std::nullopt;
    const float b = ou * du + ov * dv;
    const float c = ou * ou + ov * ov - r * r;
    if (c <= 0 || b >= 0) return std::nullopt;
    const float disc = b * b - a * c;
    if (disc < 0) return std::nullopt;
    const float t = (-b - std::sqrt(disc)) / a;
    if (t > maxDistance) return std::nullopt;
    const float along = Component(origin, k) + t * Component(unitDir, k) - Component(p, k);
    if (std::fabs(along) > half) return std::nullopt;
    return t;
}

// The ray against a box of half sizes half grown by radius r on every side, rounded.
std::optional<float> RayHitRounded(Vec3 centre, Vec3 half, float r, Vec3 origin, Vec3 unitDir, float maxDistance) {
    const Aabb core{centre - half, centre + half};
    if (SquaredDistance(origin, core) <= r * r) return 0.0f;
    std::optional<float> best;
    auto take = [&](std::optional<float> t) {
        if (t && (!best || *t < *best)) best = t;
    };
    // The box grown along one axis at a time, the twelve edges, the eight corners: their union.
    for (int k = 0; k < 3; ++k) {
        Vec3 grow{k == 0 ? r : 0, k == 1 ? r : 0, k == 2 ? r : 0};
        take(RayHit(Aabb{core.min - grow, core.max + grow}, origin, unitDir, maxDistance));
    }
    const float h[3] = {half.x, half.y, half.z};
    for (int k = 0; k < 3; ++k) {
        const int u = (k + 1) % 3, v = (k + 2) % 3;
        for (float su : {-1.0f, 1.0f}) {
            for (float sv : {-1.0f, 1.0f}) {
                float offset[3] = {0, 0, 0};
                offset[u] = su * h[u];
                offset[v] = sv * h[v];
                take(RayHitEdge(origin, unitDir, maxDistance, centre + Vec3{offset[0], offset[1], offset[2]}, k, h[k],
                                r));
            }
        }
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                take(RayHit(Sphere{centre + Vec3{sx * half.x, sy * half.y, sz * half.z}, r}, origin, unitDir,
                            maxDistance));
    return best;
}

}  // namespace

std::optional<float> SweepHit(const Shape& moving, Vec3 unitDir, float maxDistance, const Shape& obstacle) {
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    const Vec3 origin = moving.center;
    if (moving.IsBox() && obstacle.IsBox())
        return RayHit(Box{obstacle.center, moving.halfExtents + obstacle.halfExtents}, origin, unitDir, maxDistance);
    if (!moving.IsBox() && !obstacle.IsBox())
        return RayHit(Sphere{obstacle.center, moving.radius + obstacle.radius}, origin, unitDir, maxDistance);
    // A sphere against a box meets it where a box against a sphere does, from the other side.
    const float r = moving.IsBox() ? obstacle.radius : moving.radius;
    const Vec3 half = moving.IsBox() ? moving.halfExtents : obstacle.halfExtents;
    if (r == 0) return RayHit(Box{obstacle.center, half}, origin, unitDir, maxDistance);
    return RayHitRounded(obstacle.center, half, r, origin, unitDir, maxDistance);
}

}  // namespace engine
