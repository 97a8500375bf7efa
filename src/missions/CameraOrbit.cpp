/*
 * Turns mouse, wheel and finger input into a yaw, a pitch and a distance, and places the camera
 * from these three each frame. Start takes the first angles from the camera's own rotation.
 * LateUpdate adds the input to them, applies the limits, shortens the distance at an obstacle and
 * only then moves the camera. FollowFingers keeps the finger positions from one frame to the next,
 * so it has to run every frame to measure true movements.
 */
#include "missions/CameraOrbit.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layout.h"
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
    // Takes off a single turn before the limits apply: 370 becomes 10, while 750 becomes 390 and
    // is then cut to max.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Limit(angle, min, max);
}

void CameraOrbit::Start() {
    engine::Vec3 angles = GetNode().WorldRotation().ToEuler();
    // The names cross over: x is the yaw, a turn about the y axis, and y is the pitch, a turn
    // about the x axis.
    x = angles.y;
    y = angles.x;
    rigidbody = GetNode().GetComponent<engine::Rigidbody>();
    // Physics must never turn the camera.
    if (rigidbody) rigidbody->freezeRotation = true;
}

CameraOrbit::Gesture CameraOrbit::FollowFingers() {
    const std::vector<engine::Touch>& touches = GetInput().Touches();
    // Fingers no longer among the touches go first, so each one left has a current position to
    // compare with.
    std::erase_if(fingers, [&](const Finger& f) {
        return std::none_of(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.id == f.id; });
    });
    // The widget test is made only when a touch begins, so a finger that came down on a widget
    // stays ignored even after sliding off it. A new finger is stored at its present position and
    // adds no movement in its first frame.
    for (const engine::Touch& t : touches)
        if (t.phase == engine::TouchPhase::Began &&
            std::none_of(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == t.id; }) &&
            !GetEngine().ui.HitTest(GetEngine(), t.x, t.y))
            fingers.push_back({t.id, t.x, t.y});
    // Where each finger is now, beside where it was.
    std::vector<Finger> now;
    // Walks the fingers in their stored order, so now[i] and fingers[i] are the same finger in the
    // sums below.
    for (const Finger& f : fingers)
        for (const engine::Touch& t : touches)
            if (t.id == f.id) now.push_back({t.id, t.x, t.y});

    Gesture g;
    if (fingers.size() == 1) {
        g.turn = (now[0].x - fingers[0].x) * kDragPerPixel;
        g.tilt = -(now[0].y - fingers[0].y) * kDragPerPixel;  // the screen's y grows downward
    } else if (fingers.size() >= 2) {
        // With three or more fingers only the two longest held count. A spread growing from 200 to
        // 300 pixels gives a zoom of 1.
        auto spread = [](const Finger& a, const Finger& b) { return std::hypot(a.x - b.x, a.y - b.y); };
        g.zoom = (spread(now[0], now[1]) - spread(fingers[0], fingers[1])) * kPinchPerPixel;
    }
    fingers = std::move(now);
    // A finger that ends in this frame has already added its last movement above; it is dropped
    // only now.
    std::erase_if(fingers, [&](const Finger& f) {
        return std::any_of(touches.begin(), touches.end(), [&](const engine::Touch& t) {
            return t.id == f.id && t.phase == engine::TouchPhase::Ended;
        });
    });
    return g;
}

void CameraOrbit::LateUpdate() {
    // Runs before the target test, so stored positions stay current without a target and the view
    // does not jump when one is set.
    const Gesture fingerInput = FollowFingers();
    if (!target) return;
    const engine::Input& input = GetInput();
    // Yaw grows with the distance, pitch does not: at the default speeds and distance 5, one unit
    // of "Mouse X" turns 120 * 5 * 0.02 = 12 degrees, and one of "Mouse Y" tilts 2.4.
    x += (input.GetAxis("Mouse X") + fingerInput.turn) * xSpeed * distance * 0.02f;
    y -= (input.GetAxis("Mouse Y") + fingerInput.tilt) * ySpeed * 0.02f;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    engine::Quat rotation = engine::Quat::FromEuler({y, x, 0});

    distance = Limit(distance - (input.GetAxis("Mouse ScrollWheel") + fingerInput.zoom) * 5, distanceMin, distanceMax);
    // The camera comes to the first obstacle seen from the target, so nothing stands between them;
    // the shorter distance stays until the zoom changes it.
    engine::Node& camera = GetNode();
    engine::Vec3 focus = target->WorldPosition();
    // The camera has not moved yet, so the line ends where it stood before this update. A hit is
    // used as it is and may be shorter than distanceMin.
    if (std::optional<float> hit = GetEngine().physics.Linecast(focus, camera.WorldPosition())) distance = *hit;

    camera.SetWorldRotation(rotation);
    // Steps back from the target along the camera's own z axis, which keeps the target in the
    // middle of the view at any angle.
    camera.SetWorldPosition(focus + rotation.Rotate({0, 0, -distance}));
}
