#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Presentation.h"

// Keeps its camera circling a target at a distance the player turns ("Mouse X"), tilts ("Mouse Y")
// and zooms ("Mouse ScrollWheel"), and pulls it in front of whatever blocks the view. It runs after
// every Update, so it follows a target that moved in the same frame. On a phone the fingers do the
// same: one dragged over the scene turns and tilts it as the mouse dragged by as many pixels does,
// and two pinched apart zoom in as the wheel does (kPinchPerPixel a pixel of spread); a finger that
// came down on a widget that takes taps is that widget's, never the camera's.
class CameraOrbit : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<CameraOrbit>& c);

    engine::Ref<engine::Node> target;
    float distance = 5;
    float xSpeed = 120;
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float distanceMin = 0.5f;
    float distanceMax = 15;
    engine::Ref<engine::Rigidbody> rigidbody;
    float x = 0;  // yaw, degrees
    float y = 0;  // pitch, degrees

    // An angle beyond one turn either way is brought back by a turn, then held within min..max.
    static float ClampAngle(float angle, float min, float max);

    // What a reference pixel of a finger's drag adds to "Mouse X" and "Mouse Y" (the window's mouse
    // sensitivity), and a pixel of two fingers' spread to "Mouse ScrollWheel".
    static constexpr float kDragPerPixel = 0.1f;
    static constexpr float kPinchPerPixel = 0.01f;

   protected:
    void Start() override;
    void LateUpdate() override;

   private:
    struct Finger {
        int id;
        float x, y;  // where it was at the last frame
    };
    struct Gesture {
        float turn = 0, tilt = 0, zoom = 0;  // as "Mouse X", "Mouse Y", "Mouse ScrollWheel"
    };
    // This frame's drag or pinch of the fingers on the scene, in axis units.
    Gesture FollowFingers();
    std::vector<Finger> fingers;
};
