#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace engine {
class Camera;
class Collider;
}  // namespace engine

namespace TankKit {

// The chase camera: keeps behind its target and above it, at the orbit distance, looking at it.
// It closes on that place smoothly, and a solid between the target and the camera pulls it in front
// of the solid at once, so it never looks from inside a wall. Zoom narrows the field of view of the
// engine camera on its node or under it.
class MainCamera : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MainCamera>& c);

    engine::Ref<engine::Node> target;
    float distance = 10;
    // How fast it closes on its place: the share of the gap left after a second is e^-followRate.
    float followRate = 6;
    // The field of view, in degrees, while zoomed.
    float zoomedFieldOfView = 25;
    bool zoomed = false;

    // Narrows the view (on) or gives back the one it had before (off); without an engine camera it
    // only remembers the choice.
    void Zoom(bool on);
    // Where it would stand now with nothing in the way: behind and above the target.
    engine::Vec3 WantedPosition() const;

   protected:
    void LateUpdate() override;

   private:
    engine::Camera* View() const;
    engine::Vec3 PulledIn(const engine::Node& from, engine::Vec3 to) const;

    // The target it last stood behind: a new one is joined at once, not flown to.
    engine::Ref<engine::Node> followed;
    // The view it narrowed, and what it was before: zooming out gives back just that.
    engine::Ref<engine::Camera> zoomedView;
    float unzoomedFieldOfView = 60;
};

// The player's tank. "Vertical" drives it forward and back, "Horizontal" turns the hull, "Mouse X"
// turns the turret; every axis is a rate from -1 to 1. The turret keeps its heading in the world
// while the hull turns under it, so only "Mouse X" moves the aim. It moves in the physics step by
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
    float braking = 30;
    // Slowing with the stick released, or with control blocked: the tracks brake, so from 12 it
    // stops within 3 units, less than a tank's length.
    float drag = 24;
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
