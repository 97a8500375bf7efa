#include "platform/engine/Engine.h"

#include <algorithm>
#include <iostream>

#include "platform/store/PrefStore.h"

namespace engine {

Engine::Engine(EngineOptions opts) : scenes(*this), app(*this), options(std::move(opts)) {
    backend = options.backend ? options.backend : &headless;
    rng.Seed(options.seed);
    particles.Seed(options.seed);
    if (options.scenes) {
        std::vector<LoadError> errors;
        assets.Load(options.scenes->AssetsJson(), options.scenes->BuildFile(), errors);
        if (!errors.empty()) throw SceneLoadError(errors);
    }
}

Engine::~Engine() {
    // Tear everything down with the lifecycle, so components can let go of what they hold.
    DestroyScene();
    // The size is read again on each turn, so a survivor added by a callback is reached too. All
    // are killed before the first is torn down.
    for (size_t i = 0; i < survivors.size(); ++i) KillTree(*survivors[i]);
    for (size_t i = 0; i < survivors.size(); ++i) TearDown(*survivors[i]);
    FlushDestroys();
    startQueue.clear();
    survivors.clear();
    // A coroutine handle does not free its coroutine, so those left over are destroyed by hand.
    for (auto& s : sequences)
        if (s.handle) s.handle.destroy();
    sequences.clear();
}

store::PrefStore& Engine::Prefs() const {
    if (!options.prefs) throw std::logic_error("no saved-progress store is open");
    return *options.prefs;
}

void Engine::Print(const std::string& line) const {
    if (options.output)
        options.output(line);
    else
        std::cout << line << '\n';
}

void Engine::Log(std::string_view text) const { Print("[log] " + EscapeText(text)); }

void Engine::ReportFault(std::string_view type, std::string_view op, std::string_view what) const {
    Print("[error] " + std::string(type) + "." + std::string(op) + ": " + EscapeText(what));
}

Node* Engine::Find(std::string_view name) const {
    // Depth first, a parent before its children. An inactive node hides its whole subtree, and the
    // first match wins, with the scene's roots searched before the survivors.
    std::function<Node*(Node&)> search = [&](Node& n) -> Node* {
        if (!n.ActiveInHierarchy()) return nullptr;
        if (n.Name() == name) return &n;
        for (const auto& c : n.Children())
            if (Node* f = search(*c)) return f;
        return nullptr;
    };
    for (const auto* list : {&roots, &survivors})
        for (const auto& r : *list)
            if (Node* f = search(*r)) return f;
    return nullptr;
}

Node& Engine::CreateNode(std::string name) {
    roots.push_back(std::make_unique<Node>(*this, std::move(name)));
    ui.TreeChanged();
    return *roots.back();
}

void Engine::Frame() {
    if (covered) return CoveredFrame();
    clock.BeginFrame(options.fixedStep);
    RunStarts();
    backend->PollInput(input);
    if (backend->QuitRequested()) app.Quit();
    input.BeginFrame();
    ui.ResolveClicks(*this);
    RunInputSteps();
    // The frame's scale, not one a Start has just set: physics must agree with this frame's delta.
    if (clock.FrameTimeScale() > 0) {
        RunPhysicsSteps();
        physics.Step(*this);
    }

    size_t n = updates.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates[i]) Guard(*c, "Update", [c] { c->Update(); });

    RunDelayedCalls();
    RunSequences();
    RunSdkSteps();
    RunPosted();

    n = updates.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates[i]) Guard(*c, "LateUpdate", [c] { c->LateUpdate(); });

    backend->Draw(*this);
    backend->Present();

    if (updatesHaveHoles) {
        size_t out = 0;
        for (Component* c : updates)
            if (c) {
                c->updateIndex = int(out);
                updates[out++] = c;
            }
        updates.resize(out);
        updatesHaveHoles = false;
    }
    RunTimedDestroys();
    if (!pendingDestroy.empty()) FlushDestroys();
    CompleteLoads();
}

void Engine::CoveredFrame() {
    // Only unscaled time passes under the ad; the scale is the game's and comes back untouched.
    float scale = clock.TimeScale();
    clock.SetTimeScale(0);
    clock.BeginFrame(options.fixedStep);
    clock.SetTimeScale(scale);
    // A finger on the screen meets the ad, which takes every tap; its close button closes it.
    input.BeginClicks();
    ui.ResolveClicks(*this);
    RunSdkSteps();
    RunPosted();
    // What an SDK event's handler asked for still happens; the next full frame tidies the update list.
    if (!pendingDestroy.empty()) FlushDestroys();
    CompleteLoads();
}

void Engine::AddSdkStep(Component& owner, std::function<void()> fn) { sdkSteps.push_back({&owner, std::move(fn)}); }

void Engine::RunSdkSteps() {
    for (size_t i = 0, n = sdkSteps.size(); i < n; ++i) {
        Component* c = sdkSteps[i].owner.Get();
        if (!c) continue;
        std::function<void()> fn = sdkSteps[i].fn;  // a step may add steps
        Guard(*c, "SdkStep", fn);
    }
    std::erase_if(sdkSteps, [](const SdkStep& s) { return !s.owner; });
}

void Engine::RunInputSteps() {
    for (size_t i = 0, n = inputReaders.size(); i < n; ++i)
        if (Component* c = inputReaders[i]) Guard(*c, "InputStep", [c] { c->InputStep(); });
    std::erase(inputReaders, nullptr);
}

void Engine::RunPhysicsSteps() {
    // Kit movement comes before the contacts, so they see where it put things.
    float dt = clock.DeltaTime();
    for (size_t i = 0, n = movers.size(); i < n; ++i)
        if (Component* c = movers[i]) Guard(*c, "PhysicsStep", [c, dt] { c->PhysicsStep(dt); });
    std::erase(movers, nullptr);
}

}  // namespace engine
