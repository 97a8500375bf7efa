#include "game/GameTypes.h"

#include "platform/engine/Reflection.h"

void RegisterGameTypes(engine::TypeRegistry& registry) { (void)registry; }
