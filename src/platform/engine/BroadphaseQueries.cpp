#include <algorithm>
#include <cmath>

#include "platform/engine/Broadphase.h"
#include "platform/engine/BroadphaseDetail.h"

namespace engine {

using namespace broadphase;

namespace {

// Padded so float rounding of the end point never culls a shape the exact test would hit.
Aabb RayBounds(Vec3 origin, Vec3 unitDir, float reach) {
    Vec3 end = origin + unitDir * reach;
    auto pad = [reach](float a, float b) { return 1e-6f * (std::fabs(a) + std::fabs(b) + reach); };
    Vec3 p{pad(origin.x, end.x), pad(origin.y, end.y), pad(origin.z, end.z)};
    Vec3 lo{std::min(origin.x, end.x), std::min(origin.y, end.y), std::min(origin.z, end.z)};
    Vec3 hi{std::max(origin.x, end.x), std::max(origin.y, end.y), std::max(origin.z, end.z)};
    return {lo - p, hi + p};
}

}  // namespace

std::optional<CastHit> Broadphase::RayCast(Vec3 origin, Vec3 unitDir, float maxDistance, bool includeTriggers) const {
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    const uint32_t skip = kDead | (includeTriggers ? 0 : kTrigger);
    std::optional<CastHit> best;
    float reach = maxDistance;
    Aabb ray = RayBounds(origin, unitDir, reach);
    for (const Entry& e : entries) {
        if (e.bits & skip) continue;
        if (e.lo[0] > ray.max.x || e.hi[0] < ray.min.x || e.lo[1] > ray.max.y || e.hi[1] < ray.min.y ||
            e.lo[2] > ray.max.z || e.hi[2] < ray.min.z)
            continue;
        std::optional<float> t = RayHit(shapes[e.id], origin, unitDir, reach);
        if (!t) continue;
        if (best && (*t > best->distance || (*t == best->distance && e.id > best->id))) continue;
        best = CastHit{e.id, *t};
        reach = *t;
        ray = RayBounds(origin, unitDir, reach);
    }
    return best;
}

std::optional<CastHit> Broadphase::SegmentCast(Vec3 a, Vec3 b, bool includeTriggers) const {
    Vec3 d = b - a;
    float length = Length(d);
    if (length > 0.0f) return RayCast(a, d * (1.0f / length), length, includeTriggers);
    // A point: any shape containing it, lowest id first.
    const uint32_t skip = kDead | (includeTriggers ? 0 : kTrigger);
    std::optional<CastHit> best;
    for (const Entry& e : entries) {
        if ((e.bits & skip) || (best && e.id > best->id)) continue;
        if (Contains(shapes[e.id], a)) best = CastHit{e.id, 0.0f};
    }
    return best;
}

template <int A, int S>
void Broadphase::QueryStrips(const Aabb& box, uint32_t skip, std::vector<ProxyId>& out) const {
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    auto visit = [&](const Entry& q) {
        if (!(q.bits & skip) && InBox(q, box)) out.push_back(q.id);
    };
    const Entry* e = entries.data();
    // Small proxies are at most half a strip wide, so a whole strip of margin is safe from rounding.
    const int32_t first = StripIndex(lo[S] - stripWidth);
    const int32_t last = StripIndex(hi[S]);
    auto run = std::lower_bound(runs.begin(), runs.end(), first, [](const Run& r, int32_t s) { return r.strip < s; });
    for (; run != runs.end() && run->strip <= last; ++run) {
        if (run->highS < lo[S] || run->lowS > hi[S]) continue;
        const float from = ReachBelow(lo[A], run->maxExtent);
        const Entry* end = e + run->end;
        const Entry* q = std::partition_point(e + run->begin, end, [from](const Entry& x) { return x.lo[A] < from; });
        for (; q != end && q->lo[A] <= hi[A]; ++q) visit(*q);
    }
    for (size_t i = largeBegin; i < entries.size(); ++i) visit(e[i]);
}

void Broadphase::QueryBounds(const Aabb& box, bool includeTriggers, std::vector<ProxyId>& out) const {
    const uint32_t skip = kDead | (includeTriggers ? 0 : kTrigger);
    if (!layoutCurrent) {
        for (const Entry& q : entries)
            if (!(q.bits & skip) && InBox(q, box)) out.push_back(q.id);
        return;
    }
    switch (sweepAxis * 3 + stripAxis) {
        case 1: QueryStrips<0, 1>(box, skip, out); break;
        case 2: QueryStrips<0, 2>(box, skip, out); break;
        case 3: QueryStrips<1, 0>(box, skip, out); break;
        case 5: QueryStrips<1, 2>(box, skip, out); break;
        case 6: QueryStrips<2, 0>(box, skip, out); break;
        default: QueryStrips<2, 1>(box, skip, out); break;
    }
}

}  // namespace engine
