// Scene loads: building a scene, tearing one down, the boot scene, the chain of requested loads
// and template copies.

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Lists.h"

namespace engine {

namespace {
constexpr int kMaxChainedLoads = 8;
}  // namespace

SceneLoadError::SceneLoadError(const std::vector<LoadError>& errors)
    : std::runtime_error(errors.empty() ? "scene could not be built" : errors.front().ToString()), errors(errors) {}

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
    node->SetLocalPosition(position);
    node->SetLocalRotation(rotation);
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
        ui.TreeChanged();
    }
    MakeRoomFor({&ref});
    if (ref.ActiveInHierarchy()) ActivateComponents(ref);
    return ref;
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
    ui.TreeChanged();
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
    Print("[scene] " + EscapeText(desc.name));
    // By pointer: a root kept alive from its Awake leaves the list while the pass goes on.
    std::vector<Node*> order;
    for (auto& n : built) {
        order.push_back(n.get());
        roots.push_back(std::move(n));
        ui.TreeChanged();
    }
    ActivateLoaded(order);
}

// The lists that built components will join get their room now, with the build's other allocations,
// so a level built inactive and woken in the middle of play allocates nothing; the delayed calls get
// room for one pending call a component.
void Engine::MakeRoomFor(const std::vector<Node*>& built) {
    size_t components = 0, moving = 0, reading = 0, colliders = 0;
    auto count = [&](auto& self, const Node& n) -> void {
        components += n.components.size();
        for (const auto& c : n.components) {
            moving += c->wantsPhysics ? 1 : 0;
            reading += c->wantsInput ? 1 : 0;
            colliders += ComponentAs<const Collider>(c.get()) ? 1 : 0;
        }
        for (const auto& child : n.children) self(self, *child);
    };
    for (const Node* n : built) count(count, *n);
    MakeRoom(updates, components);
    MakeRoom(startQueue, components);
    MakeRoom(movers, moving);
    MakeRoom(inputReaders, reading);
    MakeRoom(delayed, components);
    if (dueCalls.capacity() < delayed.capacity()) dueCalls.reserve(delayed.capacity());
    physics.Reserve(colliders);
}

void Engine::ActivateLoaded(const std::vector<Node*>& loaded) {
    MakeRoomFor(loaded);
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
                ui.TreeChanged();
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

}  // namespace engine
