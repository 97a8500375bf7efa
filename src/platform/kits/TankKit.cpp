#include "platform/kits/TankKit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace TankKit {

void MainCamera::Describe(engine::ClassBuilder<MainCamera>& c) {
    c.Configured("target", &MainCamera::target).Configured("distance", &MainCamera::distance);
}

namespace {
// Height above the target, as a share of the orbit distance.
constexpr float kHeightRatio = 0.35f;

const std::string kVertical = "Vertical";
const std::string kHorizontal = "Horizontal";
const std::string kMouseX = "Mouse X";

float Axis(const engine::Input& input, const std::string& name) {
    float v = input.GetAxis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

float MoveToward(float from, float to, float step) {
    return from < to ? std::min(from + step, to) : std::max(from - step, to);
}
}  // namespace

void MainCamera::LateUpdate() {
    engine::Node* t = target.Get();
    if (!t) return;
    engine::Vec3 aim = t->WorldPosition();
    engine::Vec3 back = t->Forward() * -distance;
    GetNode().SetWorldPosition(aim + back + engine::Vec3{0, distance * kHeightRatio, 0});
    GetNode().LookAt(aim);
}

void TankController::Describe(engine::ClassBuilder<TankController>& c) {
    c.Configured("topSpeed", &TankController::topSpeed)
        .Configured("reverseSpeed", &TankController::reverseSpeed)
        .Configured("acceleration", &TankController::acceleration)
        .Configured("braking", &TankController::braking)
        .Configured("drag", &TankController::drag)
        .Configured("turnSpeed", &TankController::turnSpeed)
        .Configured("turretSpeed", &TankController::turretSpeed)
        .Configured("turret", &TankController::turret)
        .Configured("canControl", &TankController::canControl)
        .Field("velocity", &TankController::velocity)
        .Field("speed", &TankController::speed);
}

void TankController::Awake() {
    // A rate below zero would drive the tank away from its target speed forever.
    std::string bad;
    auto check = [&](const char* name, float& value) {
        if (value >= 0 && std::isfinite(value)) return;
        bad += std::string(bad.empty() ? "" : ", ") + name + " " + std::to_string(value);
        value = 0;
    };
    check("topSpeed", topSpeed);
    check("reverseSpeed", reverseSpeed);
    check("acceleration", acceleration);
    check("braking", braking);
    check("drag", drag);
    if (!std::isfinite(turnSpeed)) turnSpeed = 0;
    if (!std::isfinite(turretSpeed)) turretSpeed = 0;
    if (!bad.empty()) throw std::invalid_argument(GetNode().Path() + ": " + bad + " must be 0 or more; taken as 0");
}

void TankController::Start() {
    // Every collider of the tank can start contacts: pick-ups, refill points and trigger points
    // stand still and wait for it.
    for (const auto& c : GetNode().Components()) {
        auto* collider = dynamic_cast<engine::Collider*>(c.get());
        if (!collider) continue;
        collider->moving = true;
        if (!body && !collider->isTrigger) body = collider;
    }
    if (!body) throw engine::NullReferenceError(GetNode().Path() + " has no solid collider: it drives through solids");
}

void TankController::PhysicsStep(float dt) {
    if (!(dt > 0)) return;
    const engine::Input& input = GetInput();
    const float throttle = canControl ? Axis(input, kVertical) : 0;
    const float steer = canControl ? Axis(input, kHorizontal) : 0;
    const float aim = canControl ? Axis(input, kMouseX) : 0;

    const float target = throttle >= 0 ? throttle * topSpeed : throttle * reverseSpeed;
    if (velocity * target < 0)
        velocity = MoveToward(velocity, 0, braking * dt);  // to a stop first; the next step turns round
    else
        velocity = MoveToward(velocity, target, (std::fabs(target) > std::fabs(velocity) ? acceleration : drag) * dt);

    engine::Node& node = GetNode();
    const engine::Vec3 up{0, 1, 0};
    if (steer != 0) node.SetLocalRotation(engine::AxisAngle(up, steer * turnSpeed * dt) * node.LocalRotation());
    if (engine::Node* t = turret.Get(); t && aim != 0)
        t->SetLocalRotation(t->LocalRotation() * engine::AxisAngle(up, aim * turretSpeed * dt));

    engine::Vec3 forward = node.Forward();
    const engine::Vec3 heading = engine::Normalized({forward.x, 0, forward.z});
    const engine::Vec3 motion = heading * (velocity * dt);
    engine::Vec3 applied = motion;
    if (engine::Collider* b = body.Get(); b && b->IsActiveAndEnabled())
        applied = GetEngine().physics.MoveAndSlide(*b, motion);
    else
        node.SetWorldPosition(node.WorldPosition() + motion);

    if (applied.x != motion.x || applied.z != motion.z) {
        // A solid takes the speed driven into it; what slides along its surface is kept. The drive
        // speed that gives this move by sliding alone is |applied|^2 / (its share along the heading).
        const float along = engine::Dot(applied, heading) * (velocity < 0 ? -1.0f : 1.0f);
        const float kept = along > 0 ? engine::Dot(applied, applied) / (along * dt) : 0.0f;
        velocity = std::clamp(velocity, -kept, kept);
    }
    speed = engine::Length(applied) / dt;
}

}  // namespace TankKit
