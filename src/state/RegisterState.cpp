#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "state/GlobalClass.h"

void RegisterState(engine::TypeRegistry& registry) { registry.Register<GlobalClass>("GlobalClass"); }
