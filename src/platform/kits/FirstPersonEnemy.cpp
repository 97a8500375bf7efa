/*
 * Runs a soldier that patrols, spots the player, turns and shoots, and topples over when killed.
 * Awake checks the health settings and sets the earliest time of the first shot. Update then picks
 * one behaviour a frame: falling, walking the patrol, or facing the player and firing. Sight and
 * shots both go through CastRay, told to skip the soldier's own colliders. Damage arrives through
 * TakeDamage, whose fatal hit calls Die, and from then on Update only runs Tumble.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/FirstPersonKit.h"

namespace FirstPersonKit {

namespace {

constexpr float kToDegrees = 180.0f / 3.14159265358979f;
constexpr float kGravity = 9.81f;
// A soldier's height, for its tumble: a rod falling about its feet.
constexpr float kBodyLength = 1.8f;
// How fast the last hit tips a body over, in degrees a second.
constexpr float kPush = 30;

// Yaw 0 points along +z and grows toward +x, hence x before z: a point 5 away along +x gives
// atan2(5, 0), which is 90.
float FlatYaw(engine::Vec3 from, engine::Vec3 to) { return std::atan2(to.x - from.x, to.z - from.z) * kToDegrees; }

// The signed difference from a to b, in -180..180.
float AngleTo(float a, float b) {
    // fmod keeps the sign and leaves d between -360 and 360, so one correction is enough: from 170
    // to -170 gives -340, then 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace

void Enemy::Describe(engine::ClassBuilder<Enemy>& c) {
    using E = Enemy;
    c.Configured("hitPoints", &E::hitPoints)
        .Configured("maxHitPoints", &E::maxHitPoints)
        .Configured("gun", &E::gun)
        .Configured("sightRange", &E::sightRange)
        .Configured("fieldOfView", &E::fieldOfView)
        .Configured("turnSpeed", &E::turnSpeed)
        .Configured("aimTolerance", &E::aimTolerance)
        .Configured("fireInterval", &E::fireInterval)
        .Configured("damage", &E::damage)
        .Configured("walkSpeed", &E::walkSpeed)
        .Configured("eyeHeight", &E::eyeHeight)
        .Configured("patrol", &E::patrol)
        .Field("nextPoint", &E::nextPoint)
        .Field("alerted", &E::alerted)
        .Field("nextShot", &E::nextShot)
        .Field("dead", &E::dead)
        .Field("ragdoll", &E::ragdoll)
        .Field("fallen", &E::fallen)
        .Field("fallSpeed", &E::fallSpeed)
        .Op("TakeDamage", &E::TakeDamage);
}

void Enemy::Awake() {
    // Negating the whole test refuses NaN as well, which a plain maxHitPoints <= 0 would let
    // through.
    if (!(maxHitPoints > 0 && std::isfinite(maxHitPoints)))
        throw std::invalid_argument(GetNode().Path() + ": maxHitPoints " + std::to_string(maxHitPoints) +
                                    " must be above 0");
    hitPoints = std::clamp(hitPoints, 0.0f, maxHitPoints);
    // Its first shot comes a moment after it first sees the player, not at once.
    nextShot = Clock().Time() + fireInterval / 2;
}

bool Enemy::SeesPlayer(const Player& player) const {
    engine::Vec3 eye = GetNode().WorldPosition() + engine::Vec3{0, eyeHeight, 0};
    engine::Vec3 target = player.EyePosition();
    float distance = engine::Distance(eye, target);
    if (distance > sightRange) return false;
    if (std::fabs(FacingError(target)) > fieldOfView / 2) return false;
    // The ray stops at the player's eye, so striking nothing means a clear view, even when no
    // collider of the player is met.
    std::optional<AimHit> hit = CastRay(GetEngine(), eye, target - eye, distance, &GetNode(), false);
    if (!hit) return true;
    for (const engine::Node* n = &hit->collider->GetNode(); n; n = n->Parent())
        if (n == &player.GetNode()) return true;
    return false;
}

float Enemy::FacingError(engine::Vec3 point) const {
    engine::Vec3 at = GetNode().WorldPosition();
    return AngleTo(GetNode().WorldRotation().ToEuler().y, FlatYaw(at, point));
}

void Enemy::TurnToward(engine::Vec3 point, float dt) {
    float error = FacingError(point);
    // Capped by speed but never past the target: at turnSpeed 120 and dt 0.02, an error of 50
    // turns 2.4 degrees and an error of 1 turns just 1.
    float step = std::clamp(error, -turnSpeed * dt, turnSpeed * dt);
    float yaw = GetNode().WorldRotation().ToEuler().y + step;
    GetNode().SetWorldRotation(engine::Quat::FromEuler({0, yaw, 0}));
}

void Enemy::Walk(float dt) {
    if (patrol.empty()) return;
    nextPoint = std::clamp(nextPoint, 0, int(patrol.size()) - 1);
    engine::Vec3 at = GetNode().WorldPosition();
    // The goal takes the soldier's own height, so patrol points steer it across the ground and
    // never lift or sink it.
    engine::Vec3 goal{patrol[size_t(nextPoint)].x, at.y, patrol[size_t(nextPoint)].z};
    engine::Vec3 way = goal - at;
    float left = engine::Length(way);
    float step = walkSpeed * dt;
    // Arriving also covers left being 0, which would divide by zero below. The rest of the step is
    // dropped, and the last point leads back to the first.
    if (left <= step) {
        GetNode().SetWorldPosition(goal);
        nextPoint = (nextPoint + 1) % int(patrol.size());
        return;
    }
    TurnToward(goal, dt);
    GetNode().SetWorldPosition(at + way * (step / left));
}

void Enemy::Update() {
    float dt = Clock().DeltaTime();
    // Tested before dead: Die sets both, and the dead check would stop the fall.
    if (ragdoll) {
        Tumble(dt);
        return;
    }
    if (dead || dt <= 0) return;
    Player* player = Player::Current.Get();
    if (!player || player->dead || !player->GetNode().ActiveInHierarchy()) {
        Walk(dt);
        return;
    }
    bool sees = SeesPlayer(*player);
    // Nothing here clears alerted, so a soldier once roused keeps turning to a living player it no
    // longer sees, instead of patrolling.
    if (sees) alerted = true;
    if (!alerted) {
        Walk(dt);
        return;
    }
    engine::Vec3 target = player->EyePosition();
    TurnToward(target, dt);
    if (!sees || std::fabs(FacingError(target)) > aimTolerance) return;
    if (Clock().Time() + engine::kTimeEpsilon < nextShot) return;
    // Counted from now, not from the old nextShot, so time spent without firing is not made up in
    // a burst.
    nextShot = Clock().Time() + fireInterval;
    // It fires along its own heading, so a player who steps aside in time is missed.
    engine::Vec3 eye = GetNode().WorldPosition() + engine::Vec3{0, eyeHeight, 0};
    engine::Vec3 flat = GetNode().Forward();
    // The height follows the target while x and z follow the heading: an eye 1 lower at distance
    // 10 gives y = -0.1. The 0.01 floor avoids dividing by zero when both eyes coincide.
    engine::Vec3 dir{flat.x, (target.y - eye.y) / std::max(0.01f, engine::Distance(eye, target)), flat.z};
    std::optional<AimHit> hit = CastRay(GetEngine(), eye, dir, sightRange * 1.5f, &GetNode(), false);
    if (!hit) return;
    for (const engine::Node* n = &hit->collider->GetNode(); n; n = n->Parent())
        if (n == &player->GetNode()) {
            player->TakeDamage(damage);
            return;
        }
}

void Enemy::TakeDamage(float amount) {
    // Zero, negative and NaN amounts are ignored, and the dead check lets Die run once.
    if (dead || !(amount > 0)) return;
    hitPoints = std::max(0.0f, hitPoints - amount);
    alerted = true;
    if (hitPoints <= 0) Die();
}

void Enemy::Die() {
    dead = true;
    // Tumble rebuilds the rotation from this and the lean, so it need not read a yaw back from a
    // tilted body.
    heading = GetNode().WorldRotation().ToEuler().y;
    // The body no longer stops shots nor blocks the way.
    auto off = [](auto& self, engine::Node& n) -> void {
        for (const auto& c : n.Components())
            if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->SetEnabled(false);
        for (const auto& child : n.Children()) self(self, *child);
    };
    off(off, GetNode());
    ragdoll = true;
    fallen = 0;
    // The last hit's push starts the fall; gravity does the rest.
    fallSpeed = kPush;
    if (Signals::Ragdolled) Signals::Ragdolled(*this);
}

// A rod tipping over about its feet: the angular speed grows with the sine of the lean.
void Enemy::Tumble(float dt) {
    if (fallen >= 90 || dt <= 0) return;
    // The 3 degree floor gives gravity a hold on an upright body, whose sine would be 0. The first
    // step at dt 0.02 adds about 0.49 to the push of 30, so the body leans about 0.61 degrees.
    float lean = std::max(fallen, 3.0f) / kToDegrees;
    fallSpeed += 1.5f * kGravity / kBodyLength * std::sin(lean) * kToDegrees * dt;
    fallen = std::min(90.0f, fallen + fallSpeed * dt);
    // Backwards, away from where it faced.
    GetNode().SetWorldRotation(engine::Quat::FromEuler({0, heading, 0}) * engine::Quat::FromEuler({-fallen, 0, 0}));
}

}  // namespace FirstPersonKit
