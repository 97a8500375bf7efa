/*
 * Flies a camera from keys and axes once a frame: first the move, then the turn, then a correction
 * that takes out any roll.
 */
#include "missions/CameraController.h"

#include "platform/engine/GameClock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void CameraController::Describe(engine::ClassBuilder<CameraController>& c) {
    c.Configured("speed", &CameraController::speed)
        .Configured("xSensitivity", &CameraController::xSensitivity)
        .Configured("ySensitivity", &CameraController::ySensitivity);
}

// Moves follow the frame time; the look follows the axes alone, as a mouse's motion does.
void CameraController::Update() {
    const engine::Input& input = GetInput();
    float step = speed * Clock().DeltaTime();
    float up = 0;
    if (input.GetKey("32")) up = step;
    // Subtracts instead of assigning, so both keys held together cancel out: step - step = 0.
    if (input.GetKey("304")) up -= step;
    engine::Node& camera = GetNode();
    camera.Translate({input.GetAxis("Horizontal") * step, up, input.GetAxis("Vertical") * step});
    camera.Rotate({-input.GetAxis("Mouse Y") * ySensitivity, input.GetAxis("Mouse X") * xSensitivity, 0});
    // Pitch and yaw applied one on top of the other build up a roll over the frames, so the angles
    // are read back and written with z at 0.
    engine::Vec3 angles = camera.WorldRotation().ToEuler();
    camera.SetWorldRotation(engine::Quat::FromEuler({angles.x, angles.y, 0}));
}
