#include "missions/CameraOrbit.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Reflection.h"

void CameraOrbit::Describe(engine::ClassBuilder<CameraOrbit>& c) {
    c.Configured("target", &CameraOrbit::target)
        .Configured("distance", &CameraOrbit::distance)
        .Configured("xSpeed", &CameraOrbit::xSpeed)
        .Configured("ySpeed", &CameraOrbit::ySpeed)
        .Configured("yMinLimit", &CameraOrbit::yMinLimit)
        .Configured("yMaxLimit", &CameraOrbit::yMaxLimit)
        .Configured("distanceMin", &CameraOrbit::distanceMin)
        .Configured("distanceMax", &CameraOrbit::distanceMax)
        .Field("rigidbody", &CameraOrbit::rigidbody)
        .Field("x", &CameraOrbit::x)
        .Field("y", &CameraOrbit::y);
}

namespace {

// Low bound first, as the limits are written; no assumption that min <= max.
float Limit(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

}  // namespace

float CameraOrbit::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Limit(angle, min, max);
}

void CameraOrbit::Start() {
    engine::Vec3 angles = GetNode().WorldRotation().ToEuler();
    x = angles.y;
    y = angles.x;
    rigidbody = GetNode().GetComponent<engine::Rigidbody>();
    // Physics must never turn the camera.
    if (rigidbody) rigidbody->freezeRotation = true;
}

void CameraOrbit::LateUpdate() {
    if (!target) return;
    const engine::Input& input = GetInput();
    x += input.GetAxis("Mouse X") * xSpeed * distance * 0.02f;
    y -= input.GetAxis("Mouse Y") * ySpeed * 0.02f;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    engine::Quat rotation = engine::Quat::FromEuler({y, x, 0});

    distance = Limit(distance - input.GetAxis("Mouse ScrollWheel") * 5, distanceMin, distanceMax);
    // The camera comes to the first obstacle seen from the target, so nothing stands between them;
    // the shorter distance stays until the zoom changes it.
    engine::Node& camera = GetNode();
    engine::Vec3 focus = target->WorldPosition();
    if (std::optional<float> hit = GetEngine().physics.Linecast(focus, camera.WorldPosition())) distance = *hit;

    camera.SetWorldRotation(rotation);
    camera.SetWorldPosition(focus + rotation.Rotate({0, 0, -distance}));
}
