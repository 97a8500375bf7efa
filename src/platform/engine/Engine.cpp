#include "platform/engine/Engine.h"

#include <algorithm>
#include <iostream>

#include "platform/store/PrefStore.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;
constexpr int kMaxChainedLoads = 8;
}  // namespace

SceneLoadError::SceneLoadError(const std::vector<LoadError>& errors)
    : std::runtime_error(errors.empty() ? "scene could not be built" : errors.front().ToString()), errors(errors) {}

// ---- SceneLoader, Application ----

void SceneLoader::LoadScene(const std::string& name) {
    int index = engine.Library().IndexOf(name);
    if (index < 0) throw std::invalid_argument("no scene named \"" + name + "\" in the build list");
    requested = index;
}

void SceneLoader::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount())
        throw std::out_of_range("no scene at build index " + std::to_string(buildIndex));
    requested = buildIndex;
}

int SceneLoader::SceneCount() const { return engine.Library().Count(); }

void Application::OpenURL(const std::string& url) {
    // Links come from scene files; only web addresses are ever handed to a browser.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        engine.Log("refused to open a link that is not http or https: " + url);
        return;
    }
    engine.Print("[url] " + url);
}

void Application::Quit() {
    if (quit) return;
    quit = true;
    engine.Print("[quit]");
}

// ---- Component ----

Component::~Component() = default;

Engine& Component::GetEngine() const { return node->GetEngine(); }

std::string_view Component::TypeName() const { return classInfo ? std::string_view(classInfo->name) : "Component"; }

bool Component::IsActiveAndEnabled() const { return enabled && awake && !dead && node->ActiveInHierarchy(); }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (!awake || dead) return;
    // Disabling goes by whether OnEnable ran: mid-deactivation the node already reads inactive.
    if (!value)
        GetEngine().DisableComponent(*this);
    else if (node->ActiveInHierarchy())
        GetEngine().EnableComponent(*this);
}

void Component::ScheduleCall(std::string_view label, std::function<void(Component&)> fn, double seconds) {
    GetEngine().Schedule(*this, label, std::move(fn), seconds);
}

void Component::StartSequence(std::string_view name, Sequence sequence) {
    GetEngine().StartSequence(*this, name, std::move(sequence));
}

void Component::StopAllSequences() { GetEngine().StopSequences(*this); }

store::PrefStore& Component::Prefs() const { return GetEngine().Prefs(); }
GameClock& Component::Clock() const { return GetEngine().clock; }
SceneLoader& Component::Scenes() const { return GetEngine().scenes; }
Random& Component::Rng() const { return GetEngine().rng; }
Input& Component::GetInput() const { return GetEngine().input; }
void Component::Log(std::string_view text) const { GetEngine().Log(text); }

struct ComponentAccess {
    static bool& Enabled(Component& c) { return c.enabled; }
};

void AddEnabledField(ClassInfo& info) {
    FieldInfo f;
    f.name = "enabled";
    f.type = &TypeOf<bool>();
    f.configured = true;
    f.read = [](Component* c, const json& j, ReadContext& ctx) {
        return ValueTraits<bool>::Read(j, ComponentAccess::Enabled(*c), ctx);
    };
    f.write = [](const Component* c) { return json(c->IsEnabled()); };
    info.fields.push_back(std::move(f));
}

// ---- sequences ----

void WaitScaled::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.realTime = false;
    p.due = p.owner->GetEngine().clock.Time() + seconds;
}

void WaitReal::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.realTime = true;
    p.due = p.owner->GetEngine().clock.UnscaledTime() + seconds;
}

// ---- Engine ----

Engine::Engine(EngineOptions opts) : scenes(*this), app(*this), options(std::move(opts)) {
    rng.Seed(options.seed);
    RegisterEngineTypes(TypeRegistry::Global());
    if (options.scenes) {
        std::vector<LoadError> errors;
        assets.Load(options.scenes->AssetsJson(), options.scenes->BuildFile(), errors);
        if (!errors.empty()) throw SceneLoadError(errors);
    }
}

