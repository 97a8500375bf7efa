/*
 * Drives a character from two input axes and keeps a camera behind a target node. Each physics
 * step turns, slides and drops the character, then picks a state from the resulting height and
 * speed. The state name in motion links the two update paths: the step sets it, and the frame
 * update restarts stride states by it. The camera eases toward a place set by its target's
 * position and facing, then stops short of the first solid in its line of sight.
 */
#include "platform/kits/ThirdPersonKit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"

namespace ThirdPersonKit {

namespace {

const std::string kVertical = "Vertical";
const std::string kHorizontal = "Horizontal";
const std::string kIdle = "Idle", kWalk = "Walk", kRun = "Run", kFall = "Fall";

// Above the ground by more than this, it falls.
constexpr float kGroundSlack = 1e-3f;
// Room kept between the camera and a solid that pulls it in.
constexpr float kWallMargin = 0.3f;

// std::clamp lets NaN through, so a reading that is not finite counts as a stick at rest.
float Axis(const engine::Input& input, const std::string& name) {
    float v = input.GetAxis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// Each turn multiplies onto the last, so rounding would slowly pull the rotation off unit length.
engine::Quat Unit(engine::Quat q) {
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(n > 0) || !std::isfinite(n)) return {};
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

}  // namespace

void Character::Describe(engine::ClassBuilder<Character>& c) {
    c.Configured("walkSpeed", &Character::walkSpeed)
        .Configured("runSpeed", &Character::runSpeed)
        .Configured("backSpeed", &Character::backSpeed)
        .Configured("turnSpeed", &Character::turnSpeed)
        .Configured("runThreshold", &Character::runThreshold)
        .Configured("gravity", &Character::gravity)
        .Configured("groundHeight", &Character::groundHeight)
        .Configured("walkStride", &Character::walkStride)
        .Configured("runStride", &Character::runStride)
        .Configured("canControl", &Character::canControl)
        .Field("speed", &Character::speed)
        .Field("fallSpeed", &Character::fallSpeed)
        .Field("motion", &Character::motion);
}

void Character::Awake() {
    // A negative speed would walk it backwards into what it faces; a stride of 0 would restart the
    // stride state every frame.
    std::string bad;
    // The message takes the rejected value before the fallback overwrites it, and the throw waits
    // until every setting is repaired.
    auto check = [&](const char* name, float& value, float fallback, bool positive) {
        if (std::isfinite(value) && (positive ? value > 0 : value >= 0)) return;
        bad += std::string(bad.empty() ? "" : ", ") + name + " " + std::to_string(value) +
               (positive ? " must be above 0" : " must be 0 or more");
        value = fallback;
    };
    check("walkSpeed", walkSpeed, 0, false);
    check("runSpeed", runSpeed, 0, false);
    check("backSpeed", backSpeed, 0, false);
    check("gravity", gravity, 0, false);
    check("walkStride", walkStride, 0.8f, true);
    check("runStride", runStride, 0.55f, true);
    if (!std::isfinite(turnSpeed)) turnSpeed = 0;
    if (!std::isfinite(groundHeight)) groundHeight = 0;
    // Negated so that NaN fails it too. At 0 or below, a stick at rest would count as running.
    if (!(runThreshold > 0 && runThreshold <= 1)) {
        bad += std::string(bad.empty() ? "" : ", ") + "runThreshold " + std::to_string(runThreshold) +
               " must be above 0 and at most 1; taken as 1";
        runThreshold = 1;
    }
    if (!bad.empty()) throw std::invalid_argument(GetNode().Path() + ": " + bad);
}

void Character::Start() {
    // Trigger points and pick-ups stand still and wait for the soldier.
    for (const auto& c : GetNode().Components()) {
        auto* collider = dynamic_cast<engine::Collider*>(c.get());
        if (!collider) continue;
        collider->moving = true;
        if (!body && !collider->isTrigger) body = collider;
    }
    animator = Animation();
    // motion starts as "Idle", so a start on the ground plays nothing here, while one in the air
    // plays "Fall". Done before the throw, so a character without a body still gets its state.
    Show(Grounded() ? kIdle : kFall);
    if (!body) throw engine::NullReferenceError(GetNode().Path() + " has no solid collider: it walks through solids");
}

engine::Animator* Character::Animation() const { return GetNode().GetComponentInChildren<engine::Animator>(); }

bool Character::Grounded() const { return GetNode().WorldPosition().y <= groundHeight + kGroundSlack; }

void Character::Show(const std::string& state) {
    const bool changed = state != motion;
    motion = state;
    engine::Animator* a = animator.Get();
    if (!a) return;
    // A pick or any other state played from outside stays until the soldier does something else.
    if (changed) a->Play(state);
}

void Character::Update() {
    engine::Animator* a = animator.Get();
    if (!a || a->state != motion) return;
    // "Idle" and "Fall" get 0 and are not restarted here.
    const float stride = motion == kWalk ? walkStride : motion == kRun ? runStride : 0;
    if (stride > 0 && a->StateTime() >= stride) a->Play(motion);
}

void Character::PhysicsStep(float dt) {
    if (!(dt > 0)) return;
    const engine::Input& input = GetInput();
    const float forward = canControl ? Axis(input, kVertical) : 0;
    const float steer = canControl ? Axis(input, kHorizontal) : 0;

    engine::Node& node = GetNode();
    if (steer != 0)
        node.SetLocalRotation(Unit(engine::AxisAngle({0, 1, 0}, steer * turnSpeed * dt) * node.LocalRotation()));

    const bool running = forward >= runThreshold;
    // With the default settings, a push of 0.7 walks at 0.7 * 2.5 = 1.75 and one of 0.8 runs at
    // 0.8 * 5.5 = 4.4. A pull back gives a negative pace, which moves it against its heading.
    const float pace = forward > 0 ? forward * (running ? runSpeed : walkSpeed) : forward * backSpeed;
    const engine::Vec3 f = node.Forward();
    const engine::Vec3 heading = engine::Normalized({f.x, 0, f.z});
    const engine::Vec3 motionWanted = heading * (pace * dt);
    engine::Vec3 applied = motionWanted;
    if (engine::Collider* b = body.Get(); b && b->IsActiveAndEnabled())
        applied = GetEngine().physics.MoveAndSlide(*b, motionWanted);
    else
        node.SetWorldPosition(node.WorldPosition() + motionWanted);
    // Taken from the move the slide allowed, not the one asked for, so pushing straight into a
    // wall shows as standing.
    speed = std::hypot(applied.x, applied.z) / dt;

    engine::Vec3 at = node.WorldPosition();
    if (at.y > groundHeight + kGroundSlack) {
        // Speed grows before the drop: at gravity 18 and a step of 0.02 s, the first step reaches
        // 0.36 and drops 0.0072. The max below lands it exactly on groundHeight.
        fallSpeed += gravity * dt;
        at.y = std::max(at.y - fallSpeed * dt, groundHeight);
        node.SetWorldPosition(at);
    } else {
        fallSpeed = 0;
    }
    // Grounded reads the height just set, so the landing step already leaves "Fall". Running also
    // needs real speed above walkSpeed: a full push that slides along a wall at 2 shows "Walk"
    // with the default 2.5.
    if (!Grounded())
        Show(kFall);
    else if (speed < 0.05f)
        Show(kIdle);
    else
        Show(running && speed > walkSpeed ? kRun : kWalk);
}

void FollowCamera::Describe(engine::ClassBuilder<FollowCamera>& c) {
    c.Configured("target", &FollowCamera::target)
        .Configured("distance", &FollowCamera::distance)
        .Configured("height", &FollowCamera::height)
        .Configured("lookHeight", &FollowCamera::lookHeight)
        .Configured("followRate", &FollowCamera::followRate);
}

void FollowCamera::Awake() {
    if (!(distance >= 0 && std::isfinite(distance))) {
        const std::string was = std::to_string(distance);
        distance = 5;
        throw std::invalid_argument(GetNode().Path() + ": distance " + was + " must be 0 or more; taken as 5");
    }
}

engine::Vec3 FollowCamera::WantedPosition() const {
    const engine::Node* t = target.Get();
    if (!t) return GetNode().WorldPosition();
    const engine::Vec3 f = t->Forward();
    engine::Vec3 heading = engine::Normalized({f.x, 0, f.z});
    // A target facing straight up or down has no level heading, and the camera would end up right
    // above it.
    if (heading == engine::Vec3{}) heading = {0, 0, 1};
    return t->WorldPosition() - heading * distance + engine::Vec3{0, height, 0};
}

void FollowCamera::LateUpdate() {
    engine::Node* t = target.Get();
    if (!t) return;
    engine::Node& node = GetNode();
    const engine::Vec3 look = t->WorldPosition() + engine::Vec3{0, lookHeight, 0};
    engine::Vec3 at = WantedPosition();
    // Easing applies only to the target of the last frame; a new one, or the first, is joined at
    // once.
    if (followed.Get() == t) {
        const float dt = Clock().DeltaTime();
        // The exponential closes the same share of the gap per second at any frame rate: rate 6 at
        // 1/60 s gives about 0.095 a frame. A rate that is not positive and finite snaps to the
        // place.
        const float share = followRate > 0 && std::isfinite(followRate) ? 1 - std::exp(-followRate * dt) : 1.0f;
        at = node.WorldPosition() + (at - node.WorldPosition()) * share;
    }
    followed = t;
    // A wall between the soldier's head and the camera pulls the camera in front of it.
    const engine::Vec3 span = at - look;
    const float length = engine::Length(span);
    if (length > 0) {
        // A hit at 3 on a span of 5 puts the camera 2.7 from the look point; one nearer than the
        // margin puts it on that point. The next frame eases out from here.
        if (std::optional<float> hit = GetEngine().physics.Linecast(look, at))
            at = look + span * (std::max(*hit - kWallMargin, 0.0f) / length);
    }
    node.SetWorldPosition(at);
    // On the look point itself there is no direction to face, so the old rotation stays.
    if (at != look) node.LookAt(look);
}

}  // namespace ThirdPersonKit
