// The window's render step at 1280×720 through OpenGL ES 3.0, each frame drawn and presented, in
// the X display's window when DISPLAY names one (Xvfb), else through SDL's offscreen driver; each
// figure beside an empty frame (a clear and a present) of the same run, and beside the same scene
// drawn without its labels. The steady frames' draw calls, heap allocations, shader programs built
// and texture images uploaded are counted. And the engine-and-logic part of the same frames with
// the heap allocations they make. Render figures are wall-clock time: the software renderer draws on
// threads of its own, which the calling thread's CPU time never sees.
//  - Mission, level 20, in full play: the campaign scene as it stands.
//  - Battle: the window tests' mission with 200 units more, each with its health bar over it, a
//    heavier picture than any level.
//  - Effects: level 20 with the particle pool full (ParticlePool::kCapacity sprites) in front of the
//    camera, all of them in one draw.
//  - Battle, moving: the battle with the unit nearest the middle of the view turning each frame, so
//    the shadow map is drawn each frame, as it is in play where the tank and the camera move.
// The shadow map of the first two is drawn in their first frame and kept after it: nothing moves.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/window/SdlBackend.h"
#include "app/window/WindowRenderer.h"
#include "bench/PlayingGame.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/render/Gl.h"
#include "platform/store/PrefStore.h"
#include "tests/support/AllocationCounter.h"

namespace {

const std::string kSource = STEELDUNE_SOURCE_DIR;

using Game = benchsupport::PlayingGame;

// Units around the tank, each a box with a world-space health bar and a map marker.
void AddUnits(engine::Engine& eng, int count) {
    engine::Material* red = eng.assets.GetMaterial("Enemy");
    for (int i = 0; i < count; ++i) {
        engine::Node& unit = eng.CreateNode("Unit " + std::to_string(i));
        unit.SetLocalPosition({float(i % 20) * 2.5f - 25, 0, float(i / 20) * 2.5f - 12});
        unit.SetLocalScale({1.5f, 1, 2});
        unit.SetLocalRotation(engine::Quat::FromEuler({0, float(i * 17 % 360), 0}));
        auto& r = unit.AddComponent<engine::MeshRenderer>();
        r.mesh = i % 3 == 0 ? engine::MeshShape::cylinder : engine::MeshShape::box;
        r.material.asset = red;
        unit.AddComponent<MiniMapKit::MapMarker>();
        engine::Node& bar = eng.CreateNode("Bar " + std::to_string(i));
        bar.SetLocalPosition(unit.LocalPosition() + engine::Vec3{0, 1, 1.2f});
        auto& canvas = bar.AddComponent<engine::Canvas>();
        canvas.worldSpace = true;
        canvas.referenceSize = {40, 5};
        auto& fill = bar.AddComponent<engine::Image>();
        fill.color = {0.2f, 0.9f, 0.2f, 1};
        fill.fillAmount = float(i % 10) / 10;
    }
}

class Screen {
   public:
    explicit Screen(const std::string& assets) {
        window = std::make_unique<window::Window>(window::Window::Options{1280, 720, false, true});
        renderer = window::MakeRenderer(*window, assets, std::cerr);
    }
    void Frame(const engine::Engine& eng) {
        renderer->Draw(eng);
        SDL_GL_SwapWindow(window->sdlWindow);
    }
    std::unique_ptr<window::Window> window;
    std::unique_ptr<render::Renderer> renderer;
};

// A fountain that keeps the engine's particle pool full, in the middle of the view.
void FillParticlePool(engine::Engine& eng) {
    engine::Node& fountain = eng.CreateNode("Fountain");
    if (const engine::Camera* camera = engine::Camera::Main(eng))
        fountain.SetWorldPosition(camera->GetNode().WorldPosition() + camera->GetNode().Forward() * 15);
    auto& fx = fountain.AddComponent<engine::ParticleSystem>();
    fx.loop = true;
    fx.rate = 12000;
    fx.lifetime = 2;
    fx.speed = 4;
    fx.radius = 2;
    fx.size = 0.6f;
    fx.additive = true;
    fx.Play();
    eng.Frames(90);
}

std::unique_ptr<Game> MakeGame(bool battle) {
    if (!battle) return std::make_unique<Game>(kSource + "/scenes", "Mission");
    auto game = std::make_unique<Game>(kSource + "/tests/app/window/fixtures/scenes", "Mission");
    AddUnits(*game->eng, 200);
    return game;
}

// The unit nearest the middle of the view, 15 m ahead of the camera.
engine::Node* UnitInView(engine::Engine& eng) {
    const engine::Camera* camera = engine::Camera::Main(eng);
    if (!camera) return nullptr;
    const engine::Vec3 middle = camera->GetNode().WorldPosition() + camera->GetNode().Forward() * 15;
    engine::Node* nearest = nullptr;
    for (int i = 0; engine::Node* unit = eng.Find("Unit " + std::to_string(i)); ++i)
        if (!nearest ||
            engine::Distance(unit->WorldPosition(), middle) < engine::Distance(nearest->WorldPosition(), middle))
            nearest = unit;
    return nearest;
}

// `moving`: a unit in view turns every frame, as in play, so the shadow map is drawn in every frame.
void Render(benchmark::State& state, bool battle, bool withText, bool effects = false, bool moving = false) {
    auto game = MakeGame(battle);
    if (effects) FillParticlePool(*game->eng);
    Screen screen(battle ? kSource + "/tests/app/window/fixtures/assets" : kSource + "/assets");
    screen.renderer->drawText = withText;
    engine::Node* turning = moving ? UnitInView(*game->eng) : nullptr;
    if (moving && !turning) state.SkipWithError("no unit to turn");
    long frames = 0;
    auto frame = [&] {
        if (turning) turning->SetLocalRotation(engine::Quat::FromEuler({0, float(frames % 360), 0}));
        screen.Frame(*game->eng);
        ++frames;
    };
    // The first frames load the textures and let the driver build what a frame of this kind needs.
    for (int i = 0; i < 10; ++i) frame();
    const render::GlMade made = render::Made();
    const size_t allocations = testsupport::Allocations();
    const long first = frames;
    size_t shadowPasses = 0;
    for (auto _ : state) {
        frame();
        shadowPasses += screen.renderer->LastCounts().shadowPasses;
    }
    // Read before the counters are stored: storing one allocates.
    const double allocationsPerFrame = double(testsupport::Allocations() - allocations) / double(frames - first);
    frames -= first;
    state.counters["shadow_passes_per_frame"] = double(shadowPasses) / double(frames);
    state.counters["allocs_per_frame"] = allocationsPerFrame;
    state.counters["programs_built"] = double(render::Made().programs - made.programs);
    state.counters["textures_uploaded"] = double(render::Made().textureImages - made.textureImages);
    const auto& counts = screen.renderer->LastCounts();
    state.counters["meshes"] = double(counts.meshes);
    state.counters["ui_items"] = double(counts.uiItems);
    state.counters["labels"] = double(counts.labels);
    state.counters["triangles"] = double(counts.triangles);
    state.counters["draw_calls"] = double(counts.drawCalls);
    state.counters["particles"] = double(counts.particles);
    state.counters["ui_batches"] = double(counts.batches);
}

// What the window costs with nothing drawn: a clear and a present.
void BM_RenderEmptyFrame(benchmark::State& state) {
    Screen screen(kSource + "/assets");
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(screen.window->sdlWindow);
    }
}

