#pragma once

#include "platform/engine/Component.h"

// A free-flying camera: "Horizontal" and "Vertical" move it in its own plane, Space and Left Shift
// up and down, "Mouse X" and "Mouse Y" turn it; it never leans.
class CameraController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<CameraController>& c);

    float speed = 0;         // distance units per second
    float xSensitivity = 0;  // degrees per unit of "Mouse X"
    float ySensitivity = 0;  // degrees per unit of "Mouse Y"

   protected:
    void Update() override;
};
