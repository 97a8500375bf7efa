// Loading the campaign scene, beside parsing its JSON; and heap allocations in its steady frames.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"
#include "tests/support/AllocationCounter.h"

namespace {

const std::string kScenes = std::string(STEELDUNE_SOURCE_DIR) + "/scenes";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Game {
    Game() {
        RegisterGameTypes(engine::TypeRegistry::Global());
        std::vector<engine::LoadError> errors;
        library = engine::SceneLibrary::Load(kScenes, engine::TypeRegistry::Global(), errors);
        if (!errors.empty()) throw std::runtime_error(errors.front().ToString());
        prefs = store::PrefStore::OpenInMemory();
        prefs->SetInt("LevelNo", 3);
        prefs->SetInt("GP_Tutorial", 1);  // the first-time hints pause the game until a tap
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = library.get(), .prefs = prefs.get(), .output = [](const std::string&) {}});
        eng->Boot("Mission");
    }
    std::unique_ptr<engine::SceneLibrary> library;
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<engine::Engine> eng;
};

void BM_ParseMissionJson(benchmark::State& state) {
    std::string text = ReadFile(kScenes + "/Mission.json");
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseMissionJson);

// What a scene load costs the first time: the file parsed and checked, the scene built and started.
void BM_LoadMissionFromFile(benchmark::State& state) {
    Game game;
    std::string text = ReadFile(kScenes + "/Mission.json");
    for (auto _ : state) {
        std::vector<engine::LoadError> errors;
        auto desc = engine::ParseSceneJson(text, "Mission.json", "Mission", engine::TypeRegistry::Global(), errors);
        game.eng->LoadSceneNow(*desc, game.library->IndexOf("Mission"));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadMissionFromFile);

// What a scene load costs during play: the description is parsed once per run.
void BM_LoadMissionCached(benchmark::State& state) {
    Game game;
    int index = game.library->IndexOf("Mission");
    for (auto _ : state) game.eng->LoadSceneNow(game.library->At(index), index);
}
BENCHMARK(BM_LoadMissionCached);

// Frames of play of level 3: after the intro and the level's opening (about 8 s), and before its
// 160 s run out (the time-out is a frame of its own; the game is paused after it). So a repetition
// is a fixed number of frames, and one that is not all play is reported as an error.
void BM_MissionSteadyFrame(benchmark::State& state) {
    Game game;
    game.eng->Frames(600);
    size_t before = testsupport::Allocations();
    long frames = 0;
    bool inPlay = true;
    for (auto _ : state) {
        game.eng->Frame();
        inPlay &= game.eng->clock.TimeScale() > 0 && !game.eng->IsCovered();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(testsupport::Allocations() - before) / double(frames);
    if (!inPlay) state.SkipWithError("the game paused or an ad covered it: not every frame measured was one of play");
}
BENCHMARK(BM_MissionSteadyFrame)->Iterations(8000);

}  // namespace

BENCHMARK_MAIN();
