#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Enums.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/PathFollowerKit.h"
#include "platform/kits/WeaponKit.h"

// An enemy unit: patrols its path, aims at the player's tank within range and fires every 3
// seconds, loses health to projectiles, explodes, is counted, and a second later leaves a supply
// drop where it stood.
class EnemyBlastEffect : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<EnemyBlastEffect>& c);

    enum class EnemyType { Normal = 0, Medium = 1, Hard = 2, Extreme = 3 };

    engine::Ref<engine::Node> Player;
    EnemyType E_Type = EnemyType::Normal;
    // Health points of a full bar; taken from the class whenever the unit is enabled.
    float MaxHealth = 100;
    engine::Ref<engine::Node> BlastObj;
    engine::ClipRef Blastsound;
    engine::Ref<engine::Node> Fire;
    engine::Ref<engine::Node> CanvasObj;
    // The fill is the unit's health: 1 full, 0 or less empty.
    engine::Ref<engine::Image> HealthBar;
    engine::Ref<WeaponKit::GunLauncher> weapon;
    engine::Ref<engine::Node> GunPart;
    // Seconds of scaled time until the next shot; counts only while the player is in range.
    float ShootTime = 0;
    bool isDead = false;
    float Detection_Dist = 0;
    // The supply drop left after destruction.
    WeaponKit::TemplateName Ammo;

    void Blast();
    void LaunchShot();
    void GiveAmmo();

    // A unit carries a path with points: its destruction stops the path, so one without could never
    // be counted.
    static void CheckPath(const EnemyBlastEffect& unit, engine::ReadContext& ctx);

   protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

   private:
    // The node's path, found when it wakes rather than at every frame.
    PathFollowerKit::PathFollower& Patrol();
    engine::Ref<PathFollowerKit::PathFollower> path;
};

template <>
struct engine::EnumTraits<EnemyBlastEffect::EnemyType> {
    using E = EnemyBlastEffect::EnemyType;
    static constexpr std::array<std::pair<std::string_view, E>, 4> members{
        {{"Normal", E::Normal}, {"Medium", E::Medium}, {"Hard", E::Hard}, {"Extreme", E::Extreme}}};
};
