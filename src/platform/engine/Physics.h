#pragma once

// Trigger contacts, solid bodies and line casts. Contacts are counted per pair of nodes: one starts
// when enabled colliders of two active nodes start overlapping, at least one a trigger and at least
// one moving, and ends when the last overlapping pair of their colliders separates. `moving` decides
// only whether a contact can start; clearing it ends none. Contacts are found during the step and
// delivered after it, once per contact, to both sides, with the other side's touching collider.
//
// A collider without isTrigger is solid. Solids block what moves by MoveAndSlide; the kinematic
// movers (path followers, projectiles) go where they are put, after asking WouldSink or ShapeCast
// whether anything is in the way. The queries see other colliders where the last physics step, or
// their enabling, left them, except WouldSink, which reads where they stand now.

#include <memory>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;
struct Shape;

class Collider : public Component {
   public:
    static void Describe(ClassBuilder<Collider>& c);

    bool isTrigger = false;
    // Set by the kits on what they move (the player's tank, projectiles, walkers).
    bool moving = false;
    Vec3 center{};

    virtual Shape WorldShape() const = 0;
    uint32_t proxy = UINT32_MAX;

   protected:
    void OnEnable() override;
    void OnDisable() override;
    void LeaveSystems() override;
};

class SphereCollider : public Collider {
   public:
    static void Describe(ClassBuilder<SphereCollider>& c);
    float radius = 0.5f;
    Shape WorldShape() const override;
};

class BoxCollider : public Collider {
   public:
    static void Describe(ClassBuilder<BoxCollider>& c);
    Vec3 size{1, 1, 1};
    Shape WorldShape() const override;
};

// A view of a callable, cheap to pass and never allocating; the callable must outlive the call.
class ColliderFilter {
   public:
    template <class F>
    ColliderFilter(const F& f)
        : object(&f), call([](const void* o, const Collider& c) { return (*static_cast<const F*>(o))(c); }) {}
    bool operator()(const Collider& c) const { return call(object, c); }

   private:
    const void* object;
    bool (*call)(const void*, const Collider&);
};

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0;
};

class Physics {
   public:
    Physics();
    ~Physics();

    // Moves body's node by motion over the ground plane and returns the motion applied. Only x and z
    // count: the node keeps its height. The move stops 0.001 short of the first solid of another
    // node, so the next move starts outside it, and the rest slides along that solid's surface, up
    // to four times, as a character body does. A body that starts inside solids is first pushed
    // out of them the shortest way, then moves, so nothing passes through a solid; the push is part
    // of the motion returned. Triggers and the colliders of the node and its children never block.
    // Solids block only where they overlap the body's height.
    Vec3 MoveAndSlide(Collider& body, Vec3 motion);

    // Whether moving node by motion would sink one of its own enabled solid colliders deeper into a
    // solid of another node than it already is (over the ground plane, as MoveAndSlide counts it).
    bool WouldSink(const Node& node, Vec3 motion);

    // The first collider that shape, moved from where it stands along direction, touches within
    // maxDistance among those accept takes; distance 0 when it touches one already.
    std::optional<RaycastHit> ShapeCast(const Shape& shape, Vec3 direction, float maxDistance, bool includeTriggers,
                                        ColliderFilter accept) const;

    // Distance from a to the first non-trigger collider on the segment a-b.
    std::optional<float> Linecast(Vec3 a, Vec3 b) const;
    // The first non-trigger collider along the ray, within maxDistance.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const;

    size_t ColliderCount() const;
    size_t ContactCount() const;

   private:
    friend class Engine;
    friend class Collider;
    // Room for this many more colliders, so that enabling them later (a level woken after its
    // scene's load) allocates nothing.
    void Reserve(size_t colliders);
    void Add(Collider& c);
    void Remove(Collider& c);
    void Step(Engine& engine);
    void Clear();
    void Deliver(Engine& engine);
    static void Notify(Collider& self, Collider& other, bool enter);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
