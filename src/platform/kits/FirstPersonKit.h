#pragma once

// The first-person soldier, its weapons and the enemy soldiers of an on-foot shooting level. The kit
// knows nothing of the game: what the game must hear of it goes out through Signals, which the game
// installs (src/onfoot/FirstPersonSignals.cpp).

#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace engine {
class Collider;
}

namespace FirstPersonKit {

class Player;
class Enemy;

// What the kit tells the game, each empty until the game installs it.
struct Signals {
    // The player started, took damage (healed false) or was healed (healed true).
    static inline std::function<void(const Player&, bool healed)> HealthChanged;
    static inline std::function<void(const Player&)> Died;
    // A frame in which the player's aim ray hit this node (the collider's node).
    static inline std::function<void(const Player&, const engine::Node& hit)> Aimed;
    // A select-next-weapon action, before it changes the weapon in hand.
    static inline std::function<void(const Player&)> NextWeapon;
    // An enemy soldier fell as a ragdoll; once per soldier.
    static inline std::function<void(const Enemy&)> Ragdolled;
};

// The first solid along a ray that is not part of `ignore` (the node or under it).
struct AimHit {
    engine::Collider* collider = nullptr;
    float distance = 0;
};
std::optional<AimHit> CastRay(const engine::Engine& engine, engine::Vec3 origin, engine::Vec3 direction,
                              float maxDistance, const engine::Node* ignore, bool includeTriggers);

// A gun in the soldier's hand: its node is shown while it is the weapon in hand. A shot is a line
// cast from the soldier's eye along the view; it damages the enemy soldier it hits first.
class Weapon : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Weapon>& c);

    int ammo = 30;       // shots left
    float fireRate = 4;  // shots a second at most
    float damage = 34;   // hit points a hit takes
    float range = 80;
    double nextShot = 0;  // scaled time of the next shot it may fire
    engine::ClipRef shotSound;
    // The field weapon it was picked from, laid down again when it is dropped.
    engine::Ref<engine::Node> lyingAs;

    bool Ready() const;
    // Fires from origin along direction unless empty or too soon; what it hit, if it fired.
    std::optional<AimHit> Fire(engine::Vec3 origin, engine::Vec3 direction, const engine::Node* shooter);
    // Shots fired, for the bot and the tests.
    int shotsFired = 0;
};

// A weapon lying in the field: tagged "Usable" by the scene, so the pick button shows while the aim
// rests on it. Picking it puts `weapon` (a weapon under the soldier's hand) among those taken up,
// with `ammo` more shots, and hides this node; dropping that weapon lays this node down again.
class Pickup : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Pickup>& c);
    engine::Ref<engine::Node> weapon;
    int ammo = 0;
};

// The soldier. Its node turns left and right ("Mouse X", a rate of -1 to 1 times lookSpeed degrees
// a second), its head (the main camera) up and down ("Mouse Y"); "Vertical" walks it forward and
// back and "Horizontal" sideways, by move-and-slide with its node's first solid collider. The wheel
// forward ("Mouse ScrollWheel" above 0) selects the next weapon.
class Player : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Player>& c);
    Player() { WantPhysicsStep(); }

    float hitPoints = 100;
    float maxHitPoints = 100;
    float moveSpeed = 4;
    float lookSpeed = 120;
    float maxPitch = 60;
    float aimRange = 100;
    // How far the pick button reaches.
    float pickRange = 4;
    engine::Ref<engine::Node> head;
    // The weapons taken up, in the order the next-weapon action goes through them.
    std::vector<engine::Ref<engine::Node>> weapons;
    int current = -1;  // index into weapons of the one in hand; -1 for none
    bool dead = false;
    float pitch = 0;
    // What the aim ray hit last frame, or none.
    engine::Ref<engine::Node> aimed;

    static inline engine::Ref<Player> Current;

    void SelectNextWeapon();
    void DropWeapon();
    void Fire();
    void Pick();
    void TakeDamage(float amount);
    void Heal(float amount);

    Weapon* InHand() const;
    engine::Vec3 EyePosition() const;
    engine::Vec3 AimDirection() const;

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void PhysicsStep(float dt) override;
    void OnDestroy() override;

   private:
    void ShowInHand();
    float yaw = 0;
    bool wheelForward = false;
};

// An enemy soldier: it stands, or walks its patrol points in turn, until it sees the player (within
// sightRange, inside fieldOfView and with a clear line) or is hit; then it turns toward the player
// at turnSpeed and, once facing within aimTolerance, shoots every fireInterval seconds. At 0 hit
// points it falls: its body tumbles over under gravity as a ragdoll and its colliders go out.
class Enemy : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Enemy>& c);

    float hitPoints = 100;
    float maxHitPoints = 100;
    // The gun it carries; a soldier without one is not counted as a kill.
    engine::Ref<engine::Node> gun;
    float sightRange = 25;
    float fieldOfView = 110;
    float turnSpeed = 90;
    float aimTolerance = 8;
    float fireInterval = 2;
    float damage = 5;
    float walkSpeed = 1.5f;
    float eyeHeight = 1.6f;
    std::vector<engine::Vec3> patrol;
    int nextPoint = 0;
    bool alerted = false;
    double nextShot = 0;
    bool dead = false;
    bool ragdoll = false;
    // The ragdoll's tumble about its feet: the angle it has fallen through (90 lies flat), and how
    // fast it falls, in degrees a second.
    float fallen = 0;
    float fallSpeed = 0;

    void TakeDamage(float amount);
    bool SeesPlayer(const Player& player) const;

   protected:
    void Awake() override;
    void Update() override;

   private:
    void Die();
    void Tumble(float dt);
    void TurnToward(engine::Vec3 point, float dt);
    void Walk(float dt);
    float FacingError(engine::Vec3 point) const;

    float heading = 0;  // the way it faced when it fell
};

}  // namespace FirstPersonKit
