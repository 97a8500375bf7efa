#include "platform/engine/Broadphase.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr uint32_t kTrigger = 1;
constexpr uint32_t kMoving = 2;
constexpr uint32_t kPairMask = kTrigger | kMoving;
constexpr uint32_t kBox = 4;
constexpr uint32_t kDead = 8;    // Entries only: waiting for compaction.
constexpr uint32_t kAlive = 16;  // Per-id bits only.

// Rechecking the layout is cheap but not free; scenes change shape slowly.
constexpr uint32_t kLayoutCheckInterval = 16;
constexpr size_t kLayoutSamples = 1024;
// Hysteresis so similar axes or sizes do not trade places and force full sorts.
constexpr double kLayoutSwitchRatio = 1.5;
// Strips are this many typical proxies wide; a proxy over half a strip counts as large.
constexpr float kStripWidthInMedians = 4.0f;
// Sorts after every strip; far-off coordinates share the outermost strips instead of overflowing.
constexpr int32_t kLargeStrip = std::numeric_limits<int32_t>::max();
constexpr float kStripLimit = float(1 << 30);
// Drivers must be under this fraction (1/n) of all proxies before searching around them pays.
constexpr size_t kDriverShareLimit = 3;
// Below this, or when pairs are few for the id range, std::sort beats clearing a counting array.
constexpr size_t kCountingSortMinPairs = 64;

uint32_t FlagBits(ProxyFlags flags) { return (flags.trigger ? kTrigger : 0) | (flags.moving ? kMoving : 0); }

[[maybe_unused]] bool IsValid(const Shape& s) {
    auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!finite(s.center)) return false;
    if (s.IsBox()) return finite(s.halfExtents) && s.halfExtents.x >= 0 && s.halfExtents.y >= 0 && s.halfExtents.z >= 0;
    return std::isfinite(s.radius) && s.radius >= 0;
}

// Padded so float rounding of the end point never culls a shape the exact test would hit.
Aabb RayBounds(Vec3 origin, Vec3 unitDir, float reach) {
    Vec3 end = origin + unitDir * reach;
    auto pad = [reach](float a, float b) { return 1e-6f * (std::fabs(a) + std::fabs(b) + reach); };
    Vec3 p{pad(origin.x, end.x), pad(origin.y, end.y), pad(origin.z, end.z)};
    Vec3 lo{std::min(origin.x, end.x), std::min(origin.y, end.y), std::min(origin.z, end.z)};
    Vec3 hi{std::max(origin.x, end.x), std::max(origin.y, end.y), std::max(origin.z, end.z)};
    return {lo - p, hi + p};
}

template <typename E>
bool SortsBefore(const E& a, const E& b, int axis) {
    return a.strip < b.strip || (a.strip == b.strip && a.lo[axis] < b.lo[axis]);
}

// Any pair within this much of an entry's lo on the sweep axis may overlap it from below; the pad
// covers rounding in hi - lo and in the subtraction, relative to the numbers involved.
inline float ReachBelow(float lo, float maxExtent) { return lo - maxExtent - 0x1p-20f * (maxExtent + std::fabs(lo)); }

// Each comparison alone is a coin flip; combined without branches the test is nearly always false.
template <typename E>
inline bool MayPair(const E& p, const E& q) {
    return (q.lo[0] <= p.hi[0]) & (p.lo[0] <= q.hi[0]) & (q.lo[1] <= p.hi[1]) & (p.lo[1] <= q.hi[1]) &
           (q.lo[2] <= p.hi[2]) & (p.lo[2] <= q.hi[2]) & (((p.bits | q.bits) & kPairMask) == kPairMask);
}

// Kept out of line so the scanning loops stay small.
template <typename E>
void Confirm(const E& p, const E& q, const std::vector<Shape>& shapes, std::vector<ProxyPair>& out) {
    // Two boxes overlap exactly when their bounds do.
    if (!(p.bits & q.bits & kBox) && !Overlaps(shapes[p.id], shapes[q.id])) return;
    out.emplace_back(std::min(p.id, q.id), std::max(p.id, q.id));
}

template <typename E>
bool InBox(const E& q, const Aabb& box) {
    return q.lo[0] <= box.max.x && box.min.x <= q.hi[0] && q.lo[1] <= box.max.y && box.min.y <= q.hi[1] &&
           q.lo[2] <= box.max.z && box.min.z <= q.hi[2];
}

}  // namespace

