#pragma once

// Renderers, animation, particles, path finding and physics bodies: the least the game drives.

#include <array>
#include <string>
#include <utility>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Hook.h"
#include "platform/engine/Math.h"

namespace engine {

// The primitive a renderer draws, of its node's scale: a box (and a box with bevelled edges) of
// 1 × 1 × 1, a cylinder and a capsule 1 across and 2 high, a sphere 1 across, and a quad of 1 × 1
// lying flat on the ground (facing up).
enum class MeshShape { box, cylinder, sphere, capsule, quad, bevelbox };

template <>
struct EnumTraits<MeshShape> {
    using E = MeshShape;
    static constexpr std::array<std::pair<std::string_view, E>, 6> members{{{"box", E::box},
                                                                            {"cylinder", E::cylinder},
                                                                            {"sphere", E::sphere},
                                                                            {"capsule", E::capsule},
                                                                            {"quad", E::quad},
                                                                            {"bevelbox", E::bevelbox}}};
};

class MeshRenderer : public Component {
   public:
    static void Describe(ClassBuilder<MeshRenderer>& c);
    MeshShape mesh = MeshShape::box;
    MaterialRef material;
    // A renderer's own copy of its material (the track scroll moves only this tank's texture), made
    // on first use and again after another material is put on the renderer.
    Material& OwnMaterial();

   private:
    std::unique_ptr<Material> own;
};

// What a scene is seen through: a perspective view from its node, looking along the node's forward
// (+z) axis. The enabled camera of an active node tagged "MainCamera" is the scene's main camera;
// without one, the first enabled camera of an active node in tree order.
class Camera : public Component {
   public:
    static void Describe(ClassBuilder<Camera>& c);
    float fieldOfView = 60;  // vertical, in degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    // The scene's main camera, or none.
    static Camera* Main(const Engine& engine);
};

// The light of a theatre, carried by its root node: the sun (the direction its light travels), the
// sky and ground colours of the ambient light, the sky's colour and distance fog. The first enabled
// one of an active node in tree order lights the scene.
class Environment : public Component {
   public:
    static void Describe(ClassBuilder<Environment>& c);
    Vec3 sunDirection{-0.4f, -0.8f, 0.45f};
    Color sunColor{1, 0.95f, 0.85f, 1};
    Color skyColor{0.55f, 0.7f, 0.9f, 1};
    Color groundColor{0.35f, 0.3f, 0.25f, 1};
    Color fogColor{0.75f, 0.8f, 0.85f, 1};
    // Fog starts at fogStart metres from the camera and thickens by fogDensity per metre beyond it,
    // up to whole fog at fogEnd.
    float fogDensity = 0.01f;
    float fogStart = 40;
    float fogEnd = 400;
    static const Environment* Active(const Engine& engine);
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
