#include <algorithm>
#include <bit>
#include <cassert>

#include "platform/engine/Broadphase.h"
#include "platform/engine/BroadphaseDetail.h"

namespace engine {

using namespace broadphase;

namespace {

// Rechecking the layout is cheap but not free; scenes change shape slowly.
constexpr uint32_t kLayoutCheckInterval = 16;
// Drivers must be under this fraction (1/n) of all proxies before searching around them pays.
constexpr size_t kDriverShareLimit = 3;
// Below this, or when pairs are few for the id range, std::sort beats clearing a counting array.
constexpr size_t kCountingSortMinPairs = 64;

}  // namespace

template <int A>
bool Broadphase::InsertionSort() {
    Entry* e = entries.data();
    const size_t n = sortedCount;
    // Past about n log n moves the order is far from last frame's and a full sort is cheaper.
    const size_t budget = entries.size() * (1 + std::bit_width(entries.size())) + 64;
    size_t moves = 0;
    for (size_t i = 1; i < n; ++i) {
        if (!SortsBefore(e[i], e[i - 1], A)) continue;
        Entry x = e[i];
        size_t j = i;
        do {
            e[j] = e[j - 1];
            slots[e[j].id] = uint32_t(j);
            --j;
        } while (j > 0 && SortsBefore(x, e[j - 1], A));
        e[j] = x;
        slots[x.id] = uint32_t(j);
        moves += i - j;
        if (moves > budget) return false;
    }
    return true;
}

// New entries sit unsorted at the end; sorting just them and merging from the back moves only
// the old entries that belong after the smallest new one.
template <int A>
void Broadphase::MergeAdded() {
    const size_t n = entries.size();
    if (sortedCount == n) return;
    auto before = [](const Entry& x, const Entry& y) { return SortsBefore(x, y, A); };
    addedScratch.assign(entries.begin() + std::ptrdiff_t(sortedCount), entries.end());
    std::sort(addedScratch.begin(), addedScratch.end(), before);
    size_t old = sortedCount, added = addedScratch.size(), w = n;
    while (added > 0) {
        if (old > 0 && before(addedScratch[added - 1], entries[old - 1])) {
            entries[--w] = entries[--old];
        } else {
            entries[--w] = addedScratch[--added];
        }
        slots[entries[w].id] = uint32_t(w);
    }
}

template <int A>
void Broadphase::FullSort() {
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return SortsBefore(x, y, A); });
    for (size_t i = 0; i < entries.size(); ++i) slots[entries[i].id] = uint32_t(i);
}

// A large proxy meets small ones strip by strip; a small one lies in exactly one strip, so no pair repeats.
template <int A, int S>
void Broadphase::QueryLarge(const Entry& p, std::vector<ProxyPair>& out) const {
    // Small proxies are at most half a strip wide, so a whole strip of margin is safe from rounding.
    const int32_t first = StripIndex(p.lo[S] - stripWidth);
    const int32_t last = StripIndex(p.hi[S]);
    const float from = p.lo[A] - stripWidth;
    auto run = std::lower_bound(runs.begin(), runs.end(), first, [](const Run& r, int32_t s) { return r.strip < s; });
    for (; run != runs.end() && run->strip <= last; ++run) {
        const Entry* end = entries.data() + run->end;
        const Entry* q =
            std::partition_point(entries.data() + run->begin, end, [from](const Entry& x) { return x.lo[A] < from; });
        for (; q != end && q->lo[A] <= p.hi[A]; ++q)
            if (MayPair(p, *q)) Confirm(p, *q, shapes, out);
    }
}

