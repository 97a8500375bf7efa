#include "game/GameTypes.h"
#include "onfoot/ShootingHandler.h"
#include "platform/engine/Reflection.h"

void RegisterOnfoot(engine::TypeRegistry& registry) { registry.Register<ShootingHandler>("ShootingHandler"); }
