/*
 * Enters the component types of seven kits in the type registry it is given, each under a text
 * name. It keeps no state of its own, and the kits do not register themselves here through any
 * other step.
 */
#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/FirstPersonKit.h"
#include "platform/kits/InputKit.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/PathFollowerKit.h"
#include "platform/kits/TankKit.h"
#include "platform/kits/ThirdPersonKit.h"
#include "platform/kits/WeaponKit.h"

// The name is a separate string that the compiler does not check against the type, so renaming a
// class leaves its registered name as it was. A component added to a kit needs its own line to be
// registered by this function.
void RegisterKits(engine::TypeRegistry& registry) {
    registry.Register<TankKit::MainCamera>("TankKit::MainCamera");
    registry.Register<TankKit::TankController>("TankKit::TankController");
    registry.Register<MiniMapKit::MapController>("MiniMapKit::MapController");
    registry.Register<MiniMapKit::MapMarker>("MiniMapKit::MapMarker");
    registry.Register<WeaponKit::Damage>("WeaponKit::Damage");
    registry.Register<WeaponKit::Projectile>("WeaponKit::Projectile");
    registry.Register<WeaponKit::GunLauncher>("WeaponKit::GunLauncher");
    registry.Register<WeaponKit::WeaponController>("WeaponKit::WeaponController");
    registry.Register<PathFollowerKit::PathFollower>("PathFollowerKit::PathFollower");
    registry.Register<InputKit::VirtualStick>("InputKit::VirtualStick");
    registry.Register<InputKit::TouchLook>("InputKit::TouchLook");
    // The namespace is part of the name, which keeps this type apart from the WeaponKit ones
    // above.
    registry.Register<FirstPersonKit::Weapon>("FirstPersonKit::Weapon");
    registry.Register<FirstPersonKit::Pickup>("FirstPersonKit::Pickup");
    registry.Register<FirstPersonKit::Player>("FirstPersonKit::Player");
    registry.Register<FirstPersonKit::Enemy>("FirstPersonKit::Enemy");
    registry.Register<ThirdPersonKit::Character>("ThirdPersonKit::Character");
    registry.Register<ThirdPersonKit::FollowCamera>("ThirdPersonKit::FollowCamera");
}
