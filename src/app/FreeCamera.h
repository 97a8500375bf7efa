#pragma once

// F8 in the window: a developer's free camera. The scene's main camera stops following what it
// follows (the tank's chase camera, the garage's orbit) and flies as CameraController steers it;
// F8 again gives it back to its followers where it was. A scene load ends the flight.

#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Component;
class Engine;
class Node;
}  // namespace engine

class CameraController;

namespace app {

class FreeCamera {
   public:
    // Units a second, and degrees per unit of "Mouse X"/"Mouse Y" (the window gives 0.1 a pixel).
    static constexpr float kSpeed = 10, kSensitivity = 3;

    // Starts or ends the flight; the line says what happened, for the window's log.
    std::string Toggle(engine::Engine& engine);
    bool Flying() const;

    // The camera the window shows: the main Camera's node, else the node of a chase camera or an
    // orbit, else a node named "Main Camera"; active nodes only.
    static engine::Node* MainCameraNode(const engine::Engine& engine);

   private:
    engine::Ref<engine::Node> camera;
    engine::Ref<CameraController> controller;
    std::vector<engine::Ref<engine::Component>> followers;  // switched off for the flight
    engine::Vec3 position{};
    engine::Quat rotation{};
};

}  // namespace app