Engine::~Engine() {
    // Tear everything down with the lifecycle, so components can let go of what they hold.
    DestroyScene();
    for (size_t i = 0; i < survivors.size(); ++i) KillTree(*survivors[i]);
    for (size_t i = 0; i < survivors.size(); ++i) TearDown(*survivors[i]);
    FlushDestroys();
    startQueue.clear();
    survivors.clear();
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

void Engine::Post(std::string type, std::string op, std::function<void()> fn) {
    std::lock_guard lock(postedMutex);
    posted.push_back({std::move(type), std::move(op), std::move(fn)});
}

Node* Engine::Find(std::string_view name) const {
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
    return *roots.back();
}

const TemplateDesc* Engine::FindTemplate(const std::string& name) const {
    if (activeDesc)
        if (const auto* t = activeDesc->FindTemplate(name)) return t;
    if (bootDesc)
        if (const auto* t = bootDesc->FindTemplate(name)) return t;
    return nullptr;
}

Node& Engine::Instantiate(const std::string& templateName, Vec3 position, Quat rotation, Node* parent) {
    const TemplateDesc* t = FindTemplate(templateName);
    if (!t) throw std::invalid_argument("no template named \"" + templateName + "\"");
    return Instantiate(*t, position, rotation, parent);
}

Node& Engine::Instantiate(const TemplateDesc& desc, Vec3 position, Quat rotation, Node* parent) {
    std::vector<LoadError> errors;
    SceneBuilder builder(*this, desc.file, errors);
    std::unique_ptr<Node> node = builder.BuildTemplate(desc, activeDesc);
    if (!node) throw SceneLoadError(errors);
    node->localPosition = position;
    node->localRotation = rotation;
    Node& ref = *node;
    if (parent) {
        parent->AddChild(std::move(node));
        ref.SetWorldPosition(position);
        ref.SetWorldRotation(rotation);
        // A copy under a dying parent dies with it, unwoken; the parent's teardown frees it.
        for (Node* p = parent; p; p = p->parent)
            if (p->destroyed) {
                KillTree(ref);
                return ref;
            }
    } else {
        roots.push_back(std::move(node));
    }
    if (ref.ActiveInHierarchy()) ActivateComponents(ref);
    return ref;
}

// ---- lifecycle ----

void Engine::AwakeComponent(Component& c) {
    if (c.dead) return;
    if (!c.awake) {
        c.awake = true;
        Guard(c.TypeName(), "Awake", [&] { c.Awake(); });
    }
    // A node destroyed or deactivated in its own Awake gets nothing more.
    if (c.dead || !c.enabled || !c.node->ActiveInHierarchy()) return;
    EnableComponent(c);
}

void Engine::ActivateComponents(Node& node) {
    if (node.destroyed || !node.activeSelf) return;
    activating.push_back(&node);
    struct Pop {
        std::vector<Node*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{activating};
    for (size_t i = 0; i < node.components.size(); ++i) {
        if (node.destroyed || !node.ActiveInHierarchy()) return;
        Component& c = *node.components[i];
        if (!c.awake)
            AwakeComponent(c);
        else if (c.enabled && !c.dead)
            EnableComponent(c);
    }
    for (size_t i = 0; i < node.children.size();) {
        if (node.destroyed || !node.ActiveInHierarchy()) return;
        Node* child = node.children[i].get();
        ActivateComponents(*child);
        // A child kept alive from its own Awake has left; the next one has taken its place.
        if (i < node.children.size() && node.children[i].get() == child) ++i;
    }
}

void Engine::DeactivateComponents(Node& node) {
    // What a component gets goes by whether its OnEnable ran, not by flags a callback of this pass
    // may already have changed (a child or sibling switched off from an OnDisable). The pass stops
    // where a callback brought the node back: that activation has settled every component.
    for (size_t i = 0; i < node.components.size(); ++i) {
        if (node.ActiveInHierarchy()) return;
        if (node.components[i]->onEnableRan) DisableComponent(*node.components[i]);
    }
    for (size_t i = 0; i < node.children.size(); ++i) {
        if (node.ActiveInHierarchy()) return;
        DeactivateComponents(*node.children[i]);
    }
}

void Engine::EnableComponent(Component& c) {
    // An activation pass can reach a component that a callback inside it already enabled.
    if (c.onEnableRan) return;
    c.onEnableRan = true;
    Guard(c.TypeName(), "OnEnable", [&] { c.OnEnable(); });
    if (c.dead || !c.IsActiveAndEnabled()) return;
    if (c.started)
        JoinUpdates(c);
    else
        QueueStart(c);
}

void Engine::DisableComponent(Component& c) {
    // No OnDisable without an OnEnable before it (a component disabled in its own Awake).
    if (!c.onEnableRan) return;
    c.onEnableRan = false;
    LeaveUpdates(c);
    Guard(c.TypeName(), "OnDisable", [&] { c.OnDisable(); });
}

void Engine::QueueStart(Component& c) {
    if (c.started || c.startQueued) return;
    c.startQueued = true;
    startQueue.push_back(&c);
}

void Engine::RunStarts() {
    // Starts queued by a Start run in the same pass.
    for (size_t i = 0; i < startQueue.size(); ++i) {
        Component* c = startQueue[i];
        c->startQueued = false;
        if (c->dead || c->started || !c->IsActiveAndEnabled()) continue;
        c->started = true;
        Guard(c->TypeName(), "Start", [&] { c->Start(); });
        if (!c->dead && c->IsActiveAndEnabled()) JoinUpdates(*c);
    }
    startQueue.clear();
}

void Engine::JoinUpdates(Component& c) {
    if (c.updateIndex >= 0) return;
    c.updateIndex = int(updates.size());
    updates.push_back(&c);
    if (c.wantsPhysics) movers.push_back(&c);
}

void Engine::LeaveUpdates(Component& c) {
    if (c.updateIndex < 0) return;
    updates[size_t(c.updateIndex)] = nullptr;
    c.updateIndex = -1;
    updatesHaveHoles = true;
    if (c.wantsPhysics) std::replace(movers.begin(), movers.end(), &c, static_cast<Component*>(nullptr));
}

void Engine::DestroyNode(Node& node) {
    if (node.destroyed) return;
    KillTree(node);
    pendingDestroy.push_back(&node);
}

void Engine::DestroyLater(Node& node, double seconds) { timedDestroys.push_back({clock.Time() + seconds, &node}); }

void Engine::KeepAlive(Node& node) {
    if (node.keptAlive || node.destroyed) return;
    Vec3 p = node.WorldPosition();
    Quat r = node.WorldRotation();
    std::unique_ptr<Node> owned = Detach(node);
    if (!owned) return;
    node.parent = nullptr;
    node.localPosition = p;
    node.localRotation = r;
    node.keptAlive = true;
    survivors.push_back(std::move(owned));
    // The pass that would have woken it (its parent's) no longer reaches it; one in progress on
    // the node itself goes on.
    if (node.ActiveInHierarchy() && std::find(activating.begin(), activating.end(), &node) == activating.end())
        ActivateComponents(node);
}

void Engine::KillTree(Node& node) {
    // References read empty from here on; the lifecycle's last calls come at the flush.
    node.destroyed = true;
    for (auto& c : node.components) {
        if (c->dead) continue;
        c->dead = true;
        LeaveUpdates(*c);
        StopSequences(*c);
        if (auto* col = dynamic_cast<Collider*>(c.get())) physics.Remove(*col);
        c->Kill();
    }
    for (auto& child : node.children)
        if (!child->destroyed) KillTree(*child);
    node.Kill();
}

void Engine::TearDown(Node& node) {
    for (size_t i = 0; i < node.components.size(); ++i) {
        Component& c = *node.components[i];
        if (c.onEnableRan) {
            c.onEnableRan = false;
            Guard(c.TypeName(), "OnDisable", [&] { c.OnDisable(); });
        }
        if (c.awake) {
            c.awake = false;
            Guard(c.TypeName(), "OnDestroy", [&] { c.OnDestroy(); });
        }
    }
    for (size_t i = 0; i < node.children.size(); ++i) TearDown(*node.children[i]);
}

std::unique_ptr<Node> Engine::Detach(Node& node) {
    auto take = [&](std::vector<std::unique_ptr<Node>>& list) -> std::unique_ptr<Node> {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &node) {
                std::unique_ptr<Node> owned = std::move(*it);
                list.erase(it);
                return owned;
            }
        return nullptr;
    };
    if (node.parent) return take(node.parent->children);
    if (auto owned = take(roots)) return owned;
    return take(survivors);
}

void Engine::FlushDestroys() {
    for (size_t i = 0; i < pendingDestroy.size(); ++i) TearDown(*pendingDestroy[i]);
    if (!startQueue.empty()) std::erase_if(startQueue, [](Component* c) { return c->dead; });
    for (size_t i = 0; i < pendingDestroy.size(); ++i) {
        Node* n = pendingDestroy[i];
        // A node whose ancestor is also going goes with it.
        bool ancestorGoing = false;
        for (Node* p = n->parent; p; p = p->parent)
            if (std::find(pendingDestroy.begin(), pendingDestroy.end(), p) != pendingDestroy.end()) ancestorGoing = true;
        if (!ancestorGoing) graveyard.push_back(Detach(*n));
    }
    pendingDestroy.clear();
    graveyard.clear();
}

void Engine::RunTimedDestroys() {
    if (timedDestroys.empty()) return;
    double now = clock.Time();
    for (size_t i = 0; i < timedDestroys.size();) {
        if (timedDestroys[i].due <= now + kTimeEpsilon) {
            if (Node* n = timedDestroys[i].node.Get()) DestroyNode(*n);
            timedDestroys.erase(timedDestroys.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void Engine::DestroyScene() {
    // OnDisable and OnDestroy may create nodes; they go with the scene too.
    for (size_t done = 0; done < roots.size();) {
        size_t end = roots.size();
        for (size_t i = done; i < end; ++i) KillTree(*roots[i]);
        for (size_t i = done; i < end; ++i) TearDown(*roots[i]);
        done = end;
    }
    FlushDestroys();
    roots.clear();
    physics.Clear();
    std::erase_if(timedDestroys, [](const TimedDestroy& t) { return !t.node; });
    std::erase_if(delayed, [](const DelayedCall& d) { return !d.ownerRef; });
    activeDesc = nullptr;
}

void Engine::BuildScene(const SceneDesc& desc, int buildIndex) {
    std::vector<LoadError> errors;
    SceneBuilder builder(*this, desc.file, errors);
    std::vector<std::unique_ptr<Node>> built = builder.Build(desc.roots, &desc);
    if (!errors.empty()) throw SceneLoadError(errors);
    scenes.activeName = desc.name;
    scenes.activeIndex = buildIndex;
    activeDesc = &desc;
    Print("[scene] " + desc.name);
    // By pointer: a root kept alive from its Awake leaves the list while the pass goes on.
    std::vector<Node*> order;
    for (auto& n : built) {
        order.push_back(n.get());
        roots.push_back(std::move(n));
    }
    ActivateLoaded(order);
}

void Engine::ActivateLoaded(const std::vector<Node*>& loaded) {
    uint32_t next = 0;
    auto number = [&](auto& self, Node& n) -> void {
        for (auto& c : n.components) c->loadOrder = next++;
        for (auto& child : n.children) self(self, *child);
    };
    for (Node* n : loaded) number(number, *n);
    size_t firstStart = startQueue.size();
    for (Node* n : loaded)
        if (!n->destroyed && n->activeSelf) ActivateComponents(*n);
    // An Awake that wakes a later node enables it early; the load's Start pass still runs in file
    // order. Components added at run time have no place in the file and start after, as queued.
    std::stable_sort(startQueue.begin() + long(firstStart), startQueue.end(),
                     [](const Component* a, const Component* b) { return a->loadOrder < b->loadOrder; });
    for (Node* n : loaded) {
        auto clear = [](auto& self, Node& node) -> void {
            for (auto& c : node.components) c->loadOrder = UINT32_MAX;
            for (auto& child : node.children) self(self, *child);
        };
        clear(clear, *n);
    }
}

void Engine::LoadSceneNow(const SceneDesc& desc, int buildIndex) {
    DestroyScene();
    BuildScene(desc, buildIndex);
    RunStarts();
    CompleteLoads();
}

void Engine::Boot(const std::string& firstScene) {
    if (!options.scenes) throw std::logic_error("no scene library");
    if (!booted) {
        booted = true;
        if (const SceneDesc* boot = options.scenes->Boot()) {
            std::vector<LoadError> errors;
            SceneBuilder builder(*this, boot->file, errors);
            std::vector<std::unique_ptr<Node>> built = builder.Build(boot->roots, boot);
            if (!errors.empty()) throw SceneLoadError(errors);
            bootDesc = boot;
            std::vector<Node*> order;
            for (auto& n : built) {
                n->keptAlive = true;
                order.push_back(n.get());
                survivors.push_back(std::move(n));
            }
            ActivateLoaded(order);
            RunStarts();
        }
    }
    if (firstScene.empty())
        scenes.LoadScene(0);
    else
        scenes.LoadScene(firstScene);
    CompleteLoads();
}

void Engine::CompletePendingLoad() { CompleteLoads(); }

void Engine::CompleteLoads() {
    int chain = 0;
    while (scenes.requested) {
        if (++chain > kMaxChainedLoads) {
            scenes.requested.reset();
            ReportFault("SceneLoader", "LoadScene", "more than 8 scene loads in a row; the last one was dropped");
            break;
        }
        int index = *scenes.requested;
        scenes.requested.reset();
        DestroyScene();
        // A load asked for during the teardown replaces this one: only the last request is built.
        if (scenes.requested) {
            index = *scenes.requested;
            scenes.requested.reset();
        }
        BuildScene(options.scenes->At(index), index);
        RunStarts();
    }
}

// ---- frame ----

void Engine::Frame() {
    clock.BeginFrame(options.fixedStep);
    RunStarts();
    input.BeginFrame();
    // The frame's scale, not one a Start has just set: physics must agree with this frame's delta.
    if (clock.FrameTimeScale() > 0) {
        RunPhysicsSteps();
        physics.Step(*this);
    }

    size_t n = updates.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates[i]) Guard(c->TypeName(), "Update", [c] { c->Update(); });

    RunDelayedCalls();
    RunSequences();
    RunPosted();

    n = updates.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates[i]) Guard(c->TypeName(), "LateUpdate", [c] { c->LateUpdate(); });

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

void Engine::RunPhysicsSteps() {
    // Kit movement comes before the contacts, so they see where it put things.
    float dt = clock.DeltaTime();
    for (size_t i = 0, n = movers.size(); i < n; ++i)
        if (Component* c = movers[i]) Guard(c->TypeName(), "PhysicsStep", [c, dt] { c->PhysicsStep(dt); });
    std::erase(movers, nullptr);
}

void Engine::Schedule(Component& owner, std::string_view label, std::function<void(Component&)> fn, double seconds) {
    delayed.push_back({clock.Time() + seconds, scheduleOrder++, &owner, &owner, label, std::move(fn)});
}

void Engine::RunDelayedCalls() {
    if (delayed.empty()) return;
    double now = clock.Time();
    dueCalls.clear();
    size_t keep = 0;
    for (size_t i = 0; i < delayed.size(); ++i) {
        if (delayed[i].due <= now + kTimeEpsilon)
            dueCalls.push_back(std::move(delayed[i]));
        else if (keep != i)
            delayed[keep++] = std::move(delayed[i]);
        else
            ++keep;
    }
    delayed.resize(keep);
    std::sort(dueCalls.begin(), dueCalls.end(),
              [](const DelayedCall& a, const DelayedCall& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& call : dueCalls)
        if (Component* c = call.ownerRef.Get()) Guard(c->TypeName(), call.label, [&] { call.fn(*c); });
    dueCalls.clear();
}

void Engine::StartSequence(Component& owner, std::string_view name, Sequence seq) {
    Sequence::Handle h = seq.Release();
    if (!h) return;
    h.promise().owner = &owner;
    sequences.push_back({h, &owner, &owner, std::string(name)});
    ResumeSequence(sequences.size() - 1);
}

void Engine::ResumeSequence(size_t index) {
    Sequence::Handle h = sequences[index].handle;
    sequences[index].running = true;
    h.resume();
    RunningSequence& s = sequences[index];
    s.running = false;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            ReportFault(s.owner->TypeName(), s.label, e.what());
        } catch (...) {
            ReportFault(s.owner->TypeName(), s.label, "unknown exception");
        }
    }
    if (h.done() || h.promise().error || s.cancelled) {
        h.destroy();
        s.handle = {};
    }
}

void Engine::StopSequences(Component& owner) {
    for (auto& s : sequences) {
        if (s.owner != &owner || !s.handle) continue;
        if (s.running) {
            s.cancelled = true;  // destroyed once it hands control back
            continue;
        }
        s.handle.destroy();
        s.handle = {};
    }
}

void Engine::RunSequences() {
    size_t n = sequences.size();
    for (size_t i = 0; i < n; ++i) {
        RunningSequence& s = sequences[i];
        if (!s.handle || s.cancelled) continue;
        if (!s.ownerRef) {
            s.handle.destroy();
            s.handle = {};
            continue;
        }
        const auto& p = s.handle.promise();
        double now = p.realTime ? clock.UnscaledTime() : clock.Time();
        if (now + kTimeEpsilon >= p.due) ResumeSequence(i);
    }
    std::erase_if(sequences, [](const RunningSequence& s) { return !s.handle; });
}

void Engine::RunPosted() {
    std::vector<PostedEvent> work;
    {
        std::lock_guard lock(postedMutex);
        if (posted.empty()) return;
        work.swap(posted);
    }
    for (auto& e : work) Guard(e.type, e.op, e.fn);
}

}  // namespace engine
