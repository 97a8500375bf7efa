#pragma once

// Renderers, animation, particles, path finding and physics bodies: the least the game drives.

#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Hook.h"
#include "platform/engine/Math.h"

namespace engine {

class MeshRenderer : public Component {
   public:
    static void Describe(ClassBuilder<MeshRenderer>& c);
    MaterialRef material;
    // A renderer's own copy of its material (the track scroll moves only this tank's texture), made
    // on first use and again after another material is put on the renderer.
    Material& OwnMaterial();

   private:
    std::unique_ptr<Material> own;
};

// Switches every renderer of the node and of all its children, inactive ones too, on or off.
void SetRenderersEnabled(Node& node, bool enabled);

// An event of an animation state: its hook runs when the state has played for `time` seconds.
struct AnimationEvent {
    std::string state;
    float time = 0;
    Hook call;
    static void Describe(RecordBuilder<AnimationEvent>& r);
};

class Animator : public Component {
   public:
    static void Describe(ClassBuilder<Animator>& c);
    std::string state;
    std::vector<AnimationEvent> events;
    void Play(std::string stateName);
    float StateTime() const { return stateTime; }

   protected:
    void Update() override;

   private:
    float stateTime = 0;
};

class ParticleSystem : public Component {
   public:
    static void Describe(ClassBuilder<ParticleSystem>& c);
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    void Play();
    void Stop() { playing = false; }
    bool IsAlive() const;

   protected:
    void OnEnable() override;

   private:
    bool playing = false;
    double startedAt = 0;
};

// Walks its node towards a destination at a fixed speed during the physics step.
class NavAgent : public Component {
   public:
    static void Describe(ClassBuilder<NavAgent>& c);
    NavAgent() { WantPhysicsStep(); }
    float speed = 3.5f;
    float stoppingDistance = 0;
    bool hasDestination = false;
    Vec3 destination{};
    void SetDestination(Vec3 p) {
        destination = p;
        hasDestination = true;
    }
    float RemainingDistance() const;

   protected:
    void PhysicsStep(float dt) override;
};

class Rigidbody : public Component {
   public:
    static void Describe(ClassBuilder<Rigidbody>& c);
    bool freezeRotation = false;
    bool isKinematic = false;
};

}  // namespace engine
