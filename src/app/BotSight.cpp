// What the bot sees: the field inside the main camera's frustum, the mini-map, the dashboard, and its
// own tank and guns.

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Bot.h"
#include "app/BotParts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Shapes.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/TankKit.h"
#include "platform/kits/WeaponKit.h"

namespace app {

using engine::Engine;
using engine::Node;
using engine::Vec3;

namespace {

// Every node active in hierarchy, in tree order: the active scene's roots, then the survivors.
template <class F>
void ForEachActive(const Engine& engine, F&& f) {
    auto visit = [&](auto& self, Node& node) -> void {
        // A node that is off or destroyed cuts off everything below it, so testing the node's own
        // flag is enough: its parents passed the same test on the way down.
        if (node.IsDestroyed() || !node.ActiveSelf()) return;
        f(node);
        for (const auto& child : node.Children()) self(self, *child);
    };
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) visit(visit, *root);
}

// The node counts as under itself. A null root holds nothing, so a caller with nothing to ignore
// may pass null.
bool Under(const Node& node, const Node* root) {
    if (!root) return false;
    for (const Node* n = &node; n; n = n->Parent())
        if (n == root) return true;
    return false;
}

// How far along dir a ray from origin (inside or at the box) goes before it leaves the box.
float ExitDistance(const engine::Aabb& b, Vec3 origin, Vec3 dir) {
    float exit = std::numeric_limits<float>::infinity();
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    // On each axis only the face ahead of the ray matters, and the nearest of the three crossings
    // is the exit. In a box spanning 0 to 2 in x and 0 to 4 in z, from x 0, z 1 along (0.6, 0,
    // 0.8), x gives 3.33 and z 3.75, so the result is 3.33.
    for (int i = 0; i < 3; ++i)
        if (d[i] != 0) exit = std::min(exit, ((d[i] > 0 ? hi[i] : lo[i]) - o[i]) / d[i]);
    // Rounding can put the origin just past a face; without the clamp the caller would step
    // backwards.
    return std::max(exit, 0.0f);
}

}  // namespace

namespace bot {

// Depth first, and inactive nodes are found too, so a caller that needs a live node must check
// that itself.
Node* FindNamed(Node& root, std::string_view name) {
    if (root.IsDestroyed()) return nullptr;
    if (root.Name() == name) return &root;
    for (const auto& child : root.Children())
        if (Node* n = FindNamed(*child, name)) return n;
    return nullptr;
}

// The parents are checked once here; the descent then needs only each node's own flag.
bool Drawn(const Node& node) {
    if (!node.ActiveInHierarchy()) return false;
    auto drawnBelow = [](auto& self, const Node& n) -> bool {
        if (!n.ActiveSelf() || n.IsDestroyed()) return false;
        if (auto* r = n.GetComponent<engine::MeshRenderer>(); r && r->IsEnabled()) return true;
        for (const auto& child : n.Children())
            if (self(self, *child)) return true;
        return false;
    };
    return drawnBelow(drawnBelow, node);
}

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

SolidHit FirstSolid(const Engine& engine, Vec3 from, Vec3 to, const Node* ignoreA, const Node* ignoreB) {
    Vec3 d = to - from;
    float length = engine::Length(d);
    // Written as a negation so that a length that is not a number is turned away along with zero,
    // before the division.
    if (!(length > 0)) return {};
    Vec3 dir = d / length;
    float travelled = 0;
    // At most eight casts; when ignored solids use them all up, the answer is "nothing hit".
    for (int i = 0; i < 8 && travelled < length; ++i) {
        std::optional<engine::RaycastHit> hit = engine.physics.Raycast(from + dir * travelled, dir, length - travelled);
        if (!hit || !hit->collider) return {};
        const Node& node = hit->collider->GetNode();
        // The cast measures from its own start, so the part already travelled is added to give the
        // distance from the segment's beginning.
        if (!Under(node, ignoreA) && !Under(node, ignoreB)) return {hit->collider, travelled + hit->distance};
        float at = travelled + hit->distance;
        // Restarts just beyond the ignored solid's bounds. A hit at 3 with 2 left to cross resumes
        // at 5.01; the extra 0.01 keeps the next cast off the face just left.
        travelled = at + ExitDistance(engine::Bounds(hit->collider->WorldShape()), from + dir * at, dir) + 0.01f;
    }
    return {};
}

const WeaponKit::GunLauncher* InHand(const WeaponKit::WeaponController& weapons) {
    int i = weapons.currentIndex;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return i >= 0 && size_t(i) < weapons.launchers.size() ? weapons.launchers[size_t(i)].Get() : nullptr;
}

}  // namespace bot

