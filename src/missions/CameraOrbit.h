#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Presentation.h"

// Keeps its camera circling a target at a distance the player turns ("Mouse X"), tilts ("Mouse Y")
// and zooms ("Mouse ScrollWheel"), and pulls it in front of whatever blocks the view. It runs after
// every Update, so it follows a target that moved in the same frame.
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

   protected:
    void Start() override;
    void LateUpdate() override;
};
