/*
 * Keeps collision shapes behind stable ids and chooses the axes and strip width by which they are
 * laid out. Arrays indexed by id hold the full data, while a packed list of entries repeats bounds
 * and flags; slots leads from an id to its entry, and both copies must change together. Remove
 * marks an entry dead, CompactRemoved closes the gaps, and RecycleIds frees an id on its second
 * call after the removal. ChooseLayout measures the entries and assigns their strips anew when the
 * layout changes.
 */
#include "platform/engine/Broadphase.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/engine/BroadphaseDetail.h"

namespace engine {

using namespace broadphase;

namespace {

constexpr size_t kLayoutSamples = 1024;
// Hysteresis so similar axes or sizes do not trade places and force full sorts.
constexpr double kLayoutSwitchRatio = 1.5;
// Strips are this many typical proxies wide; a proxy over half a strip counts as large.
constexpr float kStripWidthInMedians = 4.0f;

uint32_t FlagBits(ProxyFlags flags) { return (flags.trigger ? kTrigger : 0) | (flags.moving ? kMoving : 0); }

// Called from asserts alone, which vanish under NDEBUG, hence the attribute. Zero sizes pass, so a
// point is valid; NaN and infinity are not.
[[maybe_unused]] bool IsValid(const Shape& s) {
    auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!finite(s.center)) return false;
    if (s.IsBox()) return finite(s.halfExtents) && s.halfExtents.x >= 0 && s.halfExtents.y >= 0 && s.halfExtents.z >= 0;
    return std::isfinite(s.radius) && s.radius >= 0;
}

}  // namespace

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
    // Must be set before WriteBounds and SetFlags, which find the entry through it. The end of the
    // list lies in the unsorted tail.
    slots[id] = uint32_t(entries.size());
    entries.push_back(Entry{{}, {}, 0, id, 0});
    // Starts without trigger or moving bits, so SetFlags has nothing to subtract from the counts
    // for a new proxy.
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
    // The box bit is cleared first because an update may change the kind of shape.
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
    // The old flags leave the counts before the new ones join: a moving proxy turned into a still
    // trigger lowers movingCount and raises triggerCount.
    CountFlags(bits[id], -1);
    CountFlags(f, +1);
    bits[id] = uint8_t((bits[id] & ~kPairMask) | f);
    Entry& e = entries[slots[id]];
    e.bits = (e.bits & ~kPairMask) | f;
}

void Broadphase::CountFlags(uint32_t flagBits, int sign) {
    // size_t(-1) is the largest value, and adding it wraps around to subtract one, as unsigned
    // arithmetic defines.
    if (flagBits & kTrigger) triggerCount += size_t(sign);
    if (flagBits & kMoving) movingCount += size_t(sign);
}

void Broadphase::Remove(ProxyId id) {
    assert(IsAlive(id));
    CountFlags(bits[id], -1);
    // The entry stays in place, so the slots of other proxies and the sorted order hold until
    // CompactRemoved.
    entries[slots[id]].bits = kDead;
    ++deadEntries;
    bits[id] = 0;
    states[id] = State::Removed;
    removedThisFrame.push_back(id);
    --aliveCount;
}

bool Broadphase::IsAlive(ProxyId id) const { return id < states.size() && states[id] == State::Alive; }

// Also answers for a removed id until it is freed, whereas ShapeOf and FlagsOf need a living one.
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
    // removedLastFrame was just cleared, so the swap leaves an empty list for new removals and
    // keeps the room of both.
    std::swap(removedLastFrame, removedThisFrame);
}

// Keeps the order of the survivors, so the sorted front stays sorted. Entries A, dead, C, D with
// sortedCount 3 become A, C, D with sortedCount 2.
void Broadphase::CompactRemoved() {
    size_t w = 0;
    size_t sortedLeft = sortedCount;
    for (size_t r = 0; r < entries.size(); ++r) {
        if (entries[r].bits & kDead) {
            // Compared with the old sortedCount, since r is a position from before the move.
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
            // The sum of both ends is twice the centre; the factor is the same on each axis, so
            // comparisons hold.
            double c = double(entries[i].lo[k]) + double(entries[i].hi[k]);
            sum[k] += c;
            squares[k] += c * c;
        }
    }
    double n = double(std::max<size_t>(samples, 1));
    double spread[3];
    // Variance as the mean of squares less the squared mean: 2 and 6 give 20 - 16 = 4. Rounding
    // can dip below zero, which would spoil the square root later.
    for (int k = 0; k < 3; ++k) spread[k] = std::max(0.0, squares[k] / n - (sum[k] / n) * (sum[k] / n));

    bool first = !layoutChosen;
    layoutChosen = true;
    int a = sweepAxis, s = stripAxis;
    int widest = int(std::max_element(spread, spread + 3) - spread);
    // With a spread of 10 on the current axis, another must exceed 15 to replace it.
    if (first || (widest != a && spread[widest] > kLayoutSwitchRatio * spread[a])) a = widest;
    int next = spread[(a + 1) % 3] >= spread[(a + 2) % 3] ? (a + 1) % 3 : (a + 2) % 3;
    // The sweep may have moved onto the strip axis; the two must differ, so a new one is then
    // taken without the ratio test.
    if (first || s == a || (next != s && spread[next] > kLayoutSwitchRatio * spread[s])) s = next;

    extentScratch.clear();
    for (size_t i = 0; i < entries.size(); i += stride) {
        const Entry& e = entries[i];
        extentScratch.push_back(std::max(e.hi[a] - e.lo[a], e.hi[s] - e.lo[s]));
    }
    float median = 0;
    if (!extentScratch.empty()) {
        auto mid = extentScratch.begin() + std::ptrdiff_t(extentScratch.size() / 2);
        // Finds the middle value without a full sort; for 1, 2, 3, 4 it is 3.
        std::nth_element(extentScratch.begin(), mid, extentScratch.end());
        median = *mid;
    }
    // Points have no size to go by; a sliver of the spread keeps the strip count finite.
    float width = std::max({kStripWidthInMedians * median, 1e-3f * float(std::sqrt(spread[s])), 1e-6f});
    // A strip width of 12 stays while the new one lies between 8 and 18.
    bool widthChanged = first || width > kLayoutSwitchRatio * stripWidth || width * kLayoutSwitchRatio < stripWidth;
    if (a == sweepAxis && s == stripAxis && !widthChanged) return false;

    sweepAxis = a;
    stripAxis = s;
    if (widthChanged) {
        stripWidth = width;
        invStripWidth = 1.0f / width;
    }
    // Strips worked out under the old axes or width no longer apply.
    for (Entry& e : entries) e.strip = StripOf(e);
    return true;
}

}  // namespace engine
