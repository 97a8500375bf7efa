/*
 * Runs one enemy unit from patrol to wreck. While it lives, Update compares the distance to the
 * player with Detection_Dist and either aims and fires on a countdown or keeps the patrol going.
 * Trigger contacts go through HitHealthBar, and the one that finishes the unit leads to Blast,
 * which shuts down movement and updates, reports to EnemyCounter and schedules GiveAmmo. GiveAmmo
 * swaps the unit for its supply drop.
 */
#include "missions/EnemyBlastEffect.h"

#include <stdexcept>
#include "missions/HealthBarHit.h"

#include "missions/EnemyCounter.h"
#include "missions/GamePlayController.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/PathFollowerKit.h"

namespace {

constexpr float kShotInterval = 3;
constexpr double kDropDelay = 1;

}  // namespace

void EnemyBlastEffect::Describe(engine::ClassBuilder<EnemyBlastEffect>& c) {
    using E = EnemyBlastEffect;
    c.Field("Player", &E::Player)
        .Configured("E_Type", &E::E_Type)
        .Configured("MaxHealth", &E::MaxHealth)
        .Configured("BlastObj", &E::BlastObj)
        .Configured("Blastsound", &E::Blastsound)
        .Configured("Fire", &E::Fire)
        .Configured("CanvasObj", &E::CanvasObj)
        .Configured("HealthBar", &E::HealthBar)
        .Configured("weapon", &E::weapon)
        .Configured("GunPart", &E::GunPart)
        .Configured("ShootTime", &E::ShootTime)
        .Field("isDead", &E::isDead)
        .Configured("Detection_Dist", &E::Detection_Dist)
        .Configured("Ammo", &E::Ammo)
        .Op("Blast", &E::Blast)
        .Op("LaunchShot", &E::LaunchShot)
        .Op("GiveAmmo", &E::GiveAmmo)
        .Check(&E::CheckPath);
}

void EnemyBlastEffect::CheckPath(const EnemyBlastEffect& unit, engine::ReadContext& ctx) {
    const auto* path = unit.GetNode().GetComponent<PathFollowerKit::PathFollower>();
    if (path && !path->points.empty()) return;
    // Both failures share this message: a non-null path here means that the follower exists but
    // has no points.
    ctx.ErrorMessage(std::string("expected a PathFollowerKit::PathFollower with points on the unit's node, found ") +
                     (path ? "one without points" : "none") +
                     ": a unit patrols a path, and stopping it is part of its destruction");
}

void EnemyBlastEffect::Awake() { path = GetNode().GetComponent<PathFollowerKit::PathFollower>(); }

PathFollowerKit::PathFollower& EnemyBlastEffect::Patrol() {
    if (PathFollowerKit::PathFollower* p = path.Get()) return *p;
    // Gone since, or added after the node woke: look again, and say so when there is none.
    auto& p = GetNode().RequiredComponent<PathFollowerKit::PathFollower>("PathFollowerKit::PathFollower");
    path = &p;
    return p;
}

void EnemyBlastEffect::OnEnable() {
    switch (E_Type) {
        case EnemyType::Normal: MaxHealth = 100; break;
        case EnemyType::Medium: MaxHealth = 200; break;
        case EnemyType::Hard: MaxHealth = 300; break;
        case EnemyType::Extreme: MaxHealth = 350; break;
        default: break;  // an unknown class keeps the configured health
    }
}

void EnemyBlastEffect::Start() {
    // Read in Start and not in Awake, because GamePlayController picks the player's tank in its
    // own Awake.
    Player = GamePlayController::Instance->Player;
    isDead = false;
}

void EnemyBlastEffect::Update() {
    const engine::Vec3 target = Player->WorldPosition();
    const float d = engine::Length(target - GetNode().WorldPosition());
    if (d <= Detection_Dist) {
        GunPart->LookAt(target);
        // The countdown runs only in range and keeps its value outside. After a shot it is 3: with
        // frames of 0.5 s, six frames bring it to 0 and the seventh fires. A unit whose ShootTime
        // is 0 fires on its first frame in range.
        if (ShootTime <= 0) {
            weapon->Fire();
            ShootTime = kShotInterval;
        } else {
            ShootTime -= Clock().DeltaTime();
        }
    } else {
        Patrol().Resume();
    }
}

void EnemyBlastEffect::OnTriggerEnter(engine::Collider& other) {
    // HitHealthBar stands first, so it runs for contacts after death too; isDead then keeps a
    // second true result from counting the unit twice.
    if (HitHealthBar(*HealthBar, MaxHealth, other) && !isDead) Blast();
}

void EnemyBlastEffect::Blast() {
    isDead = true;
    BlastObj->SetActive(true);
    GetNode().RequiredComponent<engine::AudioSource>("AudioSource").PlayOneShot(Blastsound);
    Fire->SetActive(true);
    // Patrol throws when the node has no path, and then nothing below runs, the enemy count
    // included.
    auto& mover = Patrol();
    mover.Stop();
    mover.SetEnabled(false);
    // Ends Update, which would otherwise go on aiming, firing and calling Resume on the stopped
    // path.
    SetEnabled(false);
    CanvasObj->SetActive(false);
    EnemyCounter::Instance->checkEnemyCount();
    GetNode().RequiredComponent<MiniMapKit::MapMarker>("MiniMapKit::MapMarker").DestroyMarker();
    // The node itself stays active for this delay, so the explosion and the fire can be seen
    // before GiveAmmo hides it.
    Invoke(&EnemyBlastEffect::GiveAmmo, kDropDelay);
}

void EnemyBlastEffect::LaunchShot() { weapon->Fire(); }

void EnemyBlastEffect::GiveAmmo() {
    // Throws before anything changes, so a unit without a template stays on the field as a wreck
    // instead of vanishing without a drop.
    if (Ammo.name.empty()) throw std::runtime_error("no Ammo template set on \"" + GetNode().Path() + "\"");
    engine::Node& unit = GetNode();
    GetEngine().Instantiate(Ammo.name, unit.WorldPosition(), unit.WorldRotation());
    unit.SetActive(false);
}
