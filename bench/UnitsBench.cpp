// How the engine frame grows with the number of enemy units: the Mission scene at level 20 in play,
// with 50 to 5 000 copies of its "Normal" unit (two colliders, a patrol, a turret that aims, a
// health bar and a map marker) spread on a grid out of the tank's reach; beside the same units'
// colliders moving the same way in a bare broadphase, the floor under the frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/PlayingGame.h"
#include "platform/engine/Broadphase.h"
#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"

namespace {

const std::string kSource = STEELDUNE_SOURCE_DIR;

// Units stand 12 m apart, in rows of 50, from 200 m beyond the level's ground; a unit patrols 6 m
// at 2 m/s, so it never meets another nor comes within reach of the tank.
constexpr float kSpacing = 12;
constexpr int kRow = 50;
engine::Vec3 Site(int i) { return {200 + float(i % kRow) * kSpacing, 0, 200 + float(i / kRow) * kSpacing}; }

struct Battle : benchsupport::PlayingGame {
    explicit Battle(int units) : PlayingGame(kSource + "/scenes", "Mission") {
        for (int i = 0; i < units; ++i) eng->Instantiate("Normal", Site(i), {});
        eng->Frames(60);
    }
};

void SetPerUnit(benchmark::State& state, int units) {
    state.counters["units"] = units;
    state.counters["per_unit"] =
        benchmark::Counter(double(units), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Whole engine frames of play with the units in.
void BM_UnitsFrame(benchmark::State& state) {
    const int units = int(state.range(0));
    Battle battle(units);
    bool inPlay = true;
    for (auto _ : state) {
        battle.eng->Frame();
        inPlay &= battle.eng->clock.TimeScale() > 0 && !battle.eng->IsCovered();
    }
    if (!inPlay) state.SkipWithError("the game paused or an ad covered it: not every frame measured was one of play");
    SetPerUnit(state, units);
}
BENCHMARK(BM_UnitsFrame)->Arg(50)->Arg(200)->Arg(1000)->Arg(5000)->ArgName("units")->Unit(benchmark::kMicrosecond);

// The same units' colliders in a bare broadphase: the body box and the trigger sphere of each one,
// moved along its patrol every frame, pairs found and split into starts and ends.
void BM_UnitsBroadphaseOnly(benchmark::State& state) {
    const int units = int(state.range(0));
    engine::Broadphase bp;
    std::vector<engine::ProxyId> boxes, spheres;
    std::vector<engine::ProxyPair> previous, current, entered, exited;
    const engine::Vec3 half{1.3f, 0.8f, 1.6f};
    auto at = [](int i, long frame) {
        float phase = std::fmod(float(frame + i) * 2.0f / 60.0f, 12.0f);
        return Site(i) + engine::Vec3{phase < 6 ? phase : 12 - phase, 0, 0};
    };
    for (int i = 0; i < units; ++i) {
        boxes.push_back(bp.Add(engine::Box{at(i, 0), half}, {false, true}, 0));
        spheres.push_back(bp.Add(engine::Sphere{at(i, 0), 2}, {true, true}, 0));
    }
    long frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < units; ++i) {
            engine::Vec3 p = at(i, frame);
            bp.Update(boxes[size_t(i)], engine::Box{p, half});
            bp.Update(spheres[size_t(i)], engine::Sphere{p, 2});
        }
        bp.FindPairs(current);
        engine::DiffPairs(previous, current, entered, exited);
        std::swap(previous, current);
        ++frame;
    }
    benchmark::DoNotOptimize(previous.data());
    SetPerUnit(state, units);
}
BENCHMARK(BM_UnitsBroadphaseOnly)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->ArgName("units")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
