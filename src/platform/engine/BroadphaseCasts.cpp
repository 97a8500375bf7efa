/*
 * Finds the nearest proxy along a ray, a segment or a moving shape's path by narrowing one mutable
 * Cast as hits come in. The public casts set up a Cast, directly or through RayCast, and RunCast
 * feeds it entries from the sorted strips, or from the whole array when the layout is out of date.
 * Each accepted hit shortens the reach, which shrinks the culling box and ends the strip walks
 * sooner. The casts read the runs and entries left by the last FindPairs and leave the broadphase
 * unchanged. The all-proxies variants bypass the strips and the culling and run the exact test on
 * every entry not skipped by its bits.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Broadphase.h"
#include "platform/engine/BroadphaseDetail.h"

namespace engine {

using namespace broadphase;

// One cast in progress: the path, the shape pushed along it (none for a ray), and the nearest hit so
// far, whose distance bounds everything still to be looked at.
struct Broadphase::Cast {
    Vec3 origin, dir;
    // The caller's limit at first, then the distance of the nearest hit.
    float reach = 0;
    // Borrowed, so the caller's shape must outlive the cast.
    const Shape* moving = nullptr;
    // Half the size of the moving shape's bounds, zero for a ray; widening the path by it lets
    // both kinds of cast share the same culling.
    Vec3 grow{};
    uint32_t skip = 0;
    CastFilter filter{};
    // Covers float rounding of points along the path, relative to the numbers involved, so the
    // culling never drops a shape the exact test would hit.
    float pad = 0;
    float lo[3] = {}, hi[3] = {};
    std::optional<CastHit> best;

    Cast(Vec3 o, Vec3 d, float maxDistance, const Shape* shape, uint32_t skipBits, CastFilter f)
        : origin(o), dir(d), reach(maxDistance), moving(shape), skip(skipBits), filter(f) {
        if (shape) {
            Aabb b = Bounds(*shape);
            grow = (b.max - b.min) * 0.5f;
        }
        // A ray from (100, 0, 0) with a limit of 50 has scale 150 and so a pad of about 0.0015.
        float scale = std::max({std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)}) + maxDistance +
                      std::max({grow.x, grow.y, grow.z});
        pad = 1e-5f * scale + 1e-6f;
        Fit();
    }

    float At(int axis, float t) const {
        const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
        return o[axis] + t * d[axis];
    }
    float Grow(int axis) const { return axis == 0 ? grow.x : (axis == 1 ? grow.y : grow.z); }

    // The bounds of what the path sweeps up to the nearest hit so far.
    void Fit() {
        // The direction may be negative, so either end can be the lower one: origin 10, direction
        // -1, reach 4 and grow 1 give 5 to 11 before padding.
        for (int k = 0; k < 3; ++k) {
            float a = At(k, 0), b = At(k, reach);
            lo[k] = std::min(a, b) - Grow(k) - pad;
            hi[k] = std::max(a, b) + Grow(k) + pad;
        }
    }

    // Runs the cheap rejections first and the exact test last. The box test reads the entry while
    // the exact test reads the shape by id, so an entry's bounds must enclose its current shape.
    void Visit(const Entry& e, const std::vector<Shape>& shapes) {
        if (e.bits & skip) return;
        if (e.lo[0] > hi[0] || e.hi[0] < lo[0] || e.lo[1] > hi[1] || e.hi[1] < lo[1] || e.lo[2] > hi[2] ||
            e.hi[2] < lo[2])
            return;
        // Asked only about proxies that survive the culling, so a filter can't count on seeing
        // every proxy or on any order of calls.
        if (filter.accept && !filter.accept(filter.context, e.id)) return;
        const Shape& s = shapes[e.id];
        std::optional<float> t = moving ? SweepHit(*moving, dir, reach, s) : RayHit(s, origin, dir, reach);
        // On equal distances the lower id wins whatever the visiting order, so walking strips and
        // scanning the array agree.
        if (!t || (best && (*t > best->distance || (*t == best->distance && e.id > best->id)))) return;
        best = CastHit{e.id, *t};
        reach = *t;
        Fit();
    }
};

// Strips in the order the path crosses them; in each, the entries from the path's near end on the
// sweep axis, until they start beyond the nearest hit so far.
template <int A, int S>
void Broadphase::CastStrips(Cast& cast) const {
    const Entry* e = entries.data();
    const float pad = cast.pad;
    const float dA = A == 0 ? cast.dir.x : (A == 1 ? cast.dir.y : cast.dir.z);
    const float dS = S == 0 ? cast.dir.x : (S == 1 ? cast.dir.y : cast.dir.z);
    const float oS = cast.At(S, 0);
    // An entry is filed under the strip of its lower edge, so one filed below the path may still
    // reach into it. With strips 4 wide and a path starting at 9, the search begins at strip 1,
    // which holds an entry spanning 7.5 to 9.5.
    const float gA = cast.Grow(A), gS = cast.Grow(S);
    // Small proxies are at most half a strip wide, so a whole strip of margin is safe from rounding.
    const int32_t first = StripIndex(cast.lo[S] - stripWidth);
    const int32_t last = StripIndex(cast.hi[S]);
    auto from = std::lower_bound(runs.begin(), runs.end(), first, [](const Run& r, int32_t s) { return r.strip < s; });
    auto to = std::upper_bound(from, runs.end(), last, [](int32_t s, const Run& r) { return s < r.strip; });

    auto visitRun = [&](const Run& run) {
        // Clips the path to the stretch t0 to t1 where it can touch this run's entries. Starting
        // at 0 with dS 0.5, a run spanning 4 to 6 is crossed from 8 to 12, before grow and pad.
        const float lowS = run.lowS - gS - pad, highS = run.highS + gS + pad;
        float t0 = 0, t1 = cast.reach;
        if (dS != 0) {
            float a = (lowS - oS) / dS, b = (highS - oS) / dS;
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a - pad);
            t1 = std::min(t1, b + pad);
            // Also drops runs that lie wholly beyond the nearest hit, since t1 starts from the
            // current reach.
            if (t0 > t1) return;
        } else if (oS < lowS || oS > highS) {
            return;
        }
        const Entry* begin = e + run.begin;
        const Entry* end = e + run.end;
        // Entries are sorted by lo alone, so the near end needs maxExtent: an entry starting below
        // the path may still extend into it.
        if (dA >= 0) {
            const float reachBelow = ReachBelow(cast.At(A, t0) - gA - pad, run.maxExtent);
            const Entry* q = std::partition_point(begin, end, [&](const Entry& x) { return x.lo[A] < reachBelow; });
            // The reach is read again at every step because Visit may have just shortened it.
            for (; q != end && q->lo[A] <= cast.At(A, std::min(t1, cast.reach)) + gA + pad; ++q) cast.Visit(*q, shapes);
        } else {
            // Moving down the axis, the walk starts at the last entry that begins at or below the
            // near end and goes backwards, so near entries still come first.
            const float top = cast.At(A, t0) + gA + pad;
            const Entry* q = std::partition_point(begin, end, [&](const Entry& x) { return x.lo[A] <= top; });
            while (q != begin) {
                --q;
                // Below this bound not even the run's longest entry reaches up to the far end of
                // the path.
                if (q->lo[A] < ReachBelow(cast.At(A, std::min(t1, cast.reach)) - gA - pad, run.maxExtent)) break;
                cast.Visit(*q, shapes);
            }
        }
    };
    if (dS >= 0) {
        for (auto run = from; run != to; ++run) visitRun(*run);
    } else {
        for (auto run = to; run != from;) visitRun(*--run);
    }
}

std::optional<CastHit> Broadphase::RunCast(Cast& cast) const {
    // Out-of-date runs could hide a proxy that has moved, so every entry is visited; the culling
    // box and the shrinking reach still apply.
    if (!layoutCurrent) {
        for (const Entry& q : entries) cast.Visit(q, shapes);
        return cast.best;
    }
    // Fixes both axes at compile time for the inner loops. The two axes differ, so 0, 4 and 8
    // don't occur and the default stands for 7.
    switch (sweepAxis * 3 + stripAxis) {
        case 1: CastStrips<0, 1>(cast); break;
        case 2: CastStrips<0, 2>(cast); break;
        case 3: CastStrips<1, 0>(cast); break;
        case 5: CastStrips<1, 2>(cast); break;
        case 6: CastStrips<2, 0>(cast); break;
        default: CastStrips<2, 1>(cast); break;
    }
    // The large ones, then those added since the last FindPairs.
    for (size_t i = largeBegin; i < entries.size(); ++i) cast.Visit(entries[i], shapes);
    return cast.best;
}

std::optional<CastHit> Broadphase::RayCast(Vec3 origin, Vec3 unitDir, float maxDistance, bool includeTriggers,
                                           CastFilter filter) const {
    // Written as a negation so that NaN is refused along with negative limits.
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    // Removed proxies keep their entries until the next FindPairs, so kDead is skipped in every
    // cast.
    Cast cast(origin, unitDir, maxDistance, nullptr, kDead | (includeTriggers ? 0 : kTrigger), filter);
    return RunCast(cast);
}

std::optional<CastHit> Broadphase::SegmentCast(Vec3 a, Vec3 b, bool includeTriggers) const {
    Vec3 d = b - a;
    float length = Length(d);
    if (length > 0.0f) return RayCast(a, d * (1.0f / length), length, includeTriggers);
    // A point: a ray of no length hits, at 0, exactly the shapes that contain it.
    return RayCast(a, {1, 0, 0}, 0.0f, includeTriggers);
}

std::optional<CastHit> Broadphase::ShapeCast(const Shape& shape, Vec3 unitDir, float maxDistance, bool includeTriggers,
                                             CastFilter filter) const {
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    // The path is that of the shape's center, with its half size added on each side by the Cast.
    Cast cast(shape.center, unitDir, maxDistance, &shape, kDead | (includeTriggers ? 0 : kTrigger), filter);
    return RunCast(cast);
}

namespace {

// A template because Entry is private to Broadphase and can't be named here. The limit given to
// the hit test stays fixed, and ties go to the lower id as in Cast::Visit.
template <typename E, typename Hit>
std::optional<CastHit> ScanEvery(const std::vector<E>& entries, uint32_t skip, Hit hit) {
    std::optional<CastHit> best;
    for (const E& e : entries) {
        if (e.bits & skip) continue;
        std::optional<float> t = hit(e.id);
        if (t && (!best || *t < best->distance || (*t == best->distance && e.id < best->id))) best = CastHit{e.id, *t};
    }
    return best;
}

}  // namespace

std::optional<CastHit> Broadphase::RayCastAllProxies(Vec3 origin, Vec3 unitDir, float maxDistance,
                                                     bool includeTriggers) const {
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    return ScanEvery(entries, kDead | (includeTriggers ? 0 : kTrigger),
                     [&](ProxyId id) { return RayHit(shapes[id], origin, unitDir, maxDistance); });
}

std::optional<CastHit> Broadphase::SegmentCastAllProxies(Vec3 a, Vec3 b, bool includeTriggers) const {
    return ScanEvery(entries, kDead | (includeTriggers ? 0 : kTrigger),
                     [&](ProxyId id) { return SegmentHit(shapes[id], a, b); });
}

std::optional<CastHit> Broadphase::ShapeCastAllProxies(const Shape& shape, Vec3 unitDir, float maxDistance,
                                                       bool includeTriggers) const {
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    return ScanEvery(entries, kDead | (includeTriggers ? 0 : kTrigger),
                     [&](ProxyId id) { return SweepHit(shape, unitDir, maxDistance, shapes[id]); });
}

}  // namespace engine
