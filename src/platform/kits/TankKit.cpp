#include "platform/kits/TankKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Shapes.h"

namespace TankKit {

void MainCamera::Describe(engine::ClassBuilder<MainCamera>& c) {
    c.Configured("target", &MainCamera::target)
        .Configured("distance", &MainCamera::distance)
        .Configured("followRate", &MainCamera::followRate)
        .Configured("zoomedFieldOfView", &MainCamera::zoomedFieldOfView)
        .Field("zoomed", &MainCamera::zoomed)
        .Op("Zoom", &MainCamera::Zoom);
}

namespace {
// Height above the target, as a share of the orbit distance.
constexpr float kHeightRatio = 0.35f;
// Room kept between the camera and a solid that pulls it in: its near plane stays out of the solid.
constexpr float kWallMargin = 0.3f;

const std::string kVertical = "Vertical";
const std::string kHorizontal = "Horizontal";
const std::string kMouseX = "Mouse X";

float Axis(const engine::Input& input, const std::string& name) {
    float v = input.GetAxis(name);
    // The finite test comes first because clamp would let NaN through, and NaN would then stay in
    // velocity.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// A turn made of many small products drifts off unit length, and the turret, set each step through
// the hull's inverse, would shrink and skew with it.
engine::Quat Unit(engine::Quat q) {
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(n > 0) || !std::isfinite(n)) return {};
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

float MoveToward(float from, float to, float step) {
    return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

// How far along dir from p the ray leaves box b, which holds p.
float ExitDistance(const engine::Aabb& b, engine::Vec3 p, engine::Vec3 dir) {
    float out = std::numeric_limits<float>::infinity();
    const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    const float at[3] = {p.x, p.y, p.z}, d[3] = {dir.x, dir.y, dir.z};
    for (int i = 0; i < 3; ++i)
        if (d[i] != 0) out = std::min(out, ((d[i] > 0 ? hi[i] : lo[i]) - at[i]) / d[i]);
    return std::max(out, 0.0f);
}

bool Holds(const engine::Aabb& b, engine::Vec3 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

// One pass over node and its children: moves `along` past each of their solids that holds the
// point that far along dir from p. True when it moved.
bool StepPastOwnSolids(const engine::Node& node, engine::Vec3 p, engine::Vec3 dir, float& along) {
    bool moved = false;
    for (const auto& c : node.Components()) {
        auto* col = engine::ComponentAs<const engine::Collider>(c.get());
        if (!col || col->isTrigger || !col->IsActiveAndEnabled()) continue;
        const engine::Aabb b = engine::Bounds(col->WorldShape());
        const engine::Vec3 at = p + dir * along;
        if (!Holds(b, at)) continue;
        along += ExitDistance(b, at, dir) + 1e-4f;
        moved = true;
    }
    for (const auto& child : node.Children()) moved = StepPastOwnSolids(*child, p, dir, along) || moved;
    return moved;
}

// How far along dir from p the ray is clear of the target's own solids, which a cast from inside
// them would hit at once.
float LeaveOwnSolids(const engine::Node& node, engine::Vec3 p, engine::Vec3 dir) {
    float along = 0;
    for (int pass = 0; pass < 8 && StepPastOwnSolids(node, p, dir, along); ++pass) {
    }
    return along;
}
}  // namespace

engine::Camera* MainCamera::View() const {
    // The scene's main camera when it is this rig's; otherwise the first one the rig carries.
    engine::Camera* main = engine::Camera::Main(GetEngine());
    for (const engine::Node* n = main ? &main->GetNode() : nullptr; n; n = n->Parent())
        if (n == &GetNode()) return main;
    return GetNode().GetComponentInChildren<engine::Camera>();
}

void MainCamera::Zoom(bool on) {
    if (on == zoomed) return;
    zoomed = on;
    if (on) {
        engine::Camera* view = View();
        zoomedView = view;
        if (!view) return;
        unzoomedFieldOfView = view->fieldOfView;
        view->fieldOfView = zoomedFieldOfView;
    } else if (engine::Camera* view = zoomedView.Get()) {
        view->fieldOfView = unzoomedFieldOfView;
        zoomedView = nullptr;
    }
}

engine::Vec3 MainCamera::WantedPosition() const {
    const engine::Node* t = target.Get();
    if (!t) return GetNode().WorldPosition();
    engine::Vec3 forward = t->Forward();
    engine::Vec3 heading = engine::Normalized({forward.x, 0, forward.z});
    if (heading == engine::Vec3{}) heading = {0, 0, 1};
    return t->WorldPosition() - heading * distance + engine::Vec3{0, distance * kHeightRatio, 0};
}

engine::Vec3 MainCamera::PulledIn(const engine::Node& from, engine::Vec3 to) const {
    const engine::Vec3 origin = from.WorldPosition();
    const engine::Vec3 span = to - origin;
    const float length = engine::Length(span);
    if (!(length > 0)) return to;
    const engine::Vec3 dir = span * (1.0f / length);
    const float clear = LeaveOwnSolids(from, origin, dir);
    if (clear >= length) return to;
    std::optional<float> hit = GetEngine().physics.Linecast(origin + dir * clear, to);
    if (!hit) return to;
    return origin + dir * std::max(clear + *hit - kWallMargin, 0.0f);
}

void MainCamera::LateUpdate() {
    engine::Node* t = target.Get();
    if (!t) return;
    engine::Node& node = GetNode();
    const engine::Vec3 wanted = PulledIn(*t, WantedPosition());
    engine::Vec3 at = wanted;
    if (followed.Get() == t) {
        const float dt = Clock().DeltaTime();
        const float share = followRate > 0 && std::isfinite(followRate) ? 1 - std::exp(-followRate * dt) : 1.0f;
        at = node.WorldPosition() + (wanted - node.WorldPosition()) * share;
        // On its way in, it may cut through a solid the wanted place is clear of.
        at = PulledIn(*t, at);
    }
    followed = t;
    node.SetWorldPosition(at);
    if (at != t->WorldPosition()) node.LookAt(t->WorldPosition());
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
    // Turn rates may be negative, which reverses the turn, so only non-finite ones are replaced,
    // and without a report.
    if (!std::isfinite(turnSpeed)) turnSpeed = 0;
    if (!std::isfinite(turretSpeed)) turretSpeed = 0;
    if (!bad.empty()) throw std::invalid_argument(GetNode().Path() + ": " + bad + " must be 0 or more; taken as 0");
}

void TankController::Start() {
    // Every collider of the tank can start contacts: pick-ups, refill points and trigger points
    // stand still and wait for it.
    for (const auto& c : GetNode().Components()) {
        auto* collider = engine::ComponentAs<engine::Collider>(c.get());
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
    engine::Node* t = turret.Get();
    if (steer != 0) {
        // The gun stays on what it aims at while the hull turns under it.
        const engine::Quat aimed = t ? t->WorldRotation() : engine::Quat{};
        node.SetLocalRotation(Unit(engine::AxisAngle(up, steer * turnSpeed * dt) * node.LocalRotation()));
        if (t) t->SetWorldRotation(aimed);
    }
    if (t && (steer != 0 || aim != 0))
        t->SetLocalRotation(Unit(t->LocalRotation() * engine::AxisAngle(up, aim * turretSpeed * dt)));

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
