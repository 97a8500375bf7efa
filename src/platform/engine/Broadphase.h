#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/Shapes.h"

namespace engine {

using ProxyId = uint32_t;
using ProxyPair = std::pair<ProxyId, ProxyId>;

struct ProxyFlags {
    bool trigger = false;
    bool moving = false;
};

struct CastHit {
    ProxyId id;
    float distance;
};

// Which proxies a cast may hit; empty takes every one.
struct CastFilter {
    const void* context = nullptr;
    bool (*accept)(const void* context, ProxyId id) = nullptr;
};

// Finds overlapping proxies by sort-and-sweep. The widest axis is swept; the next widest is cut into
// strips a few proxies wide, and entries are kept sorted by (strip, min on the sweep axis), so a sweep
// only meets proxies of its own and the neighbouring strip. Proxies too large for a strip are kept
// apart and matched strip by strip. The order persists between frames: a scene that barely moved costs
// a near-linear insertion sort plus the sweep. When triggers or movers are scarce, only the
// neighbourhoods of those are searched.
//
// A pair overlaps when both bounds overlap and the shapes overlap (touching included); only pairs
// with at least one trigger and at least one moving proxy are reported.
//
// A removed id is recycled only after two FindPairs calls: the first no longer reports it, so a diff
// against the previous frame yields its exits while UserData still answers for it.
class Broadphase {
   public:
    void Reserve(size_t proxies);

    ProxyId Add(const Shape& shape, ProxyFlags flags, uint32_t userData);
    // New world shape this frame.
    void Update(ProxyId id, const Shape& shape);
    void SetFlags(ProxyId id, ProxyFlags flags);
    void Remove(ProxyId id);

    bool IsAlive(ProxyId id) const;
    size_t ProxyCount() const { return aliveCount; }
    // Also valid for a removed id until it is recycled.
    uint32_t UserData(ProxyId id) const;
    const Shape& ShapeOf(ProxyId id) const;
    ProxyFlags FlagsOf(ProxyId id) const;

    // Pairs (first < second) sorted ascending, written into out after clearing it.
    void FindPairs(std::vector<ProxyPair>& out);
    // The same answer by testing every pair; the reference for tests and benchmarks.
    void FindPairsAllPairs(std::vector<ProxyPair>& out) const;

    // Nearest proxy hit, ties going to the lower id. Walks the strips of the last FindPairs that the
    // path crosses, nearest first, and stops looking past the nearest hit so far; after an Update
    // that layout no longer holds and it scans every proxy until the next FindPairs.
    std::optional<CastHit> SegmentCast(Vec3 a, Vec3 b, bool includeTriggers) const;
    std::optional<CastHit> RayCast(Vec3 origin, Vec3 unitDir, float maxDistance, bool includeTriggers,
                                   CastFilter filter = {}) const;
    // The first proxy that shape, moved along unitDir, touches within maxDistance: 0 when it touches
    // one where it stands.
    std::optional<CastHit> ShapeCast(const Shape& shape, Vec3 unitDir, float maxDistance, bool includeTriggers,
                                     CastFilter filter = {}) const;
    // The same answers by testing every proxy; the reference for tests and benchmarks.
    std::optional<CastHit> SegmentCastAllProxies(Vec3 a, Vec3 b, bool includeTriggers) const;
    std::optional<CastHit> RayCastAllProxies(Vec3 origin, Vec3 unitDir, float maxDistance, bool includeTriggers) const;
    std::optional<CastHit> ShapeCastAllProxies(const Shape& shape, Vec3 unitDir, float maxDistance,
                                               bool includeTriggers) const;

    // Every proxy whose bounds overlap box (touching included), appended to out in no set order.
    // Searches the strips of the last FindPairs, so it costs about the proxies near the box; after
    // an Update that layout no longer holds and it scans every proxy until the next FindPairs.
    void QueryBounds(const Aabb& box, bool includeTriggers, std::vector<ProxyId>& out) const;

   private:
    // Everything the sweep reads, in sweep order.
    struct Entry {
        float lo[3];
        float hi[3];
        int32_t strip;
        ProxyId id;
        uint32_t bits;
    };
    // A strip's entries, with the extremes that bound how far a search must look.
    struct Run {
        int32_t strip;
        uint32_t begin, end;
        float maxExtent;    // Along the sweep axis.
        float lowS, highS;  // Along the strip axis.
    };

    enum class State : uint8_t { Free, Alive, Removed };

    template <int A, int S>
    void SortAndSweep(std::vector<ProxyPair>& out, bool fullSort);
    template <int A>
    bool InsertionSort();
    template <int A>
    void MergeAdded();
    template <int A>
    void FullSort();
    template <int A, int S>
    void SweepAll(std::vector<ProxyPair>& out) const;
    template <int A, int S>
    void SweepFromDrivers(uint32_t driverBit, std::vector<ProxyPair>& out) const;
    template <int A>
    void ScanNeighbour(const Entry& d, size_t di, const Run& run, uint32_t driverBit,
                       std::vector<ProxyPair>& out) const;
    template <int A, int S>
    void QueryLarge(const Entry& p, std::vector<ProxyPair>& out) const;
    struct Cast;
    template <int A, int S>
    void CastStrips(Cast& cast) const;
    std::optional<CastHit> RunCast(Cast& cast) const;
    template <int A, int S>
    void QueryStrips(const Aabb& box, uint32_t skip, std::vector<ProxyId>& out) const;
    void CompactRemoved();
    bool ChooseLayout();
    int32_t StripOf(const Entry& e) const;
    int32_t StripIndex(float s) const;
    void SortPairs(std::vector<ProxyPair>& pairs);
    void RecycleIds();
    void WriteBounds(ProxyId id, const Shape& shape);
    void CountFlags(uint32_t flagBits, int sign);

    // Per id.
    std::vector<Shape> shapes;
    std::vector<Aabb> bounds;
    std::vector<uint8_t> bits;
    std::vector<uint32_t> userData;
    std::vector<uint32_t> slots;
    std::vector<State> states;

    std::vector<Entry> entries;
    std::vector<Entry> addedScratch;
    std::vector<Run> runs;
    std::vector<float> extentScratch;
    std::vector<ProxyId> freeIds;
    std::vector<ProxyId> removedThisFrame;
    std::vector<ProxyId> removedLastFrame;
    std::vector<uint32_t> counts;
    std::vector<ProxyPair> pairScratch;

    size_t aliveCount = 0;
    size_t triggerCount = 0;
    size_t movingCount = 0;
    size_t deadEntries = 0;
    // Entries before this index were sorted at the last FindPairs; later ones were added since.
    size_t sortedCount = 0;
    // Entries from here to sortedCount are the large ones, after every strip.
    size_t largeBegin = 0;
    // The runs and the order of the first sortedCount entries still describe their bounds.
    bool layoutCurrent = false;
    int sweepAxis = 0;
    int stripAxis = 2;
    float stripWidth = 1;
    float invStripWidth = 1;
    uint32_t framesSinceLayoutCheck = 0;
    bool layoutChosen = false;
};

// Splits the change between two sorted pair lists; both outputs are cleared first and keep their capacity.
void DiffPairs(const std::vector<ProxyPair>& previous, const std::vector<ProxyPair>& current,
               std::vector<ProxyPair>& entered, std::vector<ProxyPair>& exited);

}  // namespace engine
