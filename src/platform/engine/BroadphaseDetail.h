#pragma once

// What the broadphase's files share: the bits of an entry, the strip limits, and the tests the
// sweep and the queries run on entries.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/Broadphase.h"

namespace engine::broadphase {

inline constexpr uint32_t kTrigger = 1;
inline constexpr uint32_t kMoving = 2;
inline constexpr uint32_t kPairMask = kTrigger | kMoving;
inline constexpr uint32_t kBox = 4;
inline constexpr uint32_t kDead = 8;    // Entries only: waiting for compaction.
inline constexpr uint32_t kAlive = 16;  // Per-id bits only.

// Sorts after every strip; far-off coordinates share the outermost strips instead of overflowing.
inline constexpr int32_t kLargeStrip = std::numeric_limits<int32_t>::max();
inline constexpr float kStripLimit = float(1 << 30);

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

// The first of the sorted entries [begin, end) whose lo on axis A is not below from, as
// std::partition_point finds it, by a search whose steps are selects rather than guesses: at a
// strip's few dozen entries a mispredicted branch costs more than the comparison.
template <int A, typename E>
const E* FirstNotBelow(const E* begin, const E* end, float from) {
    size_t n = size_t(end - begin);
    if (n == 0) return begin;
    while (n > 1) {
        const size_t half = n / 2;
        begin = begin[half - 1].lo[A] < from ? begin + half : begin;
        n -= half;
    }
    return begin + (begin->lo[A] < from);
}

template <typename E>
bool InBox(const E& q, const Aabb& box) {
    return q.lo[0] <= box.max.x && box.min.x <= q.hi[0] && q.lo[1] <= box.max.y && box.min.y <= q.hi[1] &&
           q.lo[2] <= box.max.z && box.min.z <= q.hi[2];
}

}  // namespace engine::broadphase

namespace engine {

inline int32_t Broadphase::StripIndex(float s) const {
    return int32_t(std::clamp(std::floor(s * invStripWidth), -broadphase::kStripLimit, broadphase::kStripLimit));
}

inline int32_t Broadphase::StripOf(const Entry& e) const {
    float extent = std::max(e.hi[sweepAxis] - e.lo[sweepAxis], e.hi[stripAxis] - e.lo[stripAxis]);
    return extent > 0.5f * stripWidth ? broadphase::kLargeStrip : StripIndex(e.lo[stripAxis]);
}

}  // namespace engine
