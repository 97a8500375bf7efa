/*
 * Enters the state components in the type registry under the names given as strings.
 */
#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "state/Analytic_Handler.h"
#include "state/GlobalClass.h"

void RegisterState(engine::TypeRegistry& registry) {
    registry.Register<GlobalClass>("GlobalClass");
    registry.Register<Analytic_Handler>("Analytic_Handler");
}
