#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class Engine;
struct TemplateDesc;

// An object of a scene: name, tag, active flag, transform, children and components.
class Node : public Object {
   public:
    Node(Engine& engine, std::string name);
    ~Node() override;

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string t) { tag = std::move(t); }
    Engine& GetEngine() const { return *engine; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    // Runs OnEnable/OnDisable on every component whose effective state changes, parents first.
    void SetActive(bool value);

    Node* Parent() const { return parent; }
    size_t ChildCount() const { return children.size(); }
    // Throws std::out_of_range, reported like any other fault in a callback.
    Node& Child(size_t index) const;
    Node* FindChild(std::string_view childName) const;
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    int SiblingIndex() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->dead) return t;
        return nullptr;
    }
    // The component a scene must have put here; a missing one is a fault of the scene, reported
    // like any other fault in a callback. `what` names the type in the message.
    template <class T>
    T& RequiredComponent(const char* what) const {
        T* c = GetComponent<T>();
        if (!c) throw NullReferenceError("\"" + Path() + "\" has no " + what);
        return *c;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    // Adds a component at run time; it awakes at once if the node is active in hierarchy.
    template <class T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(std::make_unique<T>(), typeid(T)));
    }
    Component& AddComponent(std::unique_ptr<Component> component, std::type_index type);

    // Local transform; positions in the parent's space, rotation relative to the parent.
    const Vec3& LocalPosition() const { return localPosition; }
    const Quat& LocalRotation() const { return localRotation; }
    const Vec3& LocalScale() const { return localScale; }
    void SetLocalPosition(Vec3 p) {
        localPosition = p;
        MarkWorldDirty();
    }
    void SetLocalRotation(Quat q) {
        localRotation = q;
        MarkWorldDirty();
    }
    void SetLocalScale(Vec3 s) {
        localScale = s;
        MarkWorldDirty();
    }
    // The world transform is kept from one read to the next and made again only after a change of
    // this node's or an ancestor's transform, or of its parent.
    Vec3 WorldPosition() const {
        if (worldDirty) UpdateWorld();
        return worldPosition;
    }
    Quat WorldRotation() const {
        if (worldDirty) UpdateWorld();
        return worldRotation;
    }
    Vec3 WorldScale() const {
        if (worldDirty) UpdateWorld();
        return worldScale;
    }
    void SetWorldPosition(Vec3 p);
    void SetWorldRotation(Quat q);
    void LookAt(Vec3 worldPoint);
    // Moves by an offset given in the node's own axes (world units along them).
    void Translate(Vec3 ownOffset);
    // Turns by Euler angles in degrees about the node's own axes, as Quat::FromEuler orders them.
    void Rotate(Vec3 ownDegrees);
    Vec3 Forward() const { return WorldRotation().Rotate({0, 0, 1}); }

    // Destroyed at the end of the frame (or after a delay of scaled time); references read
    // empty at once and it receives no more callbacks.
    void Destroy(double delaySeconds = 0);
    bool IsDestroyed() const { return destroyed; }
    // Moves the node out of its scene so it survives scene loads.
    void KeepAlive();
    bool IsKeptAlive() const { return keptAlive; }

    std::string Path() const;

   private:
    friend class Engine;
    friend class SceneBuilder;
    void AddChild(std::unique_ptr<Node> child);
    // A dirty node's descendants are all dirty, so a change stops at a subtree already marked.
    void MarkWorldDirty() {
        if (!worldDirty) MarkSubtreeDirty();
    }
    void MarkSubtreeDirty();
    void UpdateWorld() const;

    Engine* engine;
    std::string name;
    std::string tag = "Untagged";
    bool activeSelf = true;
    bool destroyed = false;
    bool keptAlive = false;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Component>> components;
    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};
    mutable bool worldDirty = true;
    // Every node under this one is dirty, so marking the subtree need not visit them; a child that
    // makes its world transform again clears it.
    mutable bool descendantsDirty = false;
    mutable Vec3 worldPosition{};
    mutable Quat worldRotation{};
    mutable Vec3 worldScale{1, 1, 1};
};

}  // namespace engine
