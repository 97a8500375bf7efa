#include "platform/engine/Physics.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Broadphase.h"
#include "platform/engine/Engine.h"

namespace engine {

struct Physics::Impl {
    Broadphase broadphase;
    std::vector<Ref<Collider>> byProxy;
    std::vector<uint32_t> nodeOf;  // per proxy, its node's slot: the same while the collider is registered
    std::vector<Collider*> live;
    // Overlapping collider pairs that may hold a contact, sorted.
    std::vector<ProxyPair> previous, current, entered, exited, merged;
    // Per pair of nodes, how many of their collider pairs overlap: a contact while above zero.
    std::unordered_map<uint64_t, uint32_t> nodeContacts;
    // The collider pairs that started or ended a contact of their nodes this step.
    std::vector<ProxyPair> contactsEntered, contactsExited;

    uint64_t NodePair(const ProxyPair& p) const {
        uint32_t a = nodeOf[p.first], b = nodeOf[p.second];
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }
    // A pair that the broadphase stopped reporting may only have lost its mover: it goes on while
    // its shapes still touch, since stopping separates nothing.
    bool StillTouching(const ProxyPair& p) const {
        if (!broadphase.IsAlive(p.first) || !broadphase.IsAlive(p.second)) return false;
        if (!broadphase.FlagsOf(p.first).trigger && !broadphase.FlagsOf(p.second).trigger) return false;
        const Shape& a = broadphase.ShapeOf(p.first);
        const Shape& b = broadphase.ShapeOf(p.second);
        return Overlaps(Bounds(a), Bounds(b)) && Overlaps(a, b);
    }
    // Counts one collider pair out; true when that ended its nodes' contact.
    bool Release(const ProxyPair& p) {
        auto it = nodeContacts.find(NodePair(p));
        if (it == nodeContacts.end()) return false;
        if (--it->second > 0) return false;
        nodeContacts.erase(it);
        return true;
    }
};

Physics::Physics() : impl(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Collider::Describe(ClassBuilder<Collider>& c) {
    c.Configured("isTrigger", &Collider::isTrigger).Configured("moving", &Collider::moving).Configured("center", &Collider::center);
}

void Collider::OnEnable() { GetEngine().physics.Add(*this); }
void Collider::OnDisable() { GetEngine().physics.Remove(*this); }
void Collider::LeaveSystems() { GetEngine().physics.Remove(*this); }

void SphereCollider::Describe(ClassBuilder<SphereCollider>& c) {
    c.Base<Collider>().Configured("radius", &SphereCollider::radius);
}

Shape SphereCollider::WorldShape() const {
    const Node& n = GetNode();
    Vec3 s = n.WorldScale();
    float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return Sphere{n.WorldPosition() + n.WorldRotation().Rotate(Scale(s, center)), radius * scale};
}

void BoxCollider::Describe(ClassBuilder<BoxCollider>& c) { c.Base<Collider>().Configured("size", &BoxCollider::size); }

Shape BoxCollider::WorldShape() const {
    const Node& n = GetNode();
    Vec3 s = n.WorldScale();
    Vec3 half = Scale(size, s) * 0.5f;
    return Box{n.WorldPosition() + n.WorldRotation().Rotate(Scale(s, center)), {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)}};
}

void Physics::Add(Collider& c) {
    if (c.proxy != UINT32_MAX) return;
    ProxyId id = impl->broadphase.Add(c.WorldShape(), {c.isTrigger, c.moving}, 0);
    c.proxy = id;
    if (impl->byProxy.size() <= id) {
        impl->byProxy.resize(id + 1);
        impl->nodeOf.resize(id + 1);
    }
    impl->byProxy[id] = &c;
    impl->nodeOf[id] = c.GetNode().SlotIndex();
    impl->live.push_back(&c);
}

void Physics::Remove(Collider& c) {
    if (c.proxy == UINT32_MAX) return;
    ProxyId id = c.proxy;
    impl->broadphase.Remove(id);
    impl->byProxy[id] = nullptr;
    c.proxy = UINT32_MAX;
    // Its contacts end here, without an exit; its node's go on through its other colliders.
    std::erase_if(impl->previous, [&](const ProxyPair& p) {
        if (p.first != id && p.second != id) return false;
        impl->Release(p);
        return true;
    });
    std::erase(impl->live, &c);
}

void Physics::Clear() {
    for (Collider* c : std::vector<Collider*>(impl->live))
        if (!c->IsAlive()) Remove(*c);
}

size_t Physics::ColliderCount() const { return impl->live.size(); }
size_t Physics::ContactCount() const { return impl->nodeContacts.size(); }

void Physics::Step(Engine& engine) {
    Impl& m = *impl;
    for (Collider* c : m.live) {
        m.broadphase.Update(c->proxy, c->WorldShape());
        m.broadphase.SetFlags(c->proxy, {c->isTrigger, c->moving});
    }
    m.broadphase.FindPairs(m.current);
    // A node does not touch itself.
    std::erase_if(m.current, [&](const ProxyPair& p) { return m.nodeOf[p.first] == m.nodeOf[p.second]; });
    // Room for every pair to start or end at once, so a burst of contacts allocates only when the
    // number of overlaps itself reaches a new peak.
    m.entered.reserve(m.current.size());
    m.exited.reserve(m.previous.size());
    DiffPairs(m.previous, m.current, m.entered, m.exited);

    size_t separated = 0;
    m.merged.clear();
    for (const ProxyPair& p : m.exited) {
        if (m.StillTouching(p))
            m.merged.push_back(p);
        else
            m.exited[separated++] = p;
    }
    m.exited.resize(separated);
    if (!m.merged.empty()) {
        size_t kept = m.merged.size();
        m.merged.insert(m.merged.end(), m.current.begin(), m.current.end());
        std::inplace_merge(m.merged.begin(), m.merged.begin() + long(kept), m.merged.end());
        std::swap(m.current, m.merged);
    }
    std::swap(m.previous, m.current);

    // Starts are counted before ends, so a node that trades one touching collider for another in
    // the same step keeps its contact.
    m.contactsEntered.clear();
    m.contactsExited.clear();
    for (const ProxyPair& p : m.entered)
        if (++m.nodeContacts[m.NodePair(p)] == 1) m.contactsEntered.push_back(p);
    for (const ProxyPair& p : m.exited)
        if (m.Release(p)) m.contactsExited.push_back(p);
    Deliver(engine);
}

void Physics::Notify(Collider& self, Collider& other, bool enter) {
    Node& node = self.GetNode();
    // By index and by reference: a handler may add components or destroy either side.
    Ref<Collider> otherRef = &other;
    for (size_t i = 0; i < node.Components().size(); ++i) {
        Component* c = node.Components()[i].get();
        if (!c->IsActiveAndEnabled() || !otherRef) continue;
        c->GetEngine().Guard(c->TypeName(), enter ? "OnTriggerEnter" : "OnTriggerExit",
                             [&] { enter ? c->OnTriggerEnter(other) : c->OnTriggerExit(other); });
    }
}

void Physics::Deliver(Engine&) {
    Impl& m = *impl;
    auto deliver = [&](const std::vector<ProxyPair>& pairs, bool enter) {
        for (const auto& [a, b] : pairs) {
            Ref<Collider> ra = a < m.byProxy.size() ? m.byProxy[a] : nullptr;
            Ref<Collider> rb = b < m.byProxy.size() ? m.byProxy[b] : nullptr;
            if (!ra || !rb) continue;
            Notify(*ra, *rb, enter);
            if (ra && rb) Notify(*rb, *ra, enter);
        }
    };
    deliver(m.contactsExited, false);
    deliver(m.contactsEntered, true);
}

std::optional<float> Physics::Linecast(Vec3 a, Vec3 b) const {
    std::optional<float> best;
    for (Collider* c : impl->live) {
        if (c->isTrigger) continue;
        if (auto d = SegmentHit(c->WorldShape(), a, b); d && (!best || *d < *best)) best = d;
    }
    return best;
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    Vec3 dir = Normalized(direction);
    if (dir == Vec3{}) return std::nullopt;
    std::optional<RaycastHit> best;
    for (Collider* c : impl->live) {
        if (c->isTrigger) continue;
        if (auto d = RayHit(c->WorldShape(), origin, dir, maxDistance); d && (!best || *d < best->distance))
            best = RaycastHit{c, *d};
    }
    return best;
}

}  // namespace engine
