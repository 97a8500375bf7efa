// The engine's Update dispatch beside a plain loop of virtual calls over the same components, and
// heap allocations in steady frames of a scene with a few hundred components and colliders.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"
#include "tests/support/AllocationCounter.h"

namespace {

class BenchTick : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BenchTick>&) {}
    long ticks = 0;

   protected:
    void Update() override { ++ticks; }
};

// The call the engine makes: Update through a Component pointer, dispatched at run time.
struct UpdateCall : engine::Component {
    static constexpr void (engine::Component::*update)() = &UpdateCall::Update;
};

// Drives its node back and forth along x during the physics step, so contacts start and end.
class BenchMover : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BenchMover>& c) { c.Configured("speed", &BenchMover::speed); }
    BenchMover() { WantPhysicsStep(); }
    float speed = 2;

   protected:
    void PhysicsStep(float dt) override {
        engine::Node& n = GetNode();
        n.SetLocalPosition(n.LocalPosition() + engine::Vec3{speed * dt, 0, 0});
        if (n.LocalPosition().x > 20 || n.LocalPosition().x < 0) speed = -speed;
    }
};

class BenchContacts : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BenchContacts>& c) { c.Op("Beat", &BenchContacts::Beat); }
    void Beat() { Invoke(&BenchContacts::Beat, 0.5); }
    long contacts = 0;

   protected:
    void Start() override { Invoke(&BenchContacts::Beat, 0.5); }
    void OnTriggerEnter(engine::Collider&) override { ++contacts; }
    void OnTriggerExit(engine::Collider&) override { --contacts; }
};

struct Game {
    explicit Game(const std::string& sceneJson) {
        auto& types = engine::TypeRegistry::Global();
        types.Register<BenchTick>("BenchTick");
        types.Register<BenchMover>("BenchMover");
        types.Register<BenchContacts>("BenchContacts");
        std::vector<engine::LoadError> errors;
        library.Add(engine::ParseSceneJson(sceneJson, "Bench.json", "Bench", types, errors));
        if (!errors.empty()) throw std::runtime_error(errors.front().ToString());
        prefs = store::PrefStore::OpenInMemory();
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [](const std::string&) {}});
        eng->Boot();
    }
    engine::SceneLibrary library;
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<engine::Engine> eng;
};

// One node with one trivial component each, created at run time.
struct TickScene {
    explicit TickScene(int count) : game(R"({"nodes": []})") {
        for (int i = 0; i < count; ++i) ticks.push_back(&game.eng->CreateNode("n").AddComponent<BenchTick>());
        game.eng->Frame();  // their Start
    }
    Game game;
    std::vector<BenchTick*> ticks;
};

// A whole frame: the start check, input, physics, then the Update and LateUpdate passes.
void BM_FrameOfTrivialComponents(benchmark::State& state) {
    TickScene scene(int(state.range(0)));
    for (auto _ : state) scene.game.eng->Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    benchmark::DoNotOptimize(scene.ticks.front()->ticks);
}
BENCHMARK(BM_FrameOfTrivialComponents)->Arg(1000)->Arg(10000)->Arg(100000);

// The floor: the same Update calls, in the same order, with nothing around them.
void BM_PlainVirtualLoop(benchmark::State& state) {
    TickScene scene(int(state.range(0)));
    std::vector<engine::Component*> list(scene.ticks.begin(), scene.ticks.end());
    for (auto _ : state) {
        for (engine::Component* c : list) (c->*UpdateCall::update)();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000);

std::string BattleScene(int units) {
    // Every unit: a collider (a third of them moving, a quarter triggers), a ticker and a contact
    // listener with a repeating delayed call.
    std::string nodes;
    for (int i = 0; i < units; ++i) {
        bool moving = i % 3 == 0, trigger = i % 4 == 0;
        if (!nodes.empty()) nodes += ",";
        nodes += R"({"name": "U)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 20) + ", 0, " +
                 std::to_string(i / 20 * 1.5) +
                 R"(], "components": [{"type": "SphereCollider", "radius": 0.6, "isTrigger": )" +
                 (trigger ? "true" : "false") + R"(, "moving": )" + (moving ? "true" : "false") +
                 R"(}, {"type": "BenchTick"}, {"type": "BenchContacts"})" +
                 (moving ? R"(, {"type": "BenchMover", "speed": )" + std::to_string(1 + i % 5) + "}" : std::string()) +
                 "]}";
    }
    return R"({"nodes": [)" + nodes + "]}";
}

void BM_SteadyFrameAllocations(benchmark::State& state) {
    Game game(BattleScene(int(state.range(0))));
    // Each mover crosses its 20 m lane within 20 s; after 50 s every container has grown to the
    // size the scene needs.
    game.eng->Frames(3000);
    size_t before = testsupport::Allocations();
    long frames = 0;
    for (auto _ : state) {
        game.eng->Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(testsupport::Allocations() - before) / double(frames);
    state.counters["contacts"] = double(game.eng->physics.ContactCount());
}
BENCHMARK(BM_SteadyFrameAllocations)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