void BM_RenderMission20(benchmark::State& state) { Render(state, false, true); }
void BM_RenderMission20NoText(benchmark::State& state) { Render(state, false, false); }
void BM_RenderBattle(benchmark::State& state) { Render(state, true, true); }
void BM_RenderBattleNoText(benchmark::State& state) { Render(state, true, false); }
void BM_RenderBattleMoving(benchmark::State& state) { Render(state, true, true, false, true); }
void BM_RenderEffects(benchmark::State& state) { Render(state, false, true, true); }
BENCHMARK(BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderMission20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderEffects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderMission20NoText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderBattle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderBattleNoText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderBattleMoving)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine-and-logic part of a frame of the same scenes, and its heap allocations.
void EngineFrame(benchmark::State& state, bool battle) {
    auto game = MakeGame(battle);
    game->eng->Frames(60);
    size_t before = testsupport::Allocations();
    long frames = 0;
    bool inPlay = true;
    for (auto _ : state) {
        game->eng->Frame();
        inPlay &= game->eng->clock.TimeScale() > 0 && !game->eng->IsCovered();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(testsupport::Allocations() - before) / double(frames);
    if (!inPlay) state.SkipWithError("the game paused or an ad covered it: not every frame measured was one of play");
}

// Level 20 runs out of time 540 s after it opens, about 31 700 frames after the measured ones begin;
// the time-out (the failure panel, its ads) is one frame of its own and the frames after it are
// paused. So a repetition is a fixed 30 000 frames, all of them play.
constexpr int kFramesOfPlay = 30000;

void BM_EngineFrameMission20(benchmark::State& state) { EngineFrame(state, false); }
void BM_EngineFrameBattle(benchmark::State& state) { EngineFrame(state, true); }
BENCHMARK(BM_EngineFrameMission20)->Unit(benchmark::kMicrosecond)->Iterations(kFramesOfPlay);
BENCHMARK(BM_EngineFrameBattle)->Unit(benchmark::kMicrosecond)->Iterations(kFramesOfPlay);

}  // namespace

int main(int argc, char** argv) {
    // The X display's window when there is one; without, SDL draws into memory with the same
    // software renderer.
    const char* display = std::getenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", display && *display ? "x11" : "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
