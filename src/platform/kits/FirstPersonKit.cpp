/*
 * Gives the player its looking, walking, health and weapons, and holds the ray cast that aiming
 * and shooting share. Player::Update turns the view and then records in aimed what lies ahead,
 * which Pick later acts on; PhysicsStep walks along the yaw that Update left. Fire passes the eye
 * and aim direction to the weapon in hand, which spends ammo and damages an Enemy it strikes. The
 * weapons list and the current index decide what is held, and ShowInHand must follow a change to
 * either. Signals are optional callbacks, tested before each call.
 */
#include "platform/kits/FirstPersonKit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Shapes.h"

namespace FirstPersonKit {

namespace {

// True for root itself as well as its descendants. A null root matches nothing, since the loop
// ends before node can be null.
bool Under(const engine::Node* node, const engine::Node* root) {
    for (; node; node = node->Parent())
        if (node == root) return true;
    return false;
}

// The ray is a thin sphere, so a shot that grazes an edge counts as a graze does for a line cast.
constexpr float kRayRadius = 0.02f;

// The maximum is checked first because clamp needs an upper bound that is not below 0; hit points
// of 150 with a maximum of 100 become 100.
void CheckHitPoints(const engine::Node& node, float& hitPoints, float& maxHitPoints) {
    if (!(maxHitPoints > 0 && std::isfinite(maxHitPoints)))
        throw std::invalid_argument(node.Path() + ": maxHitPoints " + std::to_string(maxHitPoints) +
                                    " must be above 0");
    hitPoints = std::clamp(hitPoints, 0.0f, maxHitPoints);
}

}  // namespace

std::optional<AimHit> CastRay(const engine::Engine& engine, engine::Vec3 origin, engine::Vec3 direction,
                              float maxDistance, const engine::Node* ignore, bool includeTriggers) {
    // Normalized so that maxDistance holds whatever length the caller's direction has; a zero
    // direction has no heading and counts as no hit.
    engine::Vec3 dir = engine::Normalized(direction);
    if (dir == engine::Vec3{} || !(maxDistance > 0)) return std::nullopt;
    // Dropping the ignored node's whole subtree lets a ray start inside the shooter's own body
    // without striking it.
    auto accept = [ignore](const engine::Collider& c) { return !Under(&c.GetNode(), ignore); };
    std::optional<engine::RaycastHit> hit =
        engine.physics.ShapeCast(engine::Sphere{origin, kRayRadius}, dir, maxDistance, includeTriggers, accept);
    if (!hit || !hit->collider) return std::nullopt;
    return AimHit{hit->collider, hit->distance};
}

void Weapon::Describe(engine::ClassBuilder<Weapon>& c) {
    c.Configured("ammo", &Weapon::ammo)
        .Configured("fireRate", &Weapon::fireRate)
        .Configured("damage", &Weapon::damage)
        .Configured("range", &Weapon::range)
        .Configured("shotSound", &Weapon::shotSound)
        .Field("nextShot", &Weapon::nextShot)
        .Field("lyingAs", &Weapon::lyingAs)
        .Field("shotsFired", &Weapon::shotsFired)
        .Op("Ready", &Weapon::Ready);
}

// The epsilon lets a frame that falls a rounding error short of nextShot still fire.
bool Weapon::Ready() const { return ammo > 0 && Clock().Time() + engine::kTimeEpsilon >= nextShot; }

std::optional<AimHit> Weapon::Fire(engine::Vec3 origin, engine::Vec3 direction, const engine::Node* shooter) {
    // No value means that no shot was fired, while an AimHit without a collider, returned further
    // down, means a shot that struck nothing. Callers must check the collider before using it.
    if (!Ready()) return std::nullopt;
    --ammo;
    ++shotsFired;
    // fireRate is in shots a second: 4 gives a wait of 0.25, while 0 or less gives none. Ammo and
    // the wait are spent before the ray is cast, so a miss costs as much as a hit.
    nextShot = Clock().Time() + (fireRate > 0 ? 1.0 / fireRate : 0.0);
    if (shotSound)
        if (auto* source = GetNode().GetComponent<engine::AudioSource>()) source->PlayOneShot(shotSound);
    std::optional<AimHit> hit = CastRay(GetEngine(), origin, direction, range, shooter, false);
    if (!hit) return AimHit{};
    // A collider may sit on a limb below the Enemy, so the parents are searched, and the search
    // stops at the nearest one so that one shot hurts one enemy.
    for (engine::Node* n = &hit->collider->GetNode(); n; n = n->Parent())
        if (Enemy* enemy = n->GetComponent<Enemy>()) {
            enemy->TakeDamage(damage);
            break;
        }
    return hit;
}

void Pickup::Describe(engine::ClassBuilder<Pickup>& c) {
    c.Configured("weapon", &Pickup::weapon).Configured("ammo", &Pickup::ammo);
}

void Player::Describe(engine::ClassBuilder<Player>& c) {
    using P = Player;
    c.Configured("hitPoints", &P::hitPoints)
        .Configured("maxHitPoints", &P::maxHitPoints)
        .Configured("moveSpeed", &P::moveSpeed)
        .Configured("lookSpeed", &P::lookSpeed)
        .Configured("maxPitch", &P::maxPitch)
        .Configured("aimRange", &P::aimRange)
        .Configured("pickRange", &P::pickRange)
        .Configured("head", &P::head)
        .Configured("weapons", &P::weapons)
        .Configured("current", &P::current)
        .Field("dead", &P::dead)
        .Field("pitch", &P::pitch)
        .Field("aimed", &P::aimed)
        .Static("Current", &Current)
        .Op("SelectNextWeapon", &P::SelectNextWeapon)
        .Op("DropWeapon", &P::DropWeapon)
        .Op("Fire", &P::Fire)
        .Op("Pick", &P::Pick)
        .Op("TakeDamage", &P::TakeDamage)
        .Op("Heal", &P::Heal);
}

void Player::Awake() {
    CheckHitPoints(GetNode(), hitPoints, maxHitPoints);
    Current = this;
    // Update overwrites the rotation from yaw, so without this the player would snap to yaw 0 on
    // its first frame.
    yaw = GetNode().LocalRotation().ToEuler().y;
    // An index past the end becomes -1, which stands for empty hands.
    if (current >= int(weapons.size())) current = -1;
}

void Player::OnDestroy() {
    // Another player may have taken Current since, and its entry must stay.
    if (Current.Get() == this) Current = nullptr;
}

void Player::Start() {
    ShowInHand();
    // Gives listeners the starting health; the flag is true only when Heal raises the signal.
    if (Signals::HealthChanged) Signals::HealthChanged(*this, false);
}

engine::Vec3 Player::EyePosition() const {
    return head ? head->WorldPosition() : GetNode().WorldPosition() + engine::Vec3{0, 1.6f, 0};
}

engine::Vec3 Player::AimDirection() const { return head ? head->Forward() : GetNode().Forward(); }

Weapon* Player::InHand() const {
    // A bad index or an empty slot yields null, as does a node without a Weapon, so callers need
    // just one check.
    if (current < 0 || current >= int(weapons.size()) || !weapons[size_t(current)]) return nullptr;
    return weapons[size_t(current)]->GetComponent<Weapon>();
}

void Player::Update() {
    if (dead) return;
    const engine::Input& input = GetInput();
    float dt = Clock().DeltaTime();
    yaw += input.GetAxis("Mouse X") * lookSpeed * dt;
    // The limit keeps the view from tipping over backwards. Yaw turns the body and pitch only the
    // head, negated because a negative x angle looks up.
    pitch = std::clamp(pitch + input.GetAxis("Mouse Y") * lookSpeed * dt, -maxPitch, maxPitch);
    GetNode().SetLocalRotation(engine::Quat::FromEuler({0, yaw, 0}));
    if (head) head->SetLocalRotation(engine::Quat::FromEuler({-pitch, 0, 0}));
    // A wheel turned forward is one action, however many frames the axis stays up.
    bool forward = input.GetAxis("Mouse ScrollWheel") > 0;
    if (forward && !wheelForward) SelectNextWeapon();
    wheelForward = forward;
    // Cast after the turn so that aimed matches the new view. Triggers count here, unlike for
    // shots, so a pickup whose collider is a trigger can be aimed at.
    std::optional<AimHit> hit = CastRay(GetEngine(), EyePosition(), AimDirection(), aimRange, &GetNode(), true);
    aimed = hit ? &hit->collider->GetNode() : nullptr;
    if (hit && Signals::Aimed) Signals::Aimed(*this, hit->collider->GetNode());
}

void Player::PhysicsStep(float dt) {
    if (dead) return;
    const engine::Input& input = GetInput();
    engine::Quat facing = engine::Quat::FromEuler({0, yaw, 0});
    engine::Vec3 motion = (facing.Rotate({0, 0, 1}) * std::clamp(input.GetAxis("Vertical"), -1.0f, 1.0f) +
                           facing.Rotate({1, 0, 0}) * std::clamp(input.GetAxis("Horizontal"), -1.0f, 1.0f)) *
                          (moveSpeed * dt);
    motion.y = 0;
    if (motion == engine::Vec3{}) return;
    // The first enabled solid collider on the player's own node carries the move, so walls stop
    // it; without one the node is simply shifted, with no collision test.
    for (const auto& c : GetNode().Components())
        if (auto* body = dynamic_cast<engine::Collider*>(c.get()); body && !body->isTrigger && body->IsEnabled()) {
            GetEngine().physics.MoveAndSlide(*body, motion);
            return;
        }
    GetNode().SetWorldPosition(GetNode().WorldPosition() + motion);
}

void Player::ShowInHand() {
    // With current at -1 no index matches, so all the weapons are hidden.
    for (size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i]) weapons[i]->SetActive(int(i) == current);
}

