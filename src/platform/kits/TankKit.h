#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace engine {
class Collider;
}

namespace TankKit {

// The chase camera: keeps behind its target at the orbit distance, looking at it.
class MainCamera : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MainCamera>& c);

    engine::Ref<engine::Node> target;
    float distance = 10;

   protected:
    void LateUpdate() override;
};

// The player's tank. "Vertical" drives it forward and back, "Horizontal" turns the hull, "Mouse X"
// turns the turret; every axis is a rate from -1 to 1. It moves in the physics step by
// move-and-slide, with its node's first solid collider as its body, so it never drives through a
// solid. Speeds are in world units per second; turning in degrees per second.
class TankController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TankController>& c);
    TankController() { WantPhysicsStep(); }

    float topSpeed = 12;
    float reverseSpeed = 6;
    float acceleration = 6;
    // Slowing while the stick points against the motion.
    float braking = 20;
    // Slowing with the stick released, or with control blocked.
    float drag = 5;
    float turnSpeed = 70;
    float turretSpeed = 120;
    // Turned about its own up axis.
    engine::Ref<engine::Node> turret;
    // Off: the tank reads no axis, so it neither drives nor turns, nor turns its turret, and rolls
    // to a stop.
    bool canControl = true;

    // How fast the tracks drive it along its heading; negative in reverse.
    float velocity = 0;
    // How fast it moved over the ground in its last step, whichever way.
    float speed = 0;

    float CurrentSpeed() const { return speed; }

   protected:
    void Awake() override;
    void Start() override;
    void PhysicsStep(float dt) override;

   private:
    engine::Ref<engine::Collider> body;
};

}  // namespace TankKit
