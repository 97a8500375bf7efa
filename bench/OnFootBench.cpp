// One engine frame of the on-foot shooting level 20 in play: "Mission" opened on foot, the level
// opened by the soldier's first weapon, its twelve soldiers awake and every one of them alerted, so
// each frame each turns toward the soldier, looks for it (a line cast) and shoots on its interval.
// The soldier takes the hits without falling, so every frame measured is one of play. Beside the
// tank campaign's level 20 figure (RenderBench's BM_EngineFrameMission20).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/PlayingGame.h"
#include "platform/engine/Engine.h"
#include "platform/kits/FirstPersonKit.h"
#include "platform/store/PrefStore.h"

namespace {

const std::string kSource = STEELDUNE_SOURCE_DIR;

struct ShootingLevel {
    ShootingLevel() {
        RegisterGameTypes(engine::TypeRegistry::Global());
        std::vector<engine::LoadError> errors;
        library = engine::SceneLibrary::Load(kSource + "/scenes", engine::TypeRegistry::Global(), errors);
        if (!errors.empty()) throw std::runtime_error(errors.front().ToString());
        prefs = store::PrefStore::OpenInMemory();
        prefs->SetInt("OnFoot", 1);
        prefs->SetInt("LevelNo", 20);
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = library.get(), .prefs = prefs.get(), .output = [](const std::string&) {}});
        eng->Boot("Mission");
        FirstPersonKit::Player& soldier = *FirstPersonKit::Player::Current;
        soldier.maxHitPoints = soldier.hitPoints = 1e30f;
        soldier.SelectNextWeapon();
        eng->Frames(2);
        auto alert = [&](auto& self, engine::Node& n) -> void {
            if (!n.ActiveSelf()) return;
            if (auto* enemy = n.GetComponent<FirstPersonKit::Enemy>()) {
                enemy->alerted = true;
                ++soldiers;
            }
            for (const auto& child : n.Children()) self(self, *child);
        };
        for (const auto& root : eng->Roots()) alert(alert, *root);
        eng->Frames(60);
    }
    std::unique_ptr<engine::SceneLibrary> library;
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<engine::Engine> eng;
    int soldiers = 0;
};

// Level 20 gives 540 s; 20 000 frames stay well inside it.
void BM_EngineFrameShooting20(benchmark::State& state) {
    ShootingLevel level;
    bool inPlay = true;
    for (auto _ : state) {
        level.eng->Frame();
        inPlay &= level.eng->clock.TimeScale() > 0 && !level.eng->IsCovered();
    }
    if (!inPlay) state.SkipWithError("the game paused or an ad covered it: not every frame measured was one of play");
    if (level.soldiers != 12) state.SkipWithError("level 20 should have 12 soldiers awake");
    state.counters["soldiers"] = level.soldiers;
}
BENCHMARK(BM_EngineFrameShooting20)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