void Player::SelectNextWeapon() {
    if (dead) return;
    // Raised even when the list is empty, and before current changes.
    if (Signals::NextWeapon) Signals::NextWeapon(*this);
    if (weapons.empty()) return;
    // Empty hands at -1 go to 0, and the last weapon wraps to the first.
    current = (current + 1) % int(weapons.size());
    ShowInHand();
}

void Player::DropWeapon() {
    // A non-null InHand vouches for the index, the node and its Weapon, which are used below
    // without further checks.
    if (dead || !InHand()) return;
    if (Signals::NextWeapon) Signals::NextWeapon(*this);
    engine::Node& dropped = *weapons[size_t(current)];
    Weapon& weapon = *dropped.GetComponent<Weapon>();
    weapons.erase(weapons.begin() + current);
    // Hidden by hand, since ShowInHand no longer reaches a weapon that has left the list.
    dropped.SetActive(false);
    if (engine::Node* field = weapon.lyingAs.Get()) {
        // The pickup it came from reappears 1.2 ahead of the player at its former height.
        engine::Vec3 at = GetNode().WorldPosition() + engine::Quat::FromEuler({0, yaw, 0}).Rotate({0, 0, 1.2f});
        field->SetWorldPosition({at.x, field->WorldPosition().y, at.z});
        field->SetActive(true);
    }
    // After the erase the same index names the following weapon: dropping index 2 of 3 gives 2 % 2
    // = 0, and dropping index 1 keeps 1.
    current = weapons.empty() ? -1 : current % int(weapons.size());
    ShowInHand();
}

