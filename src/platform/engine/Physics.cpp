#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/engine/Broadphase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lists.h"

namespace engine {

struct Physics::Impl {
    Broadphase broadphase;
    std::vector<Ref<Collider>> byProxy;
    std::vector<uint32_t> nodeOf;  // per proxy, its node's slot: the same while the collider is registered
    // The registered colliders of a node, as a list through their proxies: the first per node slot,
    // the next per proxy. So asking about a node's own colliders walks only those.
    std::vector<uint32_t> firstOfNode, nextOfNode;
    std::vector<Collider*> live;
    // Overlapping collider pairs that may hold a contact, sorted.
    std::vector<ProxyPair> previous, current, entered, exited, merged, joined;
    // Per pair of nodes, how many of their collider pairs overlap: a contact while above zero.
    // Sorted by key; a flat list, so contacts that come and go every frame allocate nothing once it
    // has reached its peak size.
    std::vector<std::pair<uint64_t, uint32_t>> nodeContacts;

    std::vector<std::pair<uint64_t, uint32_t>>::iterator FindContact(uint64_t key) {
        return std::lower_bound(nodeContacts.begin(), nodeContacts.end(), key,
                                [](const std::pair<uint64_t, uint32_t>& e, uint64_t k) { return e.first < k; });
    }
    // Counts one collider pair in; true when that started its nodes' contact.
    bool Hold(const ProxyPair& p) {
        uint64_t key = NodePair(p);
        auto it = FindContact(key);
        if (it != nodeContacts.end() && it->first == key) return ++it->second == 1;
        nodeContacts.insert(it, {key, 1});
        return true;
    }
    // The collider pairs that started or ended a contact of their nodes this step.
    std::vector<ProxyPair> contactsEntered, contactsExited;
    // Solids near a move.
    std::vector<ProxyId> nearby;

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
        uint64_t key = NodePair(p);
        auto it = FindContact(key);
        if (it == nodeContacts.end() || it->first != key) return false;
        if (--it->second > 0) return false;
        nodeContacts.erase(it);
        return true;
    }
};

Physics::Physics() : impl(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Collider::Describe(ClassBuilder<Collider>& c) {
    c.Configured("isTrigger", &Collider::isTrigger)
        .Configured("moving", &Collider::moving)
        .Configured("center", &Collider::center);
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
    return Box{n.WorldPosition() + n.WorldRotation().Rotate(Scale(s, center)),
               {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)}};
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
    const uint32_t slot = c.GetNode().SlotIndex();
    impl->nodeOf[id] = slot;
    if (impl->nextOfNode.size() <= id) impl->nextOfNode.resize(id + 1);
    if (impl->firstOfNode.size() <= slot) impl->firstOfNode.resize(slot + 1, UINT32_MAX);
    impl->nextOfNode[id] = impl->firstOfNode[slot];
    impl->firstOfNode[slot] = id;
    impl->live.push_back(&c);
    // Room for a contact per collider, so a burst of contacts rarely finds the list full.
    if (impl->nodeContacts.capacity() < impl->live.size()) impl->nodeContacts.reserve(impl->live.size() * 2);
}

