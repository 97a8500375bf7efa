#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/Broadphase.h"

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

void SetCounters(benchmark::State& state, int count, size_t pairs) {
    state.counters["per_collider"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pairs"] = double(pairs) / double(state.iterations());
}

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

// A bullet-length segment cast through the same scene; casts scan every proxy.
void BM_SegmentCast(benchmark::State& state) {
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
        std::optional<CastHit> hit = scene.bp.SegmentCast(a, b, false);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}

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

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