using bot::Drawn;
using bot::FindNamed;

// Besides filling the result, this updates refills and pickupsSeen, which carry over from one call
// to the next.
Bot::Sight Bot::Look(Engine& engine) {
    // One walk over what is active: the tank, the dashboard and what is tagged.
    Sight s;
    // Only gathered during the walk; they are judged later, once the camera's view is known.
    std::vector<Node*> tagged;
    ForEachActive(engine, [&](Node& node) {
        if (!s.tank)
            if (auto* t = node.GetComponent<TankKit::TankController>(); t && t->IsActiveAndEnabled()) s.tank = t;
        if (!s.dashboard && node.Name() == "Dashboard")
            if (const engine::Canvas* canvas = engine::CanvasOf(node); canvas && !canvas->worldSpace)
                s.dashboard = &node;
        if (node.Tag() == "Pickup" || node.Tag() == "Refill") tagged.push_back(&node);
    });
    // Without a tank the remembered lists stay as they were.
    if (!s.tank) return s;
    s.body = &s.tank->GetNode();
    if (auto* w = s.body->GetComponentInChildren<WeaponKit::WeaponController>(); w && w->IsActiveAndEnabled())
        s.weapons = w;
    if (const engine::Camera* camera = engine::Camera::Main(engine)) s.view = engine::ViewFrustum::Of(*camera);
    if (s.dashboard)
        if (Node* bar = FindNamed(*s.dashboard, "FuelBar"); bar && bar->ActiveInHierarchy())
            if (auto* image = bar->GetComponent<engine::Image>()) s.fuel = image->fillAmount;

    auto rememberRefill = [&](Node& node) {
        if (std::none_of(refills.begin(), refills.end(), [&](const auto& r) { return r.Get() == &node; }))
            refills.emplace_back(&node);
    };
    // Markers count wherever they are, in view or not; those on the bot's own tank are skipped.
    for (const MiniMapKit::MapMarker* m : MiniMapKit::MapMarker::ShownMarkers(engine)) {
        Node& node = m->GetNode();
        if (Under(node, s.body)) continue;
        if (m->kind == "enemy" || m->kind == "base")
            s.targets.push_back(&node);
        else if (m->kind == "pickup")
            s.pickups.push_back(&node);
        else if (m->kind == "refill")
            rememberRefill(node);
    }
    for (Node* node : tagged) {
        if (!s.view || !s.view->Contains(node->WorldPosition()) || !Drawn(*node)) continue;
        if (node->Tag() == "Refill")
            rememberRefill(*node);
        else if (std::none_of(pickupsSeen.begin(), pickupsSeen.end(), [&](const auto& p) { return p.Get() == node; }))
            pickupsSeen.emplace_back(node);
    }
    // Refills need only be active to be kept, while pick-ups must still be drawn.
    std::erase_if(refills, [](const auto& r) { return !r || !r->ActiveInHierarchy(); });
    // A pick-up seen stays in mind while it lies there, as a player remembers it when the view turns.
    std::erase_if(pickupsSeen, [](const auto& p) { return !p || !Drawn(*p); });
    // A pick-up both on the map and remembered is listed once.
    for (const auto& p : pickupsSeen)
        if (std::find(s.pickups.begin(), s.pickups.end(), p.Get()) == s.pickups.end()) s.pickups.push_back(p.Get());
    return s;
}

}  // namespace app
