// Lifecycle: the activation and deactivation passes, Start, the update list, and destruction.

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

void Engine::AwakeComponent(Component& c) {
    if (c.dead) return;
    if (!c.awake) {
        c.awake = true;
        Guard(c, "Awake", [&] { c.Awake(); });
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
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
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
    Guard(c, "OnDisable", [&] { c.OnDisable(); });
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
        Guard(*c, "Start", [&] { c->Start(); });
        if (!c->dead && c->IsActiveAndEnabled()) JoinUpdates(*c);
    }
    startQueue.clear();
}

void Engine::JoinUpdates(Component& c) {
    if (c.updateIndex != Component::kNotJoined) return;
    if (c.classInfo && !c.classInfo->frameHooks) {
        // Nothing for the Update and LateUpdate passes to call.
        c.updateIndex = Component::kJoinedWithoutFrameHooks;
    } else {
        c.updateIndex = int(updates.size());
        updates.push_back(&c);
    }
    if (c.wantsPhysics) movers.push_back(&c);
    if (c.wantsInput) inputReaders.push_back(&c);
}

void Engine::LeaveUpdates(Component& c) {
    if (c.updateIndex == Component::kNotJoined) return;
    if (c.updateIndex >= 0) {
        updates[size_t(c.updateIndex)] = nullptr;
        updatesHaveHoles = true;
    }
    c.updateIndex = Component::kNotJoined;
    if (c.wantsPhysics) std::replace(movers.begin(), movers.end(), &c, static_cast<Component*>(nullptr));
    if (c.wantsInput) std::replace(inputReaders.begin(), inputReaders.end(), &c, static_cast<Component*>(nullptr));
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
    node.SetLocalPosition(p);
    node.SetLocalRotation(r);
    node.keptAlive = true;
    survivors.push_back(std::move(owned));
    ui.TreeChanged();
    // The pass that would have woken it (its parent's) no longer reaches it; one in progress on
    // the node itself goes on.
    if (node.ActiveInHierarchy() && std::find(activating.begin(), activating.end(), &node) == activating.end())
        ActivateComponents(node);
}

void Engine::KillTree(Node& node) {
    // References read empty from here on; the lifecycle's last calls come at the flush.
    node.destroyed = true;
    ui.TreeChanged();
    for (auto& c : node.components) {
        if (c->dead) continue;
        c->dead = true;
        LeaveUpdates(*c);
        StopSequences(*c);
        c->LeaveSystems();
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
            Guard(c, "OnDisable", [&] { c.OnDisable(); });
        }
        if (c.awake) {
            c.awake = false;
            Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
        }
    }
    for (size_t i = 0; i < node.children.size(); ++i) TearDown(*node.children[i]);
}

std::unique_ptr<Node> Engine::Detach(Node& node) {
    ui.TreeChanged();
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
            if (std::find(pendingDestroy.begin(), pendingDestroy.end(), p) != pendingDestroy.end())
                ancestorGoing = true;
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

}  // namespace engine
