/*
 * Passes the fire button and the gun choices on to the weapon controller of the chosen tank, and
 * copies that controller's ammunition count to a label every frame. Start reads the tank index
 * from the saved keys, and the other handlers then find their controller through that index.
 */
#include "missions/GunHanddle.h"

#include <string>

#include "platform/engine/Audio.h"
#include "platform/engine/Lists.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

void GunHanddle::Describe(engine::ClassBuilder<GunHanddle>& c) {
    using G = GunHanddle;
    c.Configured("weapon", &G::weapon)
        .Configured("weaponvalue", &G::weaponvalue)
        .Field("selectedtank", &G::selectedtank)
        .Configured("BulletValule", &G::BulletValule)
        .Configured("AmmoEndSound", &G::AmmoEndSound)
        .Configured("WarningMsg", &G::WarningMsg)
        .Op("Fire", &G::Fire)
        .Op("SelectGun", &G::SelectGun)
        .Op("SwitchWeapon", &G::SwitchWeapon);
}

// Looked up at every call instead of being kept, so a change of selectedtank counts from the next
// call on.
WeaponKit::WeaponController& GunHanddle::Controller() const { return *engine::At(weapon, selectedtank, "weapon"); }

void GunHanddle::Start() { selectedtank = Keys::ReadIndex(*this, Keys::SelectedTank, weapon.size(), "weapon"); }

void GunHanddle::Update() { BulletValule->text = std::to_string(Controller().Current().ammoCount); }

void GunHanddle::Fire() {
    // The launch comes before the empty test, so the shot that spends the last round already
    // warns.
    WeaponKit::WeaponController& controller = Controller();
    // The launcher spends the saved ammunition itself.
    controller.Launch();
    // An unlimited launcher is never empty, so it never warns.
    if (!controller.Current().IsEmpty()) return;
    Log("Ammo End");
    auto* source = GetNode().GetComponent<engine::AudioSource>();
    // This throws after the launch but before the warning is shown.
    if (!source) throw engine::NullReferenceError("\"" + GetNode().Path() + "\" has no AudioSource");
    source->PlayOneShot(AmmoEndSound);
    WarningMsg->SetActive(true);
}

void GunHanddle::SelectGun() { Controller().Select(weaponvalue); }

// Takes the launcher from the caller, where SelectGun takes the configured weaponvalue.
void GunHanddle::SwitchWeapon(int value) { Controller().Select(value); }
