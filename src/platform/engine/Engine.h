#pragma once

// The engine's frame loop and services.
//
// Lifecycle:
//  - Loading a scene creates every node and component and sets their fields; then, node by node in
//    file order (parents before children), each component of a node active in hierarchy gets Awake
//    and, if enabled, OnEnable; then every such component gets Start, in the same order, before the
//    first Update. A component on an inactive node awakes when its node first becomes active.
//  - A component enabled or activated during a frame gets Start at the start of the next frame.
//  - One frame: Start for the not-yet-started -> input (the backend's, then what was queued, then the
//    clicks and the queued taps, then the components that turn touches into axes) -> physics (kit movement, then
//    trigger contacts) -> Update -> due delayed calls, then due sequence resumptions -> SDK events (the stand-ins'
//    steps, then what was handed over) -> LateUpdate -> render (the backend draws and presents) -> deferred destroys ->
//    a requested scene load (the last request wins). A quit the backend reports is taken at the input step.
//  - While a full-screen ad covers the game (SetCovered), a frame advances only the unscaled clock
//    and runs only the clicks and taps (which meet the ad first), the SDK events step, then the
//    deferred destroys and a requested load.
//  - A load completes with creation, enabling and the new scene's Start pass; a load requested
//    during that pass completes right after it (at most 8 in a row). A load requested while the old
//    scene is torn down replaces the one being made: only the last request is built.
//  - The whole frame runs on the time scale it began with: a Start that pauses still gets a frame
//    whose physics agrees with its delta.
//
// When a callback changes the tree during a pass:
//  - Deactivation: a component gets OnDisable when its OnEnable ran, whatever its flags read by then,
//    so a child or sibling switched off from an OnDisable of the same pass still gets it and leaves
//    Update and physics. The pass stops at a node that a callback activated again.
//  - Activation: a component gets OnEnable once, however many passes reach it. A node kept alive
//    before its parent's pass reached it wakes at once, as a survivor.
//  - A load's Start pass runs in file order, whatever order the OnEnables finished in (an Awake may
//    activate a later node); components added at run time start after, in the order they were enabled.
//  - A node added under a destroyed node (a template copied from OnDestroy) is dead at once: it never
//    wakes and is freed with its parent.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneLoader.h"

namespace store {
class PrefStore;
}

namespace engine {

// Where every printed event goes: "[log] ...", "[error] ...", "[scene] ..." and the like.
using OutputSink = std::function<void(const std::string& line)>;

// Thrown out of the frame loop when a scene cannot be built; the game cannot go on.
struct SceneLoadError : std::runtime_error {
    explicit SceneLoadError(const std::vector<LoadError>& errors);
    std::vector<LoadError> errors;
};

struct EngineOptions {
    const SceneLibrary* scenes = nullptr;
    store::PrefStore* prefs = nullptr;
    uint64_t seed = 1;
    double fixedStep = 1.0 / 60.0;
    OutputSink output;           // stdout when empty
    Backend* backend = nullptr;  // headless when empty; not owned
};

class Engine {
   public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loads the boot scene (once), then the named scene or build index 0.
    void Boot(const std::string& firstScene = "");
    // Runs one frame of fixedStep seconds.
    void Frame();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Completes a scene load requested between frames (by a script command or the last frame).
    void CompletePendingLoad();

    GameClock clock;
    Input input;
    Ui ui;  // the input step hit-tests its clicks here
    Random rng;
    Physics physics;
    SceneLoader scenes;
    Assets assets;
    Application app;
    store::PrefStore& Prefs() const;
    const SceneLibrary& Library() const { return *options.scenes; }
    // The seed the run was started with.
    uint64_t Seed() const { return options.seed; }
    TypeRegistry& Types() const { return TypeRegistry::Global(); }
    const std::vector<Component*>& UpdateList() const { return updates; }