void Physics::Remove(Collider& c) {
    if (c.proxy == UINT32_MAX) return;
    ProxyId id = c.proxy;
    impl->broadphase.Remove(id);
    impl->byProxy[id] = nullptr;
    c.proxy = UINT32_MAX;
    for (uint32_t* link = &impl->firstOfNode[impl->nodeOf[id]]; *link != UINT32_MAX; link = &impl->nextOfNode[*link])
        if (*link == id) {
            *link = impl->nextOfNode[id];
            break;
        }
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

void Physics::Reserve(size_t colliders) {
    Impl& m = *impl;
    // Ids are recycled only two steps after a removal, so the colliders of a level switched on as
    // another's go off need ids of their own.
    const size_t ids = m.byProxy.size() + colliders;
    if (m.byProxy.capacity() < ids) {
        const size_t room = std::max(ids, 2 * m.byProxy.capacity());
        m.broadphase.Reserve(room);
        m.byProxy.reserve(room);
        m.nodeOf.reserve(room);
        m.nextOfNode.reserve(room);
    }
    // A node's slot never lies beyond the slot table, so a list as long as its room grows only when it does.
    if (m.firstOfNode.capacity() < detail::Slots().slots.capacity())
        m.firstOfNode.reserve(detail::Slots().slots.capacity());
    MakeRoom(m.live, colliders);
    const size_t live = m.live.size() + colliders;
    if (m.nodeContacts.capacity() < live) m.nodeContacts.reserve(live * 2);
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
    // number of overlaps itself reaches a new peak. The lists drawn from these get the same room.
    m.entered.reserve(m.current.size());
    m.contactsEntered.reserve(m.current.size());
    m.exited.reserve(m.previous.size());
    m.contactsExited.reserve(m.previous.size());
    m.merged.reserve(m.previous.size());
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
        // Into a list kept between steps: std::inplace_merge would take a buffer from the heap.
        m.joined.clear();
        std::merge(m.merged.begin(), m.merged.end(), m.current.begin(), m.current.end(), std::back_inserter(m.joined));
        std::swap(m.current, m.joined);
    }
    std::swap(m.previous, m.current);

    // Starts are counted before ends, so a node that trades one touching collider for another in
    // the same step keeps its contact.
    m.contactsEntered.clear();
    m.contactsExited.clear();
    for (const ProxyPair& p : m.entered)
        if (m.Hold(p)) m.contactsEntered.push_back(p);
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

namespace {

// How far a move stops short of a solid: well above float rounding at field coordinates, well
// below anything a player could see.
constexpr float kSkin = 1e-3f;
constexpr int kMaxSlides = 4;
// Rounds of pushing a body out of the solids it starts in; more means it is wedged between them.
constexpr int kMaxPushes = 4;
// Slides along two faces of one flat wall must not read as a corner.
constexpr float kCreaseTolerance = 1e-4f;

bool IsWithin(const Node& node, const Node& root) {
    for (const Node* n = &node; n; n = n->Parent())
        if (n == &root) return true;
    return false;
}

}  // namespace

Vec3 Physics::MoveAndSlide(Collider& body, Vec3 motion) {
    Impl& m = *impl;
    Node& node = body.GetNode();
    Vec3 remaining{motion.x, 0, motion.z};
    const float reach = std::isfinite(motion.x) && std::isfinite(motion.z) ? Length(remaining) : 0.0f;
    if (!(reach > 0)) remaining = {};
    const Shape start = body.WorldShape();
    // The solids of other nodes whose bounds meet area, in id order, so equal fractions go to the
    // lower id whatever order the query found them in.
    auto gather = [&](Aabb area) {
        m.nearby.clear();
        m.broadphase.QueryBounds(area, false, m.nearby);
        std::erase_if(m.nearby, [&](ProxyId id) {
            Collider* c = m.byProxy[id].Get();
            return !c || IsWithin(c->GetNode(), node);
        });
        std::sort(m.nearby.begin(), m.nearby.end());
    };

    // Out of whatever solid it starts in, the deepest first, by the shortest way; a push into
    // another solid is undone by the next round. Within skin counts as outside, as the sweep has it.
    Vec3 moved{};
    for (int round = 0; round < kMaxPushes; ++round) {
        Shape at = start;
        at.center += moved;
        gather(Bounds(at));
        std::optional<GroundPenetration> deepest;
        for (ProxyId id : m.nearby) {
            std::optional<GroundPenetration> p = PenetrationOnGround(at, m.broadphase.ShapeOf(id));
            if (p && p->depth > kSkin && (!deepest || p->depth > deepest->depth)) deepest = p;
        }
        if (!deepest) break;
        moved += deepest->normal * (deepest->depth + kSkin);
    }
    if (!(reach > 0) && moved == Vec3{}) return {};

    // Slides never lengthen the move, so the whole path stays within reach of where it starts.
    Aabb area = Bounds(start);
    const Vec3 grow{reach + 2 * kSkin, 0, reach + 2 * kSkin};
    area.min += moved - grow;
    area.max += moved + grow;
    gather(area);

    Vec3 normals[kMaxSlides];
    int hits = 0;
    while (hits < kMaxSlides && Dot(remaining, remaining) > 0) {
        Shape at = start;
        at.center += moved;
        GroundSweep first;
        for (ProxyId id : m.nearby) {
            GroundSweep s = SweepOnGround(at, remaining, m.broadphase.ShapeOf(id), kSkin);
            if (s.result == GroundSweep::Result::Hit &&
                (first.result != GroundSweep::Result::Hit || s.fraction < first.fraction))
                first = s;
        }
        if (first.result != GroundSweep::Result::Hit) {
            moved += remaining;
            break;
        }
        moved += remaining * first.fraction;
        Vec3 rest = remaining * (1 - first.fraction);
        rest -= first.normal * Dot(rest, first.normal);
        // Two faces that both block leave no way between them on the ground.
        for (int k = 0; k < hits; ++k)
            if (Dot(rest, normals[k]) < -kCreaseTolerance * Length(rest)) rest = {};
        normals[hits++] = first.normal;
        remaining = rest;
    }
    node.SetWorldPosition(node.WorldPosition() + moved);
    return moved;
}

bool Physics::WouldSink(const Node& node, Vec3 motion) {
    Impl& m = *impl;
    // How far a solid may have moved since the last step put it in the broadphase.
    constexpr float kDrift = 1;
    // Rounding of a step along a face must not read as sinking into it.
    constexpr float kTolerance = 1e-5f;
    const uint32_t slot = node.SlotIndex();
    if (slot >= m.firstOfNode.size()) return false;
    for (uint32_t own = m.firstOfNode[slot]; own != UINT32_MAX; own = m.nextOfNode[own]) {
        const Collider* body = m.byProxy[own].Get();
        if (!body || body->isTrigger || &body->GetNode() != &node) continue;
        const Shape now = body->WorldShape();
        Shape next = now;
        next.center += motion;
        Aabb area = Bounds(now), to = Bounds(next);
        const Vec3 drift{kDrift, kDrift, kDrift};
        area = {Vec3{std::min(area.min.x, to.min.x), std::min(area.min.y, to.min.y), std::min(area.min.z, to.min.z)} -
                    drift,
                Vec3{std::max(area.max.x, to.max.x), std::max(area.max.y, to.max.y), std::max(area.max.z, to.max.z)} +
                    drift};
        m.nearby.clear();
        m.broadphase.QueryBounds(area, false, m.nearby);
        for (ProxyId id : m.nearby) {
            const Collider* other = m.byProxy[id].Get();
            if (!other || IsWithin(other->GetNode(), node)) continue;
            // Where it stands now: it may have moved earlier in this step.
            const Shape obstacle = other->WorldShape();
            std::optional<GroundPenetration> after = PenetrationOnGround(next, obstacle);
            if (!after) continue;
            std::optional<GroundPenetration> before = PenetrationOnGround(now, obstacle);
            if (after->depth > (before ? before->depth : 0.0f) + kTolerance) return true;
        }
    }
    return false;
}

std::optional<RaycastHit> Physics::ShapeCast(const Shape& shape, Vec3 direction, float maxDistance,
                                             bool includeTriggers, ColliderFilter accept) const {
    Vec3 dir = Normalized(direction);
    if (dir == Vec3{}) dir = {1, 0, 0};
    struct Context {
        const Impl& m;
        ColliderFilter& accept;
    } context{*impl, accept};
    CastFilter filter{&context, [](const void* c, ProxyId id) {
                          const auto& ctx = *static_cast<const Context*>(c);
                          const Collider* collider = ctx.m.byProxy[id].Get();
                          return collider && ctx.accept(*collider);
                      }};
    std::optional<CastHit> hit = impl->broadphase.ShapeCast(shape, dir, maxDistance, includeTriggers, filter);
    if (!hit) return std::nullopt;
    return RaycastHit{impl->byProxy[hit->id].Get(), hit->distance};
}

std::optional<float> Physics::Linecast(Vec3 a, Vec3 b) const {
    std::optional<CastHit> hit = impl->broadphase.SegmentCast(a, b, false);
    if (!hit) return std::nullopt;
    return hit->distance;
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    Vec3 dir = Normalized(direction);
    if (dir == Vec3{}) return std::nullopt;
    std::optional<CastHit> hit = impl->broadphase.RayCast(origin, dir, maxDistance, false);
    if (!hit) return std::nullopt;
    return RaycastHit{impl->byProxy[hit->id].Get(), hit->distance};
}

}  // namespace engine
