#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Close enough to a pick-up or a refill point to stand on it, and to a detour point to head on.
constexpr float kArriveDistance = 0.75f;
constexpr float kWaypointReached = 1.5f;
// Room kept between the body and a solid it drives round.
constexpr float kClearance = 1.0f;
// The target: closer than this it stops whatever the line; it fires within this share of the range.
constexpr float kTooClose = 4;
constexpr float kStandOff = 0.6f;
constexpr float kRangeShare = 0.95f;
// And it stops well inside the view, where it can see what it shoots at.
constexpr float kInView = 0.8f;
// Below this speed while pushing for kStuckSeconds it is stuck, and backs out for kBackUpSeconds;
// below it, a tank that brakes is at rest.
constexpr float kStuckSpeed = 0.5f;
constexpr double kStuckSeconds = 0.75;
constexpr double kBackUpSeconds = 1.0;
// How far beside the spot where it stuck it passes, beyond its own width.
constexpr float kSidestep = 3;
// The goal must come this much closer to count as progress.
constexpr float kProgressStep = 0.5f;
constexpr float kFullFuel = 0.99f;
// Speed (world units a second) per unit of distance left, coming to a stop on a point goal, and the
// least it keeps: within five units of a refill point it is below the refill threshold of 4.
constexpr float kApproachRate = 0.8f;
constexpr float kApproachSpeed = 2.5f;
// Standing still enough to tap a refill prompt, whose countdown a moving tank abandons.
constexpr float kStandingSpeed = 1;
// Seconds between two taps of the same kind, so a click lands before the next is decided.
constexpr double kHintTapGap = 0.25, kPickTapGap = 0.25, kRefillTapGap = 1.0, kSwitchTapGap = 0.5;
constexpr int kMaxLaunchers = 5;
constexpr float kToDegrees = 180.0f / 3.14159265358979f;

const std::string kVertical = "Vertical", kHorizontal = "Horizontal", kMouseX = "Mouse X";

// Every node active in hierarchy, in tree order: the active scene's roots, then the survivors.
template <class F>
void ForEachActive(const Engine& engine, F&& f) {
    auto visit = [&](auto& self, Node& node) -> void {
        if (node.IsDestroyed() || !node.ActiveSelf()) return;
        f(node);
        for (const auto& child : node.Children()) self(self, *child);
    };
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) visit(visit, *root);
}

bool Under(const Node& node, const Node* root) {
    if (!root) return false;
    for (const Node* n = &node; n; n = n->Parent())
        if (n == root) return true;
    return false;
}

// The node itself or the first under it, in tree order, with that name.
Node* FindNamed(Node& root, std::string_view name) {
    if (root.IsDestroyed()) return nullptr;
    if (root.Name() == name) return &root;
    for (const auto& child : root.Children())
        if (Node* n = FindNamed(*child, name)) return n;
    return nullptr;
}

// Drawn on the field: active, with an enabled renderer on the node or on an active node under it.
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

float Yaw(Vec3 dir) { return std::atan2(dir.x, dir.z) * kToDegrees; }

float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

// A rate stick that turns by `error` degrees in one frame at most, so it never overshoots.
float TurnStick(float error, float degreesPerSecond, float dt) {
    float perFrame = degreesPerSecond * dt;
    return perFrame > 0 ? Clamp1(error / perFrame) : 0.0f;
}

float FrameSeconds(const Engine& engine) {
    float dt = engine.clock.DeltaTime();
    return dt > 0 ? dt : 1.0f / 60;
}

// The widest half-extent over the ground of the node's solid colliders: how far it reaches sideways.
float Reach(const Node& node, float none) {
    float reach = 0;
    for (const auto& c : node.Components()) {
        auto* collider = dynamic_cast<const engine::Collider*>(c.get());
        if (!collider || !collider->IsActiveAndEnabled() || collider->isTrigger) continue;
        engine::Aabb b = engine::Bounds(collider->WorldShape());
        reach = std::max({reach, (b.max.x - b.min.x) / 2, (b.max.z - b.min.z) / 2});
    }
    return reach > 0 ? reach : none;
}