template <int A, int S>
void Broadphase::SortAndSweep(std::vector<ProxyPair>& out, bool fullSort) {
    assert(sortedCount <= entries.size());
    if (fullSort || !InsertionSort<A>()) {
        FullSort<A>();
    } else {
        MergeAdded<A>();
    }
    sortedCount = entries.size();

    const Entry* e = entries.data();
    const size_t n = entries.size();
    largeBegin = n;
    while (largeBegin > 0 && e[largeBegin - 1].strip == kLargeStrip) --largeBegin;
    runs.clear();
    for (size_t r = 0; r < largeBegin;) {
        Run run{e[r].strip, uint32_t(r), 0, 0.0f, e[r].lo[S], e[r].hi[S]};
        size_t end = r;
        for (; end < largeBegin && e[end].strip == run.strip; ++end) {
            run.maxExtent = std::max(run.maxExtent, e[end].hi[A] - e[end].lo[A]);
            run.lowS = std::min(run.lowS, e[end].lo[S]);
            run.highS = std::max(run.highS, e[end].hi[S]);
        }
        run.end = uint32_t(end);
        runs.push_back(run);
        r = end;
    }

    // Every reported pair holds a trigger and a mover. When either kind is scarce, searching around
    // just those beats sweeping everyone, even though each search looks both ways.
    const bool triggersScarcer = triggerCount <= movingCount;
    const size_t drivers = triggersScarcer ? triggerCount : movingCount;
    if (drivers * kDriverShareLimit < aliveCount) {
        SweepFromDrivers<A, S>(triggersScarcer ? kTrigger : kMoving, out);
    } else {
        SweepAll<A, S>(out);
    }

    // Large proxies: among themselves by a plain sweep, against small ones strip by strip.
    for (size_t i = largeBegin; i < n; ++i) {
        const Entry& p = e[i];
        for (size_t j = i + 1; j < n && e[j].lo[A] <= p.hi[A]; ++j)
            if (MayPair(p, e[j])) Confirm(p, e[j], shapes, out);
        QueryLarge<A, S>(p, out);
    }
}

template <int A, int S>
void Broadphase::SweepAll(std::vector<ProxyPair>& out) const {
    const Entry* e = entries.data();
    for (size_t k = 0; k < runs.size(); ++k) {
        // Sorted by lo, so every later entry starting before p ends overlaps it on the sweep axis.
        for (size_t i = runs[k].begin; i < runs[k].end; ++i) {
            const Entry& p = e[i];
            for (size_t j = i + 1; j < runs[k].end && e[j].lo[A] <= p.hi[A]; ++j)
                if (MayPair(p, e[j])) Confirm(p, e[j], shapes, out);
        }
        if (k == 0 || runs[k - 1].strip + 1 != runs[k].strip) continue;
        // Small proxies reach at most into the next strip. Merging the two by lo, each entry scans
        // the other strip from the merge point, so every crossing pair is met once. Only entries
        // near the shared edge can cross it; the strips' extremes say which.
        size_t x = runs[k - 1].begin, xEnd = runs[k - 1].end, y = runs[k].begin, yEnd = runs[k].end;
        const float lowestAbove = runs[k].lowS, highestBelow = runs[k - 1].highS;
        while (x < xEnd && y < yEnd) {
            if (e[x].lo[A] <= e[y].lo[A]) {
                const Entry& p = e[x++];
                if (p.hi[S] < lowestAbove) continue;
                for (size_t j = y; j < yEnd && e[j].lo[A] <= p.hi[A]; ++j)
                    if (MayPair(p, e[j])) Confirm(p, e[j], shapes, out);
            } else {
                const Entry& p = e[y++];
                if (p.lo[S] > highestBelow) continue;
                for (size_t j = x; j < xEnd && e[j].lo[A] <= p.hi[A]; ++j)
                    if (MayPair(p, e[j])) Confirm(p, e[j], shapes, out);
            }
        }
    }
}

// Each driver looks at everything around it. Two drivers see each other twice, so only the one
// earlier in the array reports their pair.
template <int A, int S>
void Broadphase::SweepFromDrivers(uint32_t driverBit, std::vector<ProxyPair>& out) const {
    const Entry* e = entries.data();
    for (size_t k = 0; k < runs.size(); ++k) {
        const Run& run = runs[k];
        const Run* below = (k > 0 && runs[k - 1].strip + 1 == run.strip) ? &runs[k - 1] : nullptr;
        const Run* above = (k + 1 < runs.size() && runs[k + 1].strip == run.strip + 1) ? &runs[k + 1] : nullptr;
        for (size_t i = run.begin; i < run.end; ++i) {
            const Entry& d = e[i];
            if (!(d.bits & driverBit)) continue;
            const float from = ReachBelow(d.lo[A], run.maxExtent);
            for (size_t j = i; j-- > run.begin && e[j].lo[A] >= from;)
                if (!(e[j].bits & driverBit) && MayPair(d, e[j])) Confirm(d, e[j], shapes, out);
            for (size_t j = i + 1; j < run.end && e[j].lo[A] <= d.hi[A]; ++j)
                if (MayPair(d, e[j])) Confirm(d, e[j], shapes, out);
            if (below && d.lo[S] <= below->highS) ScanNeighbour<A>(d, i, *below, driverBit, out);
            if (above && d.hi[S] >= above->lowS) ScanNeighbour<A>(d, i, *above, driverBit, out);
        }
    }
}

