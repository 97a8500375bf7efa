#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/sdk/AnalyticsService.h"

void RegisterSdk(engine::TypeRegistry& registry) { registry.Register<AnalyticsService>("AnalyticsService"); }