// How far along dir a ray from origin (inside or at the box) goes before it leaves the box.
float ExitDistance(const engine::Aabb& b, Vec3 origin, Vec3 dir) {
    float exit = std::numeric_limits<float>::infinity();
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    for (int i = 0; i < 3; ++i)
        if (d[i] != 0) exit = std::min(exit, ((d[i] > 0 ? hi[i] : lo[i]) - o[i]) / d[i]);
    return std::max(exit, 0.0f);
}

struct SolidHit {
    engine::Collider* collider = nullptr;
    float distance = 0;
};

// The first solid on the segment from-to that belongs to neither of the ignored nodes (the tank,
// the goal), passing through the ignored ones.
SolidHit FirstSolid(const Engine& engine, Vec3 from, Vec3 to, const Node* ignoreA, const Node* ignoreB) {
    Vec3 d = to - from;
    float length = engine::Length(d);
    if (!(length > 0)) return {};
    Vec3 dir = d / length;
    float travelled = 0;
    for (int i = 0; i < 8 && travelled < length; ++i) {
        std::optional<engine::RaycastHit> hit = engine.physics.Raycast(from + dir * travelled, dir, length - travelled);
        if (!hit || !hit->collider) return {};
        const Node& node = hit->collider->GetNode();
        if (!Under(node, ignoreA) && !Under(node, ignoreB)) return {hit->collider, travelled + hit->distance};
        float at = travelled + hit->distance;
        travelled = at + ExitDistance(engine::Bounds(hit->collider->WorldShape()), from + dir * at, dir) + 0.01f;
    }
    return {};
}

// Where a tap at the centre of the button lands on the reference screen, if it presses that button:
// shown, interactable, and not covered by anything that takes the tap first.
std::optional<std::pair<float, float>> TapPoint(const Engine& engine, Node& node) {
    engine::TapTarget target = engine.ui.TapTargetOf(engine, node);
    if (!target) return std::nullopt;
    return std::pair{target.x, target.y};
}

bool Tap(Engine& engine, Node* node) {
    if (!node) return false;
    auto point = TapPoint(engine, *node);
    if (point) engine.input.QueueClick(point->first, point->second);
    return point.has_value();
}

// The first run of digits of the first Text on or under the node: the count a launcher's button
// shows; -1 when it shows none.
int LabelCount(const Node& node) {
    const engine::Text* text = node.GetComponentInChildren<engine::Text>();
    if (!text) return -1;
    const std::string& s = text->text;
    size_t from = s.find_first_of("0123456789");
    if (from == std::string::npos) return -1;
    long value = 0;
    for (size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 1000000000; ++i)
        value = value * 10 + (s[i] - '0');
    return int(value);
}

// The launcher in hand, or none when the index is off the list or its entry is gone.
const WeaponKit::GunLauncher* InHand(const WeaponKit::WeaponController& weapons) {
    int i = weapons.currentIndex;
    return i >= 0 && size_t(i) < weapons.launchers.size() ? weapons.launchers[size_t(i)].Get() : nullptr;
}

const char* KindName(int kind) {
    static const char* const names[] = {"", "target", "pickup", "refuel"};
    return names[kind];
}

}  // namespace

ViewExtent ViewExtent::Of(const TankKit::MainCamera& camera) {
    ViewExtent v;
    const Node* target = camera.target.Get();
    v.center = target ? target->WorldPosition() : camera.GetNode().WorldPosition();
    v.halfDepth = std::fabs(camera.distance) * kViewDepthPerDistance / 2;
    v.halfWidth = v.halfDepth * kAspect;
    return v;
}

std::optional<ViewExtent> ViewExtent::Main(const Engine& engine) {
    const TankKit::MainCamera* found = nullptr;
    ForEachActive(engine, [&](Node& node) {
        if (found) return;
        if (auto* c = node.GetComponent<TankKit::MainCamera>(); c && c->IsActiveAndEnabled() && c->target) found = c;
    });
    if (!found) return std::nullopt;
    return Of(*found);
}

bool ViewExtent::Contains(Vec3 p) const {
    return std::fabs(p.x - center.x) <= halfWidth && std::fabs(p.z - center.z) <= halfDepth;
}

