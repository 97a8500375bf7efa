#include "game/GameTypes.h"

void RegisterGameTypes(engine::TypeRegistry& registry) {
    // Classes are described when first looked up, so this order only fixes the order of listings.
    RegisterSdk(registry);
    RegisterKits(registry);
    RegisterState(registry);
    RegisterAds(registry);
    RegisterFrontend(registry);
    RegisterMissions(registry);
    RegisterOnfoot(registry);
}
