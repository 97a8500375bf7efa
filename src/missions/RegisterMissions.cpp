/*
 * Makes the mission components known to the type registry under their names and fills two hooks of
 * the map and weapon kits with mission rules. The kits thereby get the player's tank and the list
 * of shot targets from here, through plain function values.
 */
#include "game/GameTypes.h"
#include "missions/AutoDestroyParticleSystem.h"
#include "missions/AutoOff.h"
#include "missions/Base.h"
#include "missions/BaseMissionHandler.h"
#include "missions/BulletsHandler.h"
#include "missions/CameraController.h"
#include "missions/CameraOrbit.h"
#include "missions/CompletionPoint.h"
#include "missions/CutScene.h"
#include "missions/EdgeClimbTriggerActivate.h"
#include "missions/EndCutScene.h"
#include "missions/EnemyBlastEffect.h"
#include "missions/EnemyCounter.h"
#include "missions/FuelHandler.h"
#include "missions/GamePlayController.h"
#include "missions/GamePlayUIController.h"
#include "missions/GunHanddle.h"
#include "missions/LookAt.h"
#include "missions/MovetoTarget.h"
#include "missions/ObjectPlacements.h"
#include "missions/ObjectSpawner.h"
#include "missions/PickableItems.h"
#include "missions/PlayerController.h"
#include "missions/Refiller.h"
#include "missions/ScaleMeshText.h"
#include "missions/SimpleControl.h"
#include "missions/TankDroppedItem.h"
#include "missions/TimeController.h"
#include "missions/Waypoint.h"
#include "missions/vPickupItem.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/WeaponKit.h"

// The string is the name the registry gets and is independent of the C++ name: renaming a class
// leaves it as it was, while editing the string changes the name the type is registered under. A
// new component needs its own line here as well as its Describe.
void RegisterMissions(engine::TypeRegistry& registry) {
    registry.Register<GamePlayController>("GamePlayController");
    registry.Register<GamePlayUIController>("GamePlayUIController");
    registry.Register<TimeController>("TimeController");
    registry.Register<CutScene>("CutScene");
    registry.Register<EndCutScene>("EndCutScene");
    registry.Register<CompletionPoint>("CompletionPoint");
    registry.Register<ObjectPlacements>("ObjectPlacements");
    registry.Register<MovetoTarget>("MovetoTarget");
    registry.Register<LookAt>("LookAt");
    registry.Register<ScaleMeshText>("ScaleMeshText");
    registry.Register<AutoOff>("AutoOff");
    registry.Register<AutoDestroyParticleSystem>("AutoDestroyParticleSystem");
    registry.Register<EdgeClimbTriggerActivate>("EdgeClimbTriggerActivate");
    registry.Register<Waypoint>("Waypoint");
    // Registered although it has no behaviour, so that a scene carrying it still finds its type.
    registry.Register<ObjectSpawner>("ObjectSpawner");
    registry.Register<BaseMissionHandler>("BaseMissionHandler");
    registry.Register<EnemyCounter>("EnemyCounter");
    registry.Register<EnemyBlastEffect>("EnemyBlastEffect");
    registry.Register<Base>("Base");
    registry.Register<TankDroppedItem>("TankDroppedItem");
    registry.Register<vPickupItem>("vPickupItem");
    registry.Register<BulletsHandler>("BulletsHandler");
    registry.Register<GunHanddle>("GunHanddle");
    registry.Register<FuelHandler>("FuelHandler");
    registry.Register<Refiller>("Refiller");
    registry.Register<PickableItems>("PickableItems");
    // The one name here with a namespace; the qualifier is part of the registered string.
    registry.Register<Vexa::PlayerController>("Vexa::PlayerController");
    registry.Register<SimpleControl>("SimpleControl");
    registry.Register<CameraOrbit>("CameraOrbit");
    registry.Register<CameraController>("CameraController");
    // Outside "Mission" the map centres on the mission controller's tank.
    registry.Install("MiniMapKit::MapController.DefaultPlayer", [] {
        // Instance is read at each call, not at installation, so the map gets the tank of
        // whichever mission controller is current then. A mission controller must therefore exist
        // by the time the map asks for its default player.
        MiniMapKit::MapController::DefaultPlayer = [] { return GamePlayController::Instance->Player; };
    });
    // Units, bases and the player's tank stop the shot that hits them even where they carry only a
    // trigger, so one shot is never counted against two of them.
    registry.Install("WeaponKit::Projectile.IsTarget", [] {
        // One matching component on the node is enough: for a node with only a Base the first
        // lookup gives null, the second matches and the third is not made. A new kind of unit that
        // takes damage through a trigger has to be added to this test, or shots will not treat it
        // as a target.
        WeaponKit::Projectile::IsTarget = [](const engine::Node& node) {
            return node.GetComponent<EnemyBlastEffect>() || node.GetComponent<Base>() ||
                   node.GetComponent<Vexa::PlayerController>();
        };
    });
}