void Bot::Step(Engine& engine) {
    if (TapHint(engine) || engine.clock.TimeScale() != 1) {
        // Paused, at an end panel or an offer: hands off, and no speed is read across the wait.
        Apply(engine, {});
        lastPosition.reset();
        return;
    }
    Sight s = Look(engine);
    if (!s.tank) {
        Apply(engine, {});
        return;
    }
    TapDashboard(engine, s);
    ChooseGoal(engine, s);
    if (!s.tank->canControl) {
        // The tank does not answer (the opening, an empty tank): no progress is owed, nor is it stuck.
        progressTime = engine.clock.Time();
        stuckSince = -1;
        Apply(engine, {});
        return;
    }
    Sticks sticks;
    Drive(engine, s, sticks);
    AimAndFire(engine, s, sticks);
    Apply(engine, sticks);
}

void Bot::Release(Engine& engine) { Apply(engine, {}); }

void Bot::Apply(Engine& engine, const Sticks& sticks) {
    engine.input.SetAxis(kVertical, sticks.vertical);
    engine.input.SetAxis(kHorizontal, sticks.horizontal);
    engine.input.SetAxis(kMouseX, sticks.mouseX);
}

// The topmost node tagged "Hint" that holds exactly one interactable button, which a tap at its
// centre would press. True while one is up, tapped now or a moment ago.
bool Bot::TapHint(Engine& engine) {
    std::vector<engine::UiItem> items;
    engine.ui.Collect(engine, items);
    Node* button = nullptr;
    for (const engine::UiItem& item : items) {
        if (item.canvas->worldSpace || item.node->Tag() != "Hint") continue;
        Node* only = nullptr;
        int count = 0;
        auto visit = [&](auto& self, Node& n) -> void {
            if (!n.ActiveSelf() || n.IsDestroyed()) return;
            if (auto* b = n.GetComponent<engine::Button>(); b && b->IsEnabled() && b->interactable) {
                ++count;
                only = &n;
            }
            for (const auto& child : n.Children()) self(self, *child);
        };
        visit(visit, *item.node);
        if (count == 1 && TapPoint(engine, *only)) button = only;  // later items draw on top
    }
    if (!button) return false;
    double now = engine.clock.UnscaledTime();
    if (now >= nextHintTap && Tap(engine, button)) {
        engine.Print("[bot] hint " + button->Path());
        nextHintTap = now + kHintTapGap;
    }
    return true;
}

Bot::Sight Bot::Look(Engine& engine) {
    // One walk over what is active: the tank, the camera, the dashboard and what is tagged.
    Sight s;
    const TankKit::MainCamera* camera = nullptr;
    std::vector<Node*> tagged;
    ForEachActive(engine, [&](Node& node) {
        if (!s.tank)
            if (auto* t = node.GetComponent<TankKit::TankController>(); t && t->IsActiveAndEnabled()) s.tank = t;
        if (!camera)
            if (auto* c = node.GetComponent<TankKit::MainCamera>(); c && c->IsActiveAndEnabled() && c->target)
                camera = c;
        if (!s.dashboard && node.Name() == "Dashboard")
            if (const engine::Canvas* canvas = engine::CanvasOf(node); canvas && !canvas->worldSpace)
                s.dashboard = &node;
        if (node.Tag() == "Pickup" || node.Tag() == "Refill") tagged.push_back(&node);
    });
    if (!s.tank) return s;
    s.body = &s.tank->GetNode();
    if (auto* w = s.body->GetComponentInChildren<WeaponKit::WeaponController>(); w && w->IsActiveAndEnabled())
        s.weapons = w;
    if (camera) s.view = ViewExtent::Of(*camera);
    if (s.dashboard)
        if (Node* bar = FindNamed(*s.dashboard, "FuelBar"); bar && bar->ActiveInHierarchy())
            if (auto* image = bar->GetComponent<engine::Image>()) s.fuel = image->fillAmount;

    auto rememberRefill = [&](Node& node) {
        if (std::none_of(refills.begin(), refills.end(), [&](const auto& r) { return r.Get() == &node; }))
            refills.emplace_back(&node);
    };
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
        else if (std::find(s.pickups.begin(), s.pickups.end(), node) == s.pickups.end())
            s.pickups.push_back(node);
    }
    std::erase_if(refills, [](const auto& r) { return !r || !r->ActiveInHierarchy(); });
    return s;
}