    void Print(const std::string& line) const;
    void Log(std::string_view text) const;
    void ReportFault(std::string_view type, std::string_view op, std::string_view what) const;
    // Runs fn and reports any exception as "[error] TYPE.OP: WHAT"; false when it threw.
    template <class F>
    bool Guard(std::string_view type, std::string_view op, F&& fn) const noexcept {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            ReportFault(type, op, e.what());
        } catch (...) {
            ReportFault(type, op, "unknown exception");
        }
        return false;
    }
    // The same for a callback of a component: its type's name is looked up only when it threw.
    template <class F>
    bool Guard(const Component& c, std::string_view op, F&& fn) const noexcept {
        const ClassInfo* info = c.classInfo;  // the class outlives the component, should fn free it
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            ReportFault(Component::TypeNameOf(info), op, e.what());
        } catch (...) {
            ReportFault(Component::TypeNameOf(info), op, "unknown exception");
        }
        return false;
    }
    // Hands work from another thread to the next frame's SDK phase.
    void Post(std::string type, std::string op, std::function<void()> fn);
    // Work of an SDK stand-in (its clocks), run at every SDK phase before the handed-over work, also
    // while covered; dropped once its owner is destroyed.
    void AddSdkStep(Component& owner, std::function<void()> fn);
    // Set while a full-screen ad shows: as on a device, the game under it is paused. The time scale
    // is left as it is; the scaled clock simply does not move.
    void SetCovered(bool value) { covered = value; }
    // When the last of the pending delayed calls is due, on the scaled clock; the clock's time now
    // when none is pending. A loading screen measures its progress by it.
    double LastCallDue() const {
        double last = clock.Time();
        for (const DelayedCall& call : delayed) last = call.due > last ? call.due : last;
        return last;
    }
    bool IsCovered() const { return covered; }

    // Scene content: the active scene's roots, then the nodes that survive loads.
    const std::vector<std::unique_ptr<Node>>& Roots() const { return roots; }
    const std::vector<std::unique_ptr<Node>>& Survivors() const { return survivors; }
    Node* Find(std::string_view name) const;
    // A fresh root node in the active scene, already active.
    Node& CreateNode(std::string name);
    // Builds a copy of a template of the active scene (or the boot scene) as a new root.
    Node& Instantiate(const TemplateDesc& desc, Vec3 position, Quat rotation, Node* parent = nullptr);
    Node& Instantiate(const std::string& templateName, Vec3 position, Quat rotation, Node* parent = nullptr);
    const TemplateDesc* FindTemplate(const std::string& name) const;

    // Builds every scene and template of the library without running any of it, collecting
    // every error (the validator).
    void CheckScenes(std::vector<LoadError>& errors);

    // Builds a scene description into the active scene now, with the full lifecycle (for tests).
    void LoadSceneNow(const SceneDesc& desc, int buildIndex = -1);

   private:
    friend class Component;
    friend class Node;
    friend class SceneLoader;
    friend struct WaitScaled;
    friend struct WaitReal;

    struct DelayedCall {
        double due;
        uint64_t order;
        Component* owner;
        Ref<Component> ownerRef;
        std::string_view label;  // the operation's name, held by its class description
        std::function<void(Component&)> fn;
    };
    struct RunningSequence {
        Sequence::Handle handle;
        Component* owner;
        Ref<Component> ownerRef;
        std::string label;
        bool cancelled = false;
        bool running = false;
    };
    struct TimedDestroy {
        double due;
        Ref<Node> node;
    };
    struct PostedEvent {
        std::string type, op;
        std::function<void()> fn;
    };
    struct SdkStep {
        Ref<Component> owner;
        std::function<void()> fn;
    };

    // Lifecycle plumbing.
    void AwakeComponent(Component& c);
    void ActivateComponents(Node& node);
    void DeactivateComponents(Node& node);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void QueueStart(Component& c);
    void RunStarts();
    void RunPhysicsSteps();
    void RunInputSteps();
    void JoinUpdates(Component& c);
    void LeaveUpdates(Component& c);
    void DestroyNode(Node& node);
    void DestroyLater(Node& node, double seconds);
    void KeepAlive(Node& node);
    void KillTree(Node& node);
    void TearDown(Node& node);
    std::unique_ptr<Node> Detach(Node& node);
    void FlushDestroys();
    void DestroyScene();
    void BuildScene(const SceneDesc& desc, int buildIndex);
    void ActivateLoaded(const std::vector<Node*>& loaded);
    void MakeRoomFor(const std::vector<Node*>& built);
    void CompleteLoads();

    void Schedule(Component& owner, std::string_view label, std::function<void(Component&)> fn, double seconds);
    void StartSequence(Component& owner, std::string_view name, Sequence seq);
    void StopSequences(Component& owner);
    void ResumeSequence(size_t index);
    void RunDelayedCalls();
    void RunSequences();
    void RunPosted();
    void RunSdkSteps();
    void CoveredFrame();
    void RunTimedDestroys();

    EngineOptions options;
    HeadlessBackend headless;
    Backend* backend = nullptr;
    std::vector<std::unique_ptr<Node>> roots;
    std::vector<std::unique_ptr<Node>> survivors;
    std::vector<std::unique_ptr<Node>> graveyard;
    std::vector<Node*> pendingDestroy;
    std::vector<Component*> startQueue;
    std::vector<Node*> activating;  // nodes whose activation pass is under way, outermost first
    std::vector<Component*> updates;
    bool updatesHaveHoles = false;
    std::vector<Component*> movers;        // the started ones that asked for PhysicsStep
    std::vector<Component*> inputReaders;  // the started ones that asked for InputStep
    std::vector<DelayedCall> delayed;
    std::vector<DelayedCall> dueCalls;
    std::vector<RunningSequence> sequences;
    std::vector<TimedDestroy> timedDestroys;
    std::vector<PostedEvent> posted;
    mutable std::mutex postedMutex;
    std::vector<SdkStep> sdkSteps;
    bool covered = false;
    uint64_t scheduleOrder = 0;
    bool booted = false;
    const SceneDesc* activeDesc = nullptr;
    const SceneDesc* bootDesc = nullptr;
};

}  // namespace engine
