// The physics step of whole engine frames over a field of triggers and units, beside the bare
// broadphase doing the same frames; then the broadphase on its own: sort-and-sweep beside testing
// every pair, with churn, and segment casts beside testing every proxy.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Broadphase.h"
#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"

namespace engine {
namespace {

class Rng {
   public:
    explicit Rng(uint64_t seed) : state(seed) {}
    float Uniform(float a, float b) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return a + (b - a) * float(z >> 40) * (1.0f / 16777216.0f);
    }

   private:
    uint64_t state;
};

// Radius-1 colliders on a ground plane, spread so each overlaps about three others, drifting at
// tank speeds (up to ~5 m/s at 60 fps).
struct Scene {
    static constexpr float kRadius = 1.0f;
    static constexpr float kNeighbours = 3.0f;
    static constexpr float kMaxStep = 0.08f;

    Broadphase bp;
    std::vector<ProxyId> ids;
    std::vector<Vec3> positions, velocities;
    std::vector<ProxyPair> previous, current, entered, exited;
    float side = 0;

    Scene(int count, int triggerPercent) {
        Rng rng(uint64_t(count) * 131 + uint64_t(triggerPercent));
        // Centres within 2r overlap: density * pi * (2r)^2 = neighbours.
        float density = kNeighbours / (3.14159265f * 4 * kRadius * kRadius);
        side = std::sqrt(float(count) / density);
        bp.Reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            positions.push_back({rng.Uniform(0, side), rng.Uniform(0, 1), rng.Uniform(0, side)});
            velocities.push_back({rng.Uniform(-kMaxStep, kMaxStep), 0, rng.Uniform(-kMaxStep, kMaxStep)});
            bool trigger = rng.Uniform(0, 100) < float(triggerPercent);
            ids.push_back(bp.Add(Sphere{positions[i], kRadius}, {trigger, true}, uint32_t(i)));
        }
        bp.FindPairs(previous);
    }

    void Move() {
        for (size_t i = 0; i < ids.size(); ++i) {
            Vec3& p = positions[i];
            Vec3& v = velocities[i];
            p += v;
            if (p.x < 0 || p.x > side) v.x = -v.x;
            if (p.z < 0 || p.z > side) v.z = -v.z;
            bp.Update(ids[i], Sphere{p, kRadius});
        }
    }
};

