/*
 * Keeps the scene tree: which nodes are active, who owns whom, and where each node stands in the
 * world. Transform setters store local values and mark the subtree dirty; world values are worked
 * out on the next read, from the parent's. Changes to the tree or to active flags are announced to
 * engine->ui, while component callbacks, destruction and survival across scenes are handed to the
 * engine.
 */
#include "platform/engine/Node.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

Node::Node(Engine& engine, std::string name) : engine(&engine), name(std::move(name)) { engine.ui.TreeChanged(); }

// Reaches through engine, so the engine and its ui must still exist when the last node goes.
Node::~Node() { engine->ui.TreeChanged(); }

bool Node::ActiveInHierarchy() const {
    // A node added under a dying parent is as dead as the parent, though nobody destroyed it.
    for (const Node* n = this; n; n = n->parent)
        if (!n->activeSelf || n->destroyed) return false;
    return true;
}

void Node::SetActive(bool value) {
    if (activeSelf == value || destroyed) return;
    // Read before the flag changes, as callbacks depend on the effective state. Under an inactive
    // parent both readings are false, so the flag is stored and no callback runs.
    bool was = ActiveInHierarchy();
    activeSelf = value;
    engine->ui.TreeChanged();
    bool now = ActiveInHierarchy();
    if (was == now) return;
    if (now)
        engine->ActivateComponents(*this);
    else
        engine->DeactivateComponents(*this);
}

Node& Node::Child(size_t index) const {
    if (index >= children.size())
        throw std::out_of_range("child " + std::to_string(index) + " of \"" + name + "\" does not exist (it has " +
                                std::to_string(children.size()) + ")");
    return *children[index];
}

Node* Node::FindChild(std::string_view childName) const {
    for (const auto& c : children)
        if (c->name == childName) return c.get();
    return nullptr;
}

int Node::SiblingIndex() const {
    // Roots have no parent to list them; the engine holds them in one of two lists. A node found
    // in no list gets -1.
    const auto& list = parent ? parent->children : (keptAlive ? engine->Survivors() : engine->Roots());
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

void Node::AddChild(std::unique_ptr<Node> child) {
    child->parent = this;
    // The world transform now depends on the new parent, so values kept from before are stale.
    child->MarkSubtreeDirty();
    engine->ui.TreeChanged();
    children.push_back(std::move(child));
}

Component& Node::AddComponent(std::unique_ptr<Component> component, std::type_index type) {
    const ClassInfo* info = engine->Types().Find(type);
    // Thrown before anything is attached, so the node is left unchanged.
    if (!info) throw std::logic_error("component type is not registered");
    Component& c = *component;
    c.node = this;
    c.classInfo = info;
    components.push_back(std::move(component));
    engine->ui.TreeChanged();
    // Comes last, so the component already has its node and class info and can be found on the
    // node while it awakes.
    if (ActiveInHierarchy()) engine->AwakeComponent(c);
    return c;
}

void Node::MarkSubtreeDirty() {
    worldDirty = true;
    if (descendantsDirty) return;
    // A dirty child's own subtree is dirty already.
    for (const auto& c : children)
        if (!c->worldDirty) c->MarkSubtreeDirty();
    // Set only after the children are marked; UpdateWorld on a child clears it again.
    descendantsDirty = true;
}

void Node::UpdateWorld() const {
    if (!parent) {
        worldPosition = localPosition;
        worldRotation = localRotation;
        worldScale = localScale;
    } else {
        // These reads refresh a dirty parent first, and so on up to the nearest clean ancestor.
        Vec3 pp = parent->WorldPosition();
        Quat pr = parent->WorldRotation();
        Vec3 ps = parent->WorldScale();
        // Scale, then rotate, then offset: local x 1 under an unrotated parent at x 10 with scale
        // 2 lands at x 12.
        worldPosition = pp + pr.Rotate(Scale(ps, localPosition));
        worldRotation = pr * localRotation;
        worldScale = Scale(ps, localScale);
    }
    worldDirty = false;
    if (parent) parent->descendantsDirty = false;
}

void Node::SetWorldPosition(Vec3 p) {
    if (!parent) return SetLocalPosition(p);
    // Undoes UpdateWorld in reverse order: offset, rotation, then scale.
    Vec3 rel = parent->WorldRotation().Inverse().Rotate(p - parent->WorldPosition());
    Vec3 s = parent->WorldScale();
    // On an axis the parent scales to zero no local value can reach the target, so 0 is stored
    // instead of dividing by zero.
    SetLocalPosition({s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0});
}

void Node::SetWorldRotation(Quat q) { SetLocalRotation(parent ? parent->WorldRotation().Inverse() * q : q); }

void Node::LookAt(Vec3 worldPoint) {
    Vec3 dir = worldPoint - WorldPosition();
    // With no direction to face, the rotation is kept; LookRotation would reset it to identity.
    if (dir == Vec3{}) return;
    SetWorldRotation(Quat::LookRotation(dir));
}

void Node::Translate(Vec3 ownOffset) { SetWorldPosition(WorldPosition() + WorldRotation().Rotate(ownOffset)); }

// Normalised each time, so a wheel turned every frame keeps a unit rotation.
void Node::Rotate(Vec3 ownDegrees) { SetLocalRotation((localRotation * Quat::FromEuler(ownDegrees)).Unit()); }

void Node::Destroy(double delaySeconds) {
    if (destroyed) return;
    if (delaySeconds > 0)
        engine->DestroyLater(*this, delaySeconds);
    else
        engine->DestroyNode(*this);
}

void Node::KeepAlive() { engine->KeepAlive(*this); }

std::string Node::Path() const {
    // Names along the way; "#N" where a sibling has the same name, so the path finds this node.
    // Root paths count the active scene's roots, then the survivors, as paths are looked up.
    std::vector<std::string> parts;
    for (const Node* n = this; n; n = n->parent) {
        int same = 0;
        int index = n->SiblingIndex();
        if (n->parent) {
            // The count includes the node itself, so only a total above 1 means a shared name.
            for (const auto& s : n->parent->children) same += s->name == n->name;
        } else {
            for (const auto* list : {&engine->Roots(), &engine->Survivors()})
                for (const auto& s : *list) same += s->name == n->name;
            // Survivors are numbered after the roots: with 3 roots, the survivor at index 1
            // becomes "#4".
            if (n->keptAlive) index += int(engine->Roots().size());
        }
        if (same > 1)
            parts.push_back(std::string(1, '#').append(std::to_string(index)));
        else
            parts.push_back(n->name);
    }
    std::string out;
    // The walk went from the node up to its root, so the parts are joined backwards.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    return out;
}

}  // namespace engine
