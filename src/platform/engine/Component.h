#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/engine/Object.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/fwd.h"

namespace store {
class PrefStore;
}

namespace engine {

class Node;
class Engine;
class Collider;
class GameClock;
class SceneLoader;
class Random;
class Input;
class Assets;

// Base of every scene component. Lifecycle hooks have empty defaults; the engine calls them in the
// order its documentation gives (Engine.h).
class Component : public Object {
   public:
    Component() = default;
    ~Component() override;

    static void Describe(ClassBuilder<Component>&) {}

    Node& GetNode() const { return *node; }
    Engine& GetEngine() const;
    const ClassInfo& Class() const { return *classInfo; }
    std::string_view TypeName() const { return TypeNameOf(classInfo); }
    static std::string_view TypeNameOf(const ClassInfo* info);
    // Whether this component is a `type`, as its class answered before: 1 yes, 0 no, -1 not asked yet.
    int KnownKind(const std::type_info& type) const;
    void RememberKind(const std::type_info& type, bool is) const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;
    bool IsAwake() const { return awake; }

    // Runs op once after this many seconds of scaled time, even if the component is disabled by
    // then; dropped when the node is destroyed or the scene ends.
    template <class T>
    void Invoke(void (T::*op)(), double seconds) {
        ScheduleCall(
            OpNameOf(Class(), op), [op](Component& c) { (static_cast<T&>(c).*op)(); }, seconds);
    }
    // Starts a sequence now: it runs up to its first wait before this returns.
    void StartSequence(std::string_view name, Sequence sequence);
    void StopAllSequences();

    // Services, for brevity in game code.
    store::PrefStore& Prefs() const;
    GameClock& Clock() const;
    SceneLoader& Scenes() const;
    Random& Rng() const;
    Input& GetInput() const;
    void Log(std::string_view text) const;
    // A line of the game's own output, printed as it stands ("[analytics] ...").
    void Print(const std::string& line) const;

   protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // For kit components that move things during the physics step (after WantPhysicsStep()).
    virtual void PhysicsStep(float) {}
    void WantPhysicsStep() { wantsPhysics = true; }
    // For kit components that turn the frame's touches into input (after WantInputStep()): called in
    // the input step, once the queued input and the clicks are in, so what they set with
    // Input::SetAxisNow is read by the same frame's physics and Update, as a key's axis is.
    virtual void InputStep() {}
    void WantInputStep() { wantsInput = true; }
    // For engine components registered with an engine system (physics, later rendering and
    // layout): leave it. Called once, when the component dies, before references to it read empty.
    virtual void LeaveSystems() {}

   private:
    friend class Engine;
    friend class Node;
    friend class SceneBuilder;
    friend class Physics;
    friend struct ComponentAccess;
    void ScheduleCall(std::string_view label, std::function<void(Component&)> fn, double seconds);

    Node* node = nullptr;
    const ClassInfo* classInfo = nullptr;
    bool enabled = true;
    bool awake = false;
    bool started = false;
    bool startQueued = false;
    bool dead = false;
    bool wantsPhysics = false;
    bool wantsInput = false;
    bool onEnableRan = false;  // OnEnable ran and no OnDisable since
    int updateIndex = -1;      // its place in the Update list, or one of the two marks below
    static constexpr int kNotJoined = -1;
    static constexpr int kJoinedWithoutFrameHooks = -2;
    uint32_t loadOrder = UINT32_MAX;  // place in the file, during its scene's load only
};

// dynamic_cast<T*>(c), with each class's answer kept on its class: the library's cast compares
// type names one base at a time, and the engine and the bot ask the same few questions every frame.
template <class T>
T* ComponentAs(Component* c) {
    using Plain = std::remove_const_t<T>;
    if constexpr (std::is_same_v<Plain, Component>) {
        return c;
    } else if constexpr (std::is_base_of_v<Component, Plain>) {
        if (!c) return nullptr;
        switch (c->KnownKind(typeid(Plain))) {
            case 1: return static_cast<T*>(c);
            case 0: return nullptr;
            default: break;
        }
        T* t = dynamic_cast<T*>(c);
        c->RememberKind(typeid(Plain), t != nullptr);
        return t;
    } else {
        return dynamic_cast<T*>(c);
    }
}
template <class T>
T* ComponentAs(const Component* c) {
    static_assert(std::is_const_v<T>, "a const component casts to a const type");
    return ComponentAs<T>(const_cast<Component*>(c));
}

}  // namespace engine