void Player::Fire() {
    if (dead) return;
    if (Weapon* weapon = InHand()) weapon->Fire(EyePosition(), AimDirection(), &GetNode());
}

void Player::Pick() {
    // aimed dates from the last Update and is the node of the struck collider itself, so the tag
    // and the Pickup must be on that node.
    if (dead || !aimed || aimed->Tag() != "Usable") return;
    auto* pickup = aimed->GetComponent<Pickup>();
    if (!pickup || !pickup->weapon) return;
    if (engine::Distance(aimed->WorldPosition(), GetNode().WorldPosition()) > pickRange) return;
    engine::Node& node = *pickup->weapon;
    Weapon& weapon = node.RequiredComponent<Weapon>("FirstPersonKit::Weapon");
    weapon.ammo += pickup->ammo;
    // Emptied so that dropping the weapon and picking it up again does not grant the ammo twice.
    pickup->ammo = 0;
    weapon.lyingAs = aimed.Get();
    // A weapon already carried gains the ammo but no second slot. current stays as it was, so a
    // new weapon is not drawn by itself.
    if (std::find(weapons.begin(), weapons.end(), &node) == weapons.end()) weapons.push_back(&node);
    aimed->SetActive(false);
    aimed = nullptr;
    ShowInHand();
}

void Player::TakeDamage(float amount) {
    if (dead || !(amount > 0)) return;
    hitPoints = std::max(0.0f, hitPoints - amount);
    if (Signals::HealthChanged) Signals::HealthChanged(*this, false);
    if (hitPoints > 0) return;
    // Set before Died is raised, so listeners already find the player dead, and later damage or
    // healing is ignored.
    dead = true;
    if (Signals::Died) Signals::Died(*this);
}

void Player::Heal(float amount) {
    if (dead || !(amount > 0)) return;
    hitPoints = std::min(maxHitPoints, hitPoints + amount);
    if (Signals::HealthChanged) Signals::HealthChanged(*this, true);
}

}  // namespace FirstPersonKit