void Bot::TapDashboard(Engine& engine, const Sight& s) {
    if (!s.dashboard) return;
    double now = engine.clock.UnscaledTime();
    if (now >= nextPickTap && Tap(engine, FindNamed(*s.dashboard, "PickBtn"))) nextPickTap = now + kPickTapGap;
    if (refuelling && s.tank->CurrentSpeed() < kStandingSpeed && now >= nextRefillTap &&
        Tap(engine, FindNamed(*s.dashboard, "RefillBtn")))
        nextRefillTap = now + kRefillTapGap;

    // The last launcher with shots left; launcher 0 never runs out.
    if (!s.weapons || now < nextSwitchTap) return;
    const auto& launchers = s.weapons->launchers;
    int current = s.weapons->currentIndex;
    const WeaponKit::GunLauncher* inHand = InHand(*s.weapons);
    auto button = [&](int k) { return FindNamed(*s.dashboard, "Weapon" + std::to_string(k + 1)); };
    int want = 0;
    for (int k = std::min(int(launchers.size()), kMaxLaunchers) - 1; k > 0 && want == 0; --k) {
        Node* b = button(k);
        bool emptyInHand = k == current && inHand && inHand->IsEmpty();
        if (b && TapPoint(engine, *b) && LabelCount(*b) > 0 && !emptyInHand) want = k;
    }
    if (want == current) return;
    if (Node* b = button(want); Tap(engine, b)) {
        engine.Print("[bot] switch " + b->Path());
        nextSwitchTap = now + kSwitchTapGap;
    }
}

bool Bot::GivenUp(const Node* node) const {
    return std::any_of(givenUp.begin(), givenUp.end(), [&](const auto& g) { return g.Get() == node; });
}

void Bot::ChooseGoal(Engine& engine, const Sight& s) {
    std::erase_if(givenUp, [](const auto& g) { return !g; });
    if (s.fuel >= 0) {
        if (s.fuel <= kLowFuel)
            refuelling = true;
        else if (s.fuel >= kFullFuel)
            refuelling = false;
    }
    Vec3 from = s.body->WorldPosition();
    // Ties go to the first in tree order.
    auto nearest = [&](const auto& nodes) {
        Node* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (const auto& entry : nodes) {
            Node* n = &*entry;
            float d = FlatDistance(from, n->WorldPosition());
            if (!GivenUp(n) && d < bestDistance) best = n, bestDistance = d;
        }
        return best;
    };
    if (refuelling)
        if (Node* r = nearest(refills)) return SetGoal(engine, GoalKind::Refuel, r);
    if (Node* p = nearest(s.pickups)) return SetGoal(engine, GoalKind::Pickup, p);
    Node* current = goal.node.Get();
    bool alive = std::find(s.targets.begin(), s.targets.end(), current) != s.targets.end();
    if (goal.kind == GoalKind::Target && alive && !GivenUp(current)) return;
    Node* target = nearest(s.targets);
    if (!target && !s.targets.empty()) {
        // Every target has been given up: try them all again, a player would not stop.
        givenUp.clear();
        target = nearest(s.targets);
    }
    SetGoal(engine, GoalKind::Target, target);
}

void Bot::SetGoal(Engine& engine, GoalKind kind, Node* node) {
    if (!node) kind = GoalKind::None;
    if (goal.kind == kind && goal.node.Get() == node) return;
    goal = {kind, node};
    bestDistance = std::numeric_limits<float>::infinity();
    progressTime = engine.clock.Time();
    waypoint.reset();
    sidestep.reset();
    stuckSince = -1;
    if (node) engine.Print(std::string("[bot] ") + KindName(int(kind)) + " " + node->Path());
}

