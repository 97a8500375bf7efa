#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/TankKit.h"

void RegisterKits(engine::TypeRegistry& registry) {
    registry.Register<TankKit::MainCamera>("TankKit::MainCamera");
    registry.Register<TankKit::TankController>("TankKit::TankController");
    registry.Register<MiniMapKit::MapController>("MiniMapKit::MapController");
}