template <int A>
void Broadphase::ScanNeighbour(const Entry& d, size_t di, const Run& run, uint32_t driverBit,
                               std::vector<ProxyPair>& out) const {
    const Entry* e = entries.data();
    const float from = ReachBelow(d.lo[A], run.maxExtent);
    const Entry* q =
        std::partition_point(e + run.begin, e + run.end, [from](const Entry& x) { return x.lo[A] < from; });
    for (; q != e + run.end && q->lo[A] <= d.hi[A]; ++q) {
        if ((q->bits & driverBit) && size_t(q - e) < di) continue;
        if (MayPair(d, *q)) Confirm(d, *q, shapes, out);
    }
}

void Broadphase::SortPairs(std::vector<ProxyPair>& pairs) {
    const size_t range = shapes.size();
    if (pairs.size() < kCountingSortMinPairs || pairs.size() < range / 16) {
        std::sort(pairs.begin(), pairs.end());
        return;
    }
    // Two stable counting passes, second id then first: linear in pairs plus the id range.
    pairScratch.resize(pairs.size());
    counts.assign(range + 1, 0);
    for (const ProxyPair& p : pairs) ++counts[p.second + 1];
    for (size_t i = 1; i <= range; ++i) counts[i] += counts[i - 1];
    for (const ProxyPair& p : pairs) pairScratch[counts[p.second]++] = p;
    counts.assign(range + 1, 0);
    for (const ProxyPair& p : pairScratch) ++counts[p.first + 1];
    for (size_t i = 1; i <= range; ++i) counts[i] += counts[i - 1];
    for (const ProxyPair& p : pairScratch) pairs[counts[p.first]++] = p;
}

void Broadphase::FindPairs(std::vector<ProxyPair>& out) {
    out.clear();
    RecycleIds();
    if (deadEntries > 0) CompactRemoved();
    bool fullSort = false;
    if (!layoutChosen || ++framesSinceLayoutCheck >= kLayoutCheckInterval) fullSort = ChooseLayout();
    switch (sweepAxis * 3 + stripAxis) {
        case 1: SortAndSweep<0, 1>(out, fullSort); break;
        case 2: SortAndSweep<0, 2>(out, fullSort); break;
        case 3: SortAndSweep<1, 0>(out, fullSort); break;
        case 5: SortAndSweep<1, 2>(out, fullSort); break;
        case 6: SortAndSweep<2, 0>(out, fullSort); break;
        default: SortAndSweep<2, 1>(out, fullSort); break;
    }
    SortPairs(out);
    layoutCurrent = true;
}

void Broadphase::FindPairsAllPairs(std::vector<ProxyPair>& out) const {
    out.clear();
    const size_t n = shapes.size();
    for (size_t a = 0; a < n; ++a) {
        const uint32_t bitsA = bits[a];
        if (!(bitsA & kAlive)) continue;
        const Aabb boundsA = bounds[a];
        for (size_t b = a + 1; b < n; ++b) {
            const uint32_t bitsB = bits[b];
            if (!(bitsB & kAlive) || ((bitsA | bitsB) & kPairMask) != kPairMask) continue;
            if (!Overlaps(boundsA, bounds[b]) || !Overlaps(shapes[a], shapes[b])) continue;
            out.emplace_back(ProxyId(a), ProxyId(b));
        }
    }
}

void DiffPairs(const std::vector<ProxyPair>& previous, const std::vector<ProxyPair>& current,
               std::vector<ProxyPair>& entered, std::vector<ProxyPair>& exited) {
    assert(std::is_sorted(previous.begin(), previous.end()));
    assert(std::is_sorted(current.begin(), current.end()));
    entered.clear();
    exited.clear();
    auto p = previous.begin();
    auto c = current.begin();
    while (p != previous.end() && c != current.end()) {
        if (*p < *c) {
            exited.push_back(*p++);
        } else if (*c < *p) {
            entered.push_back(*c++);
        } else {
            ++p;
            ++c;
        }
    }
    exited.insert(exited.end(), p, previous.end());
    entered.insert(entered.end(), c, current.end());
}

}  // namespace engine
