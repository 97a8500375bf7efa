/*
 * Enters four SDK classes in the type registry the caller passes in, each under a string that
 * matches its C++ class name exactly.
 */
#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/AnalyticsService.h"
#include "platform/sdk/LocationAdSdk.h"
#include "platform/sdk/ToastService.h"

void RegisterSdk(engine::TypeRegistry& registry) {
    registry.Register<AnalyticsService>("AnalyticsService");
    registry.Register<AdSdk>("AdSdk");
    registry.Register<LocationAdSdk>("LocationAdSdk");
    registry.Register<ToastService>("ToastService");
}
