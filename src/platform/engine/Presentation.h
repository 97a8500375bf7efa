#pragma once

// Renderers, animation, particles, path finding and physics bodies: the least the game drives.

#include <array>
#include <string>
#include <utility>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Hook.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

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

// Where a particle system's particles start: within a ball of `radius` round its node, or on a flat
// disc of `radius` (falling snow over a field).
enum class EmitShape { sphere, disc };

template <>
struct EnumTraits<EmitShape> {
    using E = EmitShape;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{{{"sphere", E::sphere}, {"disc", E::disc}}};
};

// A particle effect. It plays for `duration` seconds of scaled time (for ever with `loop`), and is
// alive while it plays; the game only ever asks that. While alive it emits into the engine's
// particle pool (Particles.h): `burst` at once when it starts, then `rate` a second and
// `ratePerMetre` a metre its node moves (a trail, dust behind tracks). Each particle leaves from
// the node's world position (plus the shape's offset) along `direction` (the node's axes), turned
// towards any direction by `spread` (0 none, 1 wholly), at up to `speed`, and lives about
// `lifetime`, growing from `size` to `endSize` and going from `color` to `endColor`, falling with
// `gravity` (negative rises) and slowed by `drag`. Additive particles add light (flashes, sparks);
// the others cover what lies behind (smoke, dust, snow). `scorch` leaves a ground mark that wide,
// `scorchDepth` below the node, each time it starts.
class ParticleSystem : public Component {
   public:
    static void Describe(ClassBuilder<ParticleSystem>& c);
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    float rate = 0;
    float ratePerMetre = 0;
    int burst = 0;
    float lifetime = 1;
    float speed = 1;
    Vec3 direction{0, 1, 0};
    float spread = 1;
    EmitShape shape = EmitShape::sphere;
    float radius = 0;
    float size = 0.5f;
    float endSize = 0.5f;
    Color color{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float gravity = 0;
    float drag = 0;
    bool additive = false;
    float scorch = 0;
    float scorchDepth = 0;
    void Play();
    void Stop() { playing = false; }
    bool IsAlive() const;

   protected:
    void OnEnable() override;
    void LateUpdate() override;

   private:
    void Emit(int count, Vec3 from, Vec3 to, float span);
    bool playing = false;
    double startedAt = 0;
    float owed = 0;  // the fraction of a particle carried to the next frame
    Vec3 last{};     // the node's world position at the last emission
};

// A camera's shake, added where its view is drawn (the node itself does not move, so nothing the
// game computes from the camera changes): up to `amplitude` metres along the view's right and up
// axes, `frequency` times a second, dying away over `duration` seconds of scaled time.
class CameraShake : public Component {
   public:
    static void Describe(ClassBuilder<CameraShake>& c);
    float amplitude = 0.25f;
    float duration = 0.4f;
    float frequency = 18;
    void Shake();
    // The view's offset now, in metres along its right (x) and up (y) axes; zero when still.
    Vec3 Offset() const;

   private:
    double shakenAt = -1e9;
};

// A short flash of `color` over the node and everything under it, strongest when Flash() is called
// and gone `duration` seconds of scaled time later. A flash of a node with a `shake` set also shakes
// that camera (the player's tank shakes the view when hit).
class HitFlash : public Component {
   public:
    static void Describe(ClassBuilder<HitFlash>& c);
    float duration = 0.15f;
    Color color{1, 0.95f, 0.8f, 1};
    Ref<CameraShake> shake;
    void Flash();
    // How much of the flash shows now: 1 at the moment of the hit, falling to 0 at its end.
    float Strength() const;

   private:
    double flashedAt = -1e9;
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