void SetPerCollider(benchmark::State& state, int count) {
    state.counters["per_collider"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SetCounters(benchmark::State& state, int count, size_t pairs) {
    SetPerCollider(state, count);
    state.counters["pairs"] = double(pairs) / double(state.iterations());
}

// 500 sites in a grid, each a static trigger box and a unit (a moving sphere, every tenth one a
// trigger too, as projectiles are) that spends half of a 200-frame cycle inside its box and half
// beside it, drifting all the while. The cycles are staggered so that every frame 5 contacts start
// or end: 10 of the 1 000 colliders, 1 %. Nothing else overlaps.
struct Field {
    static constexpr int kSites = 500;
    static constexpr int kColliders = 2 * kSites;
    static constexpr int kPeriod = 200;
    static constexpr int kContactChangesPerFrame = 5;
    static constexpr float kSpacing = 6;
    static constexpr float kUnitRadius = 0.5f;
    static constexpr float kBoxHalf = 1;

    static Vec3 Site(int i) { return {float(i % 25) * kSpacing, 1, float(i / 25) * kSpacing}; }
    static bool UnitIsTrigger(int i) { return i % 10 == 0; }
    // Inside, the unit's centre is at most 0.5 m from the box centre; beside it, 1 m clear of it and
    // of the next site.
    static Vec3 Unit(int i, long frame) {
        int phase = int((frame + i) % kPeriod);
        float offset = phase < kPeriod / 2 ? 0.005f * float(phase) : 2.5f + 0.005f * float(phase - kPeriod / 2);
        Vec3 s = Site(i);
        return {s.x + offset, 0.5f, s.z};
    }

    static std::string SceneJson() {
        std::string nodes;
        auto vec = [](Vec3 v) {
            std::string out = "[";
            out += std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
            return out;
        };
        for (int i = 0; i < kSites; ++i) {
            if (i > 0) nodes += ",";
            nodes += R"({"name": "Site)" + std::to_string(i) + R"(", "position": )" + vec(Site(i)) +
                     R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": )" +
                     vec(Vec3{2, 2, 2} * kBoxHalf) + R"(}, {"type": "BenchContactCounter"}]},)";
            nodes += R"({"name": "Unit)" + std::to_string(i) + R"(", "position": )" + vec(Unit(i, 0)) +
                     R"(, "components": [{"type": "SphereCollider", "moving": true, "radius": 0.5, "isTrigger": )" +
                     (UnitIsTrigger(i) ? "true" : "false") + R"(}, {"type": "BenchContactCounter"}]})";
        }
        return R"({"nodes": [)" + nodes + "]}";
    }
};

// Counts the enters and exits delivered to either side of a contact.
class BenchContactCounter : public Component {
   public:
    static void Describe(ClassBuilder<BenchContactCounter>&) {}
    static inline long deliveries = 0;

   protected:
    void OnTriggerEnter(Collider&) override { ++deliveries; }
    void OnTriggerExit(Collider&) override { ++deliveries; }
};

struct FieldGame {
    FieldGame() {
        auto& types = TypeRegistry::Global();
        types.Register<BenchContactCounter>("BenchContactCounter");
        std::vector<LoadError> errors;
        library.Add(ParseSceneJson(Field::SceneJson(), "Field.json", "Field", types, errors));
        if (!errors.empty()) throw std::runtime_error(errors.front().ToString());
        prefs = store::PrefStore::OpenInMemory();
        eng = std::make_unique<Engine>(
            EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [](const std::string&) {}});
        eng->Boot();
        for (int i = 0; i < Field::kSites; ++i) {
            units.push_back(eng->Find("Unit" + std::to_string(i)));
            if (!units.back()) throw std::runtime_error("Field scene has no Unit" + std::to_string(i));
        }
    }
    // Places the units for this frame, as a kit or a script between frames would, then runs it.
    void Frame() {
        for (int i = 0; i < Field::kSites; ++i) units[size_t(i)]->SetWorldPosition(Field::Unit(i, frame));
        eng->Frame();
        ++frame;
    }

    SceneLibrary library;
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<Engine> eng;
    std::vector<Node*> units;
    long frame = 0;
};

// Whole engine frames over the field: the physics step (world shapes, flags, pairs, contact
// delivery) and the engine's fixed work around it. This is the figure the 150 ns per collider goal
// is read from. With range 0 the time scale is 0, which skips the physics step: the frame's cost
// without it.
void BM_PhysicsStepFrame(benchmark::State& state) {
    const bool physics = state.range(0) != 0;
    FieldGame game;
    for (int i = 0; i < Field::kPeriod; ++i) game.Frame();  // every unit has been in and out once
    if (!physics) game.eng->clock.SetTimeScale(0);
    const long before = BenchContactCounter::deliveries;
    for (auto _ : state) game.Frame();
    // Each contact change reaches both of its sides.
    const double perFrame = double(BenchContactCounter::deliveries - before) / double(state.iterations());
    const double expected = physics ? 2 * Field::kContactChangesPerFrame : 0;
    if (perFrame != expected)
        state.SkipWithError(
            ("expected " + std::to_string(expected) + " contact deliveries per frame, got " + std::to_string(perFrame))
                .c_str());
    SetPerCollider(state, Field::kColliders);
    state.counters["contacts"] = double(game.eng->physics.ContactCount());
    state.counters["deliveries_per_frame"] = perFrame;
}
BENCHMARK(BM_PhysicsStepFrame)->Arg(1)->Arg(0)->ArgName("physics")->Unit(benchmark::kMicrosecond);

// The same frames on a bare broadphase: every shape updated, pairs found and split into starts and
// ends. The floor under the physics step, its baseline.
void BM_PhysicsStepBroadphaseOnly(benchmark::State& state) {
    Broadphase bp;
    std::vector<ProxyId> boxes, units;
    std::vector<ProxyPair> previous, current, entered, exited;
    const Vec3 half{Field::kBoxHalf, Field::kBoxHalf, Field::kBoxHalf};
    for (int i = 0; i < Field::kSites; ++i) {
        boxes.push_back(bp.Add(Box{Field::Site(i), half}, {true, false}, 0));
        units.push_back(bp.Add(Sphere{Field::Unit(i, 0), Field::kUnitRadius}, {Field::UnitIsTrigger(i), true}, 0));
    }
    long frame = 0, changes = 0;
    auto step = [&] {
        for (int i = 0; i < Field::kSites; ++i) {
            bp.Update(boxes[size_t(i)], Box{Field::Site(i), half});
            bp.Update(units[size_t(i)], Sphere{Field::Unit(i, frame), Field::kUnitRadius});
        }
        bp.FindPairs(current);
        DiffPairs(previous, current, entered, exited);
        std::swap(previous, current);
        ++frame;
        return entered.size() + exited.size();
    };
    for (int i = 0; i < Field::kPeriod; ++i) step();
    for (auto _ : state) changes += long(step());
    const double perFrame = double(changes) / double(state.iterations());
    if (perFrame != Field::kContactChangesPerFrame)
        state.SkipWithError(("expected " + std::to_string(Field::kContactChangesPerFrame) +
                             " contact changes per frame, got " + std::to_string(perFrame))
                                .c_str());
    SetPerCollider(state, Field::kColliders);
    state.counters["contacts"] = double(previous.size());
}
BENCHMARK(BM_PhysicsStepBroadphaseOnly)->Unit(benchmark::kMicrosecond);

// One frame of trigger detection: move everything, find pairs, turn them into enter/exit events.
size_t DetectionFrame(Scene& scene, bool allPairs) {
    scene.Move();
    if (allPairs)
        scene.bp.FindPairsAllPairs(scene.current);
    else
        scene.bp.FindPairs(scene.current);
    DiffPairs(scene.previous, scene.current, scene.entered, scene.exited);
    benchmark::DoNotOptimize(scene.entered.data());
    std::swap(scene.previous, scene.current);
    return scene.previous.size();
}

void TriggerFrames(benchmark::State& state, bool allPairs) {
    const int count = int(state.range(0));
    Scene scene(count, int(state.range(1)));
    size_t pairs = 0;
    for (auto _ : state) pairs += DetectionFrame(scene, allPairs);
    SetCounters(state, count, pairs);
}

void BM_TriggerFrame(benchmark::State& state) { TriggerFrames(state, false); }
void BM_TriggerFrameAllPairs(benchmark::State& state) { TriggerFrames(state, true); }

// As above with 1% of the colliders despawning and respawning elsewhere every frame.
void BM_TriggerFrameWithChurn(benchmark::State& state) {
    const int count = int(state.range(0));
    Scene scene(count, int(state.range(1)));
    Rng rng(3);
    const int respawns = std::max(1, count / 100);
    size_t next = 0, pairs = 0;
    for (auto _ : state) {
        scene.Move();
        for (int i = 0; i < respawns; ++i, next = (next + 7919) % size_t(count)) {
            ProxyFlags flags = scene.bp.FlagsOf(scene.ids[next]);
            scene.bp.Remove(scene.ids[next]);
            scene.positions[next] = {rng.Uniform(0, scene.side), rng.Uniform(0, 1), rng.Uniform(0, scene.side)};
            scene.ids[next] = scene.bp.Add(Sphere{scene.positions[next], Scene::kRadius}, flags, 0);
        }
        scene.bp.FindPairs(scene.current);
        DiffPairs(scene.previous, scene.current, scene.entered, scene.exited);
        pairs += scene.current.size();
        benchmark::DoNotOptimize(scene.entered.data());
        std::swap(scene.previous, scene.current);
    }
    SetCounters(state, count, pairs);
}

// The motion and Update share of a frame, to separate it from the pair search.
void BM_MoveOnly(benchmark::State& state) {
    const int count = int(state.range(0));
    Scene scene(count, int(state.range(1)));
    for (auto _ : state) {
        scene.Move();
        benchmark::ClobberMemory();
    }
    SetCounters(state, count, 0);
}

// A bullet-length segment cast through the same scene: through the strips the segment crosses, or
// (all-proxies) testing every proxy, the reference it is read against.
void SegmentCasts(benchmark::State& state, bool allProxies) {
    const int count = int(state.range(0));
    Scene scene(count, 10);
    Rng rng(5);
    std::vector<std::pair<Vec3, Vec3>> segments;
    for (int i = 0; i < 256; ++i) {
        Vec3 a{rng.Uniform(0, scene.side), 0.5f, rng.Uniform(0, scene.side)};
        segments.push_back({a, a + Vec3{rng.Uniform(-20, 20), 0, rng.Uniform(-20, 20)}});
    }
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [a, b] = segments[i++ & 255];
        std::optional<CastHit> hit =
            allProxies ? scene.bp.SegmentCastAllProxies(a, b, false) : scene.bp.SegmentCast(a, b, false);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

void BM_SegmentCast(benchmark::State& state) { SegmentCasts(state, false); }
void BM_SegmentCastAllProxies(benchmark::State& state) { SegmentCasts(state, true); }

void FrameArgs(benchmark::internal::Benchmark* b) {
    for (int triggers : {100, 30, 10})
        for (int count : {100, 1000, 10000}) b->Args({count, triggers});
    b->ArgNames({"colliders", "trigger%"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TriggerFrame)->Apply(FrameArgs);
BENCHMARK(BM_TriggerFrameAllPairs)->Apply(FrameArgs);
BENCHMARK(BM_TriggerFrameWithChurn)
    ->Args({1000, 100})
    ->Args({10000, 100})
    ->ArgNames({"colliders", "trigger%"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveOnly)->Args({100, 10})->Args({1000, 10})->Args({10000, 10})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SegmentCast)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SegmentCastAllProxies)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