inline int32_t Broadphase::StripIndex(float s) const {
    return int32_t(std::clamp(std::floor(s * invStripWidth), -kStripLimit, kStripLimit));
}

inline int32_t Broadphase::StripOf(const Entry& e) const {
    float extent = std::max(e.hi[sweepAxis] - e.lo[sweepAxis], e.hi[stripAxis] - e.lo[stripAxis]);
    return extent > 0.5f * stripWidth ? kLargeStrip : StripIndex(e.lo[stripAxis]);
}

void Broadphase::Reserve(size_t proxies) {
    shapes.reserve(proxies);
    bounds.reserve(proxies);
    bits.reserve(proxies);
    userData.reserve(proxies);
    slots.reserve(proxies);
    states.reserve(proxies);
    entries.reserve(proxies);
    addedScratch.reserve(proxies);
    runs.reserve(proxies);
    extentScratch.reserve(std::min(proxies, kLayoutSamples + 1));
    freeIds.reserve(proxies);
    removedThisFrame.reserve(proxies);
    removedLastFrame.reserve(proxies);
    counts.reserve(proxies + 1);
}

ProxyId Broadphase::Add(const Shape& shape, ProxyFlags flags, uint32_t data) {
    assert(IsValid(shape));
    ProxyId id;
    if (!freeIds.empty()) {
        id = freeIds.back();
        freeIds.pop_back();
    } else {
        assert(shapes.size() < std::numeric_limits<ProxyId>::max());
        id = ProxyId(shapes.size());
        shapes.emplace_back();
        bounds.emplace_back();
        bits.push_back(0);
        userData.push_back(0);
        slots.push_back(0);
        states.push_back(State::Free);
        // Every id can be removed, waiting or free at once, and each has at most one entry and one strip:
        // the room grows with the ids, so switching colliders off and on again never allocates.
        if (freeIds.capacity() < shapes.size()) {
            const size_t room = shapes.capacity();
            freeIds.reserve(room);
            removedThisFrame.reserve(room);
            removedLastFrame.reserve(room);
            addedScratch.reserve(room);
            entries.reserve(room);
            runs.reserve(room);
        }
    }
    states[id] = State::Alive;
    userData[id] = data;
    slots[id] = uint32_t(entries.size());
    entries.push_back(Entry{{}, {}, 0, id, 0});
    bits[id] = uint8_t(kAlive);
    WriteBounds(id, shape);
    SetFlags(id, flags);
    ++aliveCount;
    return id;
}

void Broadphase::Update(ProxyId id, const Shape& shape) {
    assert(IsAlive(id));
    assert(IsValid(shape));
    WriteBounds(id, shape);
}

void Broadphase::WriteBounds(ProxyId id, const Shape& shape) {
    // A new proxy joins the unsorted tail, which queries scan; a moved one may leave its place.
    if (slots[id] < sortedCount) layoutCurrent = false;
    Aabb b = Bounds(shape);
    shapes[id] = shape;
    bounds[id] = b;
    uint32_t box = shape.IsBox() ? kBox : 0;
    bits[id] = uint8_t((bits[id] & ~kBox) | box);
    Entry& e = entries[slots[id]];
    e.lo[0] = b.min.x;
    e.lo[1] = b.min.y;
    e.lo[2] = b.min.z;
    e.hi[0] = b.max.x;
    e.hi[1] = b.max.y;
    e.hi[2] = b.max.z;
    e.bits = (e.bits & ~kBox) | box;
    e.strip = StripOf(e);
}

void Broadphase::SetFlags(ProxyId id, ProxyFlags flags) {
    assert(IsAlive(id));
    uint32_t f = FlagBits(flags);
    CountFlags(bits[id], -1);
    CountFlags(f, +1);
    bits[id] = uint8_t((bits[id] & ~kPairMask) | f);
    Entry& e = entries[slots[id]];
    e.bits = (e.bits & ~kPairMask) | f;
}

void Broadphase::CountFlags(uint32_t flagBits, int sign) {
    if (flagBits & kTrigger) triggerCount += size_t(sign);
    if (flagBits & kMoving) movingCount += size_t(sign);
}

