/*
 * Collects the proxies whose bounds overlap a box, testing only entries near it while the strip
 * layout is current and every entry otherwise. QueryBounds picks the route and the axes;
 * QueryStrips narrows first by strip, then by the sweep order within each run. Results are
 * appended to the caller's list, which is never cleared here.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Broadphase.h"
#include "platform/engine/BroadphaseDetail.h"

namespace engine {

using namespace broadphase;

// Strip runs end before largeBegin and the last loop starts there, so no entry is reported twice.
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
        // For a box from 10 to 12 and a longest entry of 3, the scan starts at entries with lo
        // just under 7 and stops past 12.
        const float from = ReachBelow(lo[A], run->maxExtent);
        const Entry* end = e + run->end;
        const Entry* q = FirstNotBelow<A>(e + run->begin, end, from);
        for (; q != end && q->lo[A] <= hi[A]; ++q) visit(*q);
    }
    for (size_t i = largeBegin; i < entries.size(); ++i) visit(e[i]);
}

void Broadphase::QueryBounds(const Aabb& box, bool includeTriggers, std::vector<ProxyId>& out) const {
    const uint32_t skip = kDead | (includeTriggers ? 0 : kTrigger);
    // The order can't be searched once bounds have changed, but the box test itself needs no
    // order.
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
