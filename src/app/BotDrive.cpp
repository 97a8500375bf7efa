// How the bot drives: steering at its goal and round what is solid, backing out when stuck, and
// turning the turret to aim and fire.

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Bot.h"
#include "app/BotParts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Shapes.h"
#include "platform/kits/TankKit.h"
#include "platform/kits/WeaponKit.h"

namespace app {

using bot::Drawn;
using bot::FindNamed;
using bot::FirstSolid;
using bot::FlatDistance;
using bot::InHand;
using bot::SolidHit;
using bot::Tap;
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
// Below this speed while pushing for kStuckSeconds it is stuck, and backs out for kBackUpSeconds;
// below it, a tank that brakes is at rest.
constexpr float kStuckSpeed = 0.5f;
constexpr double kStuckSeconds = 0.75;
constexpr double kBackUpSeconds = 1.0;
// How far beside the spot where it stuck it passes, beyond its own width.
constexpr float kSidestep = 3;
// The goal must come this much closer to count as progress.
constexpr float kProgressStep = 0.5f;
// Speed (world units a second) per unit of distance left, coming to a stop on a point goal, and the
// least it keeps: within five units of a refill point it is below the refill threshold of 4.
constexpr float kApproachRate = 0.8f;
constexpr float kApproachSpeed = 2.5f;
constexpr float kToDegrees = 180.0f / 3.14159265358979f;

float Yaw(Vec3 dir) { return std::atan2(dir.x, dir.z) * kToDegrees; }

float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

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
        auto* collider = engine::ComponentAs<const engine::Collider>(c.get());
        if (!collider || !collider->IsActiveAndEnabled() || collider->isTrigger) continue;
        engine::Aabb b = engine::Bounds(collider->WorldShape());
        reach = std::max({reach, (b.max.x - b.min.x) / 2, (b.max.z - b.min.z) / 2});
    }
    return reach > 0 ? reach : none;
}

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
        Vec3 level{goalPosition.x, position.y, goalPosition.z};
        // It stops only where it sees what it shoots at.
        const bool seen = s.view && s.view->Contains(goalPosition);
        arrived = distance <= kTooClose ||
                  (distance <= standOff && seen && !FirstSolid(engine, position, level, s.body, g).collider);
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