void Broadphase::Remove(ProxyId id) {
    assert(IsAlive(id));
    CountFlags(bits[id], -1);
    entries[slots[id]].bits = kDead;
    ++deadEntries;
    bits[id] = 0;
    states[id] = State::Removed;
    removedThisFrame.push_back(id);
    --aliveCount;
}

bool Broadphase::IsAlive(ProxyId id) const { return id < states.size() && states[id] == State::Alive; }

uint32_t Broadphase::UserData(ProxyId id) const {
    assert(id < states.size() && states[id] != State::Free);
    return userData[id];
}

const Shape& Broadphase::ShapeOf(ProxyId id) const {
    assert(IsAlive(id));
    return shapes[id];
}

ProxyFlags Broadphase::FlagsOf(ProxyId id) const {
    assert(IsAlive(id));
    return {(bits[id] & kTrigger) != 0, (bits[id] & kMoving) != 0};
}

void Broadphase::RecycleIds() {
    for (ProxyId id : removedLastFrame) states[id] = State::Free;
    freeIds.insert(freeIds.end(), removedLastFrame.begin(), removedLastFrame.end());
    removedLastFrame.clear();
    std::swap(removedLastFrame, removedThisFrame);
}

void Broadphase::CompactRemoved() {
    size_t w = 0;
    size_t sortedLeft = sortedCount;
    for (size_t r = 0; r < entries.size(); ++r) {
        if (entries[r].bits & kDead) {
            if (r < sortedCount) --sortedLeft;
            continue;
        }
        if (w != r) {
            entries[w] = entries[r];
            slots[entries[w].id] = uint32_t(w);
        }
        ++w;
    }
    entries.resize(w);
    sortedCount = sortedLeft;
    deadEntries = 0;
}

bool Broadphase::ChooseLayout() {
    framesSinceLayoutCheck = 0;
    // Nothing to measure yet; decide once there is.
    if (entries.empty()) return false;
    // A thousand samples judge the layout as well as every entry would, without a spike at large counts.
    const size_t stride = std::max<size_t>(1, entries.size() / kLayoutSamples);
    double sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
    size_t samples = 0;
    for (size_t i = 0; i < entries.size(); i += stride, ++samples) {
        for (int k = 0; k < 3; ++k) {
            double c = double(entries[i].lo[k]) + double(entries[i].hi[k]);
            sum[k] += c;
            squares[k] += c * c;
        }
    }
    double n = double(std::max<size_t>(samples, 1));
    double spread[3];
    for (int k = 0; k < 3; ++k) spread[k] = std::max(0.0, squares[k] / n - (sum[k] / n) * (sum[k] / n));

    bool first = !layoutChosen;
    layoutChosen = true;
    int a = sweepAxis, s = stripAxis;
    int widest = int(std::max_element(spread, spread + 3) - spread);
    if (first || (widest != a && spread[widest] > kLayoutSwitchRatio * spread[a])) a = widest;
    int next = spread[(a + 1) % 3] >= spread[(a + 2) % 3] ? (a + 1) % 3 : (a + 2) % 3;
    if (first || s == a || (next != s && spread[next] > kLayoutSwitchRatio * spread[s])) s = next;

    extentScratch.clear();
    for (size_t i = 0; i < entries.size(); i += stride) {
        const Entry& e = entries[i];
        extentScratch.push_back(std::max(e.hi[a] - e.lo[a], e.hi[s] - e.lo[s]));
    }
    float median = 0;
    if (!extentScratch.empty()) {
        auto mid = extentScratch.begin() + std::ptrdiff_t(extentScratch.size() / 2);
        std::nth_element(extentScratch.begin(), mid, extentScratch.end());
        median = *mid;
    }
    // Points have no size to go by; a sliver of the spread keeps the strip count finite.
    float width = std::max({kStripWidthInMedians * median, 1e-3f * float(std::sqrt(spread[s])), 1e-6f});
    bool widthChanged = first || width > kLayoutSwitchRatio * stripWidth || width * kLayoutSwitchRatio < stripWidth;
    if (a == sweepAxis && s == stripAxis && !widthChanged) return false;

    sweepAxis = a;
    stripAxis = s;
    if (widthChanged) {
        stripWidth = width;
        invStripWidth = 1.0f / width;
    }
    for (Entry& e : entries) e.strip = StripOf(e);
    return true;
}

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
