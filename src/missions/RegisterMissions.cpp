#include "game/GameTypes.h"
#include "missions/Base.h"
#include "missions/BulletsHandler.h"
#include "missions/EnemyBlastEffect.h"
#include "missions/EnemyCounter.h"
#include "missions/FuelHandler.h"
#include "missions/GamePlayController.h"
#include "missions/GunHanddle.h"
#include "missions/PickableItems.h"
#include "missions/PlayerController.h"
#include "missions/Refiller.h"
#include "missions/TankDroppedItem.h"
#include "missions/vPickupItem.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/WeaponKit.h"

void RegisterMissions(engine::TypeRegistry& registry) {
    registry.Register<GamePlayController>("GamePlayController");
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
    registry.Register<Vexa::PlayerController>("Vexa::PlayerController");
    // Outside "Mission" the map centres on the mission controller's tank.
    MiniMapKit::MapController::DefaultPlayer = [] { return GamePlayController::Instance->Player; };
    // Units, bases and the player's tank stop the shot that hits them even where they carry only a
    // trigger, so one shot is never counted against two of them.
    WeaponKit::Projectile::IsTarget = [](const engine::Node& node) {
        return node.GetComponent<EnemyBlastEffect>() || node.GetComponent<Base>() ||
               node.GetComponent<Vexa::PlayerController>();
    };
}