void Bot::GiveUp(Engine& engine) {
    if (Node* n = goal.node.Get()) {
        engine.Print("[bot] giveup " + n->Path());
        givenUp.emplace_back(n);
    }
    goal = {};
    waypoint.reset();
}

Node* Bot::AimTarget(const Sight& s) const {
    Node* current = goal.node.Get();
    if (goal.kind == GoalKind::Target && std::find(s.targets.begin(), s.targets.end(), current) != s.targets.end())
        return current;
    Vec3 from = s.body->WorldPosition();
    Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Node* t : s.targets)
        if (float d = FlatDistance(from, t->WorldPosition()); d < bestDistance) best = t, bestDistance = d;
    return best;
}

namespace {

// The first solid across the body's width on the way from-to: three casts, at the centre line and
// at either side.
engine::Collider* Blocker(const Engine& engine, Vec3 from, Vec3 to, float halfWidth, const Node* body,
                          const Node* goal) {
    Vec3 d{to.x - from.x, 0, to.z - from.z};
    Vec3 side = engine::Normalized(Vec3{d.z, 0, -d.x}) * halfWidth;
    SolidHit nearest;
    for (Vec3 offset : {Vec3{}, side, -side}) {
        SolidHit hit = FirstSolid(engine, from + offset, to + offset, body, goal);
        if (hit.collider && (!nearest.collider || hit.distance < nearest.distance)) nearest = hit;
    }
    return nearest.collider;
}

}  // namespace

// Straight at the goal while nothing solid is in the way; else by the best corner of the blocking
// solid's bounds, widened by the body: the shortest way round among corners in plain sight.
Vec3 Bot::SteerPoint(const Engine& engine, const Sight& s, Vec3 goalPosition) {
    const Node* goalNode = goal.node.Get();
    Vec3 from = s.body->WorldPosition();
    if (sidestep && FlatDistance(from, *sidestep) > kWaypointReached) return *sidestep;
    sidestep.reset();
    Vec3 to{goalPosition.x, from.y, goalPosition.z};
    float halfWidth = Reach(*s.body, 1);
    engine::Collider* block = Blocker(engine, from, to, halfWidth, s.body, goalNode);
    if (!block) {
        waypoint.reset();
        return to;
    }
    if (waypoint) {
        if (FlatDistance(from, *waypoint) > kWaypointReached &&
            !Blocker(engine, from, *waypoint, halfWidth, s.body, goalNode))
            return *waypoint;
        waypoint.reset();
    }
    engine::Aabb b = engine::Bounds(block->WorldShape());
    float r = halfWidth + kClearance;
    const Vec3 corners[] = {{b.min.x - r, from.y, b.min.z - r},
                            {b.max.x + r, from.y, b.min.z - r},
                            {b.min.x - r, from.y, b.max.z + r},
                            {b.max.x + r, from.y, b.max.z + r}};
    std::optional<Vec3> best;
    float bestCost = std::numeric_limits<float>::infinity();
    for (Vec3 c : corners) {
        if (FlatDistance(from, c) <= kWaypointReached) continue;  // there already: the next corner on
        bool inSight = !Blocker(engine, from, c, halfWidth, s.body, goalNode);
        float cost = FlatDistance(from, c) + FlatDistance(c, to) + (inSight ? 0 : 1000);
        if (cost < bestCost) best = c, bestCost = cost;
    }
    waypoint = best;
    return best.value_or(to);
}

