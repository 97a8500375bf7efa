#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace ThirdPersonKit {

// The walking soldier. "Vertical" walks it forward and back and "Horizontal" turns it, each a rate
// from -1 to 1 (the on-screen stick or the keys); pushed past runThreshold it runs. It moves in the
// physics step by move-and-slide with its node's first solid collider, so it never walks through a
// solid, and above its ground it falls. Its animator (on the node or under it) plays "Idle", "Walk",
// "Run" and "Fall"; a stride state starts again every stride, so the footstep events configured on
// it come once a stride, and "Fall" starts once as the fall begins. Speeds are in world units per
// second, turning in degrees per second.
class Character : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Character>& c);
    Character() { WantPhysicsStep(); }

    float walkSpeed = 2.5f;
    float runSpeed = 5.5f;
    float backSpeed = 1.5f;
    float turnSpeed = 140;
    float runThreshold = 0.75f;
    float gravity = 18;
    // The height of the floor it stands on.
    float groundHeight = 0;
    // Seconds of one stride of each stride state.
    float walkStride = 0.8f;
    float runStride = 0.55f;
    // Off: it reads no axis and stands (or falls) where it is.
    bool canControl = true;

    // Its last step: how fast it moved over the ground, how fast it falls, and what it does.
    float speed = 0;
    float fallSpeed = 0;
    std::string motion = "Idle";

    bool Grounded() const;

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void PhysicsStep(float dt) override;

   private:
    void Show(const std::string& state);
    engine::Animator* Animation() const;

    engine::Ref<engine::Collider> body;
    engine::Ref<engine::Animator> animator;
};

// The third-person camera: on its own node (the one with the engine's Camera), it keeps behind its
// target and above it, looking at a point over the target's feet. It closes on that place smoothly;
// a solid between the target and the camera pulls it in front of the solid at once.
class FollowCamera : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FollowCamera>& c);

    engine::Ref<engine::Node> target;
    float distance = 5;
    float height = 2.4f;
    // The point it looks at, this far over the target's position.
    float lookHeight = 1.5f;
    // The share of the gap left after a second is e^-followRate.
    float followRate = 6;

    // Where it would stand now with nothing in the way.
    engine::Vec3 WantedPosition() const;

   protected:
    void Awake() override;
    void LateUpdate() override;

   private:
    engine::Ref<engine::Node> followed;
};

}  // namespace ThirdPersonKit
