#pragma once

// Guns that fire projectiles from scene templates, the controllers that switch between them, and
// the damage a projectile carries.
//
// A projectile is a moving trigger that flies straight along its forward and lives a set time. It is
// removed by its first contact with a node that is solid (carries an enabled collider without the
// trigger flag) or that IsTarget names, or when its life ends. Other triggers (pick-ups, refill
// points, other projectiles) let it pass. It never touches its shooter: its colliders stay off
// until it has left the shooter's colliders, and contacts with the shooter's nodes are ignored.
// The node it hits gets its contact in the same step, before the projectile goes. It moves in steps
// of speed × frame time, so a solid thinner than one step less the projectile's size can be missed.

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "state/GlobalClass.h"

namespace engine {
class AudioSource;
}

namespace WeaponKit {

// The name of a template of the scene; a scene file naming one that does not exist fails to load.
struct TemplateName {
    std::string name;
    bool operator==(const TemplateName&) const = default;
};

// What a projectile does to what it hits, in the target's health points.
class Damage : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Damage>& c);

    int damage = 10;
    // Heard where it lands, when it takes health off what it hit; none when not set.
    engine::ClipRef hitSound;

    // The hit seen and heard on the node that took it: its HitFlash (if it has one) flashes, and
    // hitSound plays once on its audio source, if it has one.
    void PlayHit(engine::Node& hit) const;
};

class Projectile : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Projectile>& c);
    Projectile() { WantPhysicsStep(); }

    // World units per second of scaled time.
    float speed = 40;
    // Seconds of scaled time before it is removed.
    float lifeTime = 2;
    double age = 0;
    // The node whose gun fired it, with its children; empty for one placed by hand or once it is gone.
    engine::Ref<engine::Node> shooter;
    // It has hit something and goes at the end of the frame.
    bool spent = false;
    // Its particle systems are played where it hits (sparks); their particles stay in the air after
    // the projectile is gone.
    engine::Ref<engine::Node> hitEffect;

    // Sets it off from where it stands. Its colliders stay off while they overlap the shooter's.
    void Launch(engine::Node* shooterNode);
    bool IsShooter(const engine::Node& node) const;
    // Whether the shooter's colliders still hold its own off.
    bool LeavingShooter() const { return !held.empty(); }

    // Nodes that stop a projectile without being solid (a target with only a trigger); the game
    // names them, so the kit needs no game header. Empty: only solids stop it.
    static inline std::function<bool(const engine::Node&)> IsTarget;

   protected:
    void Awake() override;
    void Update() override;
    void PhysicsStep(float dt) override;
    void OnTriggerEnter(engine::Collider& other) override;

   private:
    bool Ended() const;
    bool OverlapsShooter() const;
    void Release();
    // Whether it would react to a contact with node: what it may hit.
    bool Stops(const engine::Node& node) const;
    // Distance along its path to the first collider it may hit, within length.
    std::optional<float> FirstOnPath(float length) const;

    std::vector<engine::Ref<engine::Collider>> held;
    engine::Vec3 direction{};
    bool flying = false;
};

class GunLauncher : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<GunLauncher>& c);

    // Shots left. The game's rule keeps a player gun's count equal to the stored count of its kind.
    int ammoCount = 0;
    // Never spends or runs out; a player gun still lowers the stored count while it is above 0.
    bool unlimitedAmmo = false;
    // Seconds of scaled time between two shots.
    float fireRate = 0.5f;
    TemplateName projectile;
    // Where shots leave, facing its forward; the launcher's own node when empty.
    engine::Ref<engine::Node> muzzle;
    // What its shots never hit; when empty, the highest node above the launcher (or the launcher's
    // own) that carries a collider, which is the unit or tank that holds the gun.
    engine::Ref<engine::Node> shooter;
    // The game's additions: the ammunition kind, whose saved count a player gun spends, and the owner.
    GlobalClass::Names WeaponName = GlobalClass::Names::bullets;
    GlobalClass::CharacterType Ch_Type = GlobalClass::CharacterType::Player;
    // Played once on each shot, on the nearest audio source at or above the launcher (the tank's or
    // the unit's); none when not set.
    engine::ClipRef shotSound;
    // Whether the last request fired; how many shots this launcher has fired.
    bool lastShotFired = false;
    int shots = 0;

    // One shot if the ammunition, the fire rate and the clock allow it: true when it went off.
    // Refused while the game is paused, while the launcher is disabled or its node inactive.
    bool Fire();
    // Out of shots: the moment to warn the player. An unlimited gun is never empty.
    bool IsEmpty() const { return !unlimitedAmmo && ammoCount < 1; }
    // Seconds of scaled time until the fire rate allows the next shot; 0 when it does now.
    float Cooldown() const;
    // How far a shot flies before its life ends (its template's speed × life time); 0 without one.
    float Range() const;
    // The node a shot leaves from, and the node it ignores.
    engine::Node& MuzzleNode() const;
    engine::Node& ShooterNode() const;

   protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

   private:
    static void CheckSound(const GunLauncher& gun, engine::ReadContext& ctx);
    engine::AudioSource* SoundSource() const;
    void MirrorStore();
    double lastShotTime = -std::numeric_limits<double>::infinity();
};

// A gun system's launchers, one of them current: its node is shown, the others do not fire, and with
// hideUnused their nodes are hidden.
class WeaponController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<WeaponController>& c);

    std::vector<engine::Ref<GunLauncher>> launchers;
    int currentIndex = 0;
    bool hideUnused = true;

    // Makes launcher `index` current; an index outside the list becomes 0.
    void Select(int index);
    // Fires the current launcher once: true when the shot went off.
    bool Launch();
    // The current launcher; throws when the list is empty or its entry was destroyed.
    GunLauncher& Current() const;

   protected:
    void Start() override;
};

}  // namespace WeaponKit

template <>
struct engine::ValueTraits<WeaponKit::TemplateName> {
    static const ValueType& Type();
    static bool Read(const json& j, WeaponKit::TemplateName& out, ReadContext& ctx);
    static json Write(const WeaponKit::TemplateName& v);
};