void Bot::Drive(Engine& engine, const Sight& s, Sticks& sticks) {
    const TankKit::TankController& tank = *s.tank;
    const double now = engine.clock.Time();
    const float dt = FrameSeconds(engine);
    Vec3 position = s.body->WorldPosition();
    Vec3 forward = s.body->Forward();
    Vec3 heading = engine::Normalized(Vec3{forward.x, 0, forward.z});
    float along = lastPosition ? engine::Dot(position - *lastPosition, heading) / dt : 0;
    lastPosition = position;

    Node* g = goal.node.Get();
    if (g && now - progressTime > kGiveUpSeconds) {
        GiveUp(engine);
        g = nullptr;
    }
    auto brake = [&] { sticks.vertical = along > kStuckSpeed ? -1.0f : (along < -kStuckSpeed ? 1.0f : 0.0f); };
    if (now < backUpUntil) {
        sticks.vertical = -1;
        sticks.horizontal = backUpTurn;
        return;
    }
    if (!g) {
        brake();
        return;
    }

    Vec3 goalPosition = g->WorldPosition();
    float distance = FlatDistance(position, goalPosition);
    if (distance < bestDistance - kProgressStep) {
        bestDistance = distance;
        progressTime = now;
    }
    bool arrived = distance <= kArriveDistance;
    if (goal.kind == GoalKind::Target) {
        const WeaponKit::GunLauncher* gun = s.weapons ? InHand(*s.weapons) : nullptr;
        float range = gun ? gun->Range() : 0;
        float standOff = range > 0 ? range * kStandOff : kTooClose * 2;
        if (s.view) standOff = std::min(standOff, s.view->halfDepth * kInView);
        Vec3 level{goalPosition.x, position.y, goalPosition.z};
        arrived =
            distance <= kTooClose || (distance <= standOff && !FirstSolid(engine, position, level, s.body, g).collider);
        // A firing position is progress too: it stays there while it shoots.
        if (arrived) progressTime = now;
    }
    if (arrived) {
        brake();
        stuckSince = -1;
        return;
    }

    Vec3 aim = SteerPoint(engine, s, goalPosition);
    float error = WrapDegrees(Yaw(aim - position) - Yaw(heading));
    sticks.horizontal = TurnStick(error, tank.turnSpeed, dt);
    float share = std::fabs(error) > 60 ? 0.0f : (std::fabs(error) > 25 ? 0.5f : 1.0f);
    float wanted = share * tank.topSpeed;
    if (goal.kind != GoalKind::Target) wanted = std::min(wanted, std::max(kApproachSpeed, distance * kApproachRate));
    if (along > wanted + 0.5f)
        sticks.vertical = -1;  // braking down to the approach speed
    else
        sticks.vertical = tank.topSpeed > 0 ? std::min(1.0f, wanted / tank.topSpeed) : 0.0f;

    if (sticks.vertical >= 0.15f && tank.CurrentSpeed() < kStuckSpeed) {
        if (stuckSince < 0) stuckSince = now;
        if (now - stuckSince >= kStuckSeconds) {
            // Something it cannot see holds it: back out turning, then pass beside the spot, on the
            // other side each time.
            backUpTurn = -backUpTurn;
            backUpUntil = now + kBackUpSeconds;
            Vec3 side{heading.z, 0, -heading.x};
            sidestep = position + side * (backUpTurn * (2 * Reach(*s.body, 1) + kSidestep));
            stuckSince = -1;
            waypoint.reset();
        }
    } else {
        stuckSince = -1;
    }
}

void Bot::AimAndFire(Engine& engine, const Sight& s, Sticks& sticks) {
    Node* target = AimTarget(s);
    if (!target || !s.weapons) return;
    const WeaponKit::GunLauncher* gun = InHand(*s.weapons);
    const Node* turret = s.tank->turret.Get();
    const Node& muzzle = gun ? gun->MuzzleNode() : (turret ? *turret : *s.body);
    Vec3 from = muzzle.WorldPosition(), at = target->WorldPosition();
    float error = WrapDegrees(Yaw(at - from) - Yaw(muzzle.Forward()));
    sticks.mouseX = TurnStick(error, s.tank->turretSpeed, FrameSeconds(engine));

    if (!gun || !s.dashboard || gun->IsEmpty() || gun->Cooldown() > 0) return;
    float distance = FlatDistance(from, at);
    float tolerance = std::clamp(std::atan2(Reach(*target, 0.5f), std::max(distance, 0.01f)) * kToDegrees, 1.0f, 10.0f);
    bool seen = s.view && s.view->Contains(at) && Drawn(*target);
    if (!seen || distance > gun->Range() * kRangeShare || std::fabs(error) > tolerance) return;
    if (FirstSolid(engine, from, {at.x, from.y, at.z}, s.body, target).collider) return;
    Tap(engine, FindNamed(*s.dashboard, "FireBtn"));
}

}  // namespace app
