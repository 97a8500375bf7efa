/*
 * Adds the front-end components to an engine type registry, each under an explicit name. A
 * component new to this list needs both its header above and a Register line below.
 */
#include "frontend/BG_Sound.h"
#include "frontend/BaseMissionSelection.h"
#include "frontend/FlagHandler.h"
#include "frontend/HrefManager.h"
#include "frontend/LevelSelection.h"
#include "frontend/Loading.h"
#include "frontend/ModeSelection.h"
#include "frontend/OnFootMode.h"
#include "frontend/ScreenHandler.h"
#include "frontend/TankSelection.h"
#include "frontend/UserConsentManager.h"
#include "frontend/mainmenu.h"
#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"

// The string is separate from the C++ class name, so renaming a class should leave its string
// alone, or lookups by the old name would no longer find the type.
void RegisterFrontend(engine::TypeRegistry& registry) {
    registry.Register<UserConsentManager>("UserConsentManager");
    registry.Register<Loading>("Loading");
    registry.Register<mainmenu>("mainmenu");
    registry.Register<OnFootMode>("OnFootMode");
    registry.Register<BG_Sound>("BG_Sound");
    registry.Register<ScreenHandler>("ScreenHandler");
    registry.Register<HrefManager>("HrefManager");
    registry.Register<ModeSelection>("ModeSelection");
    registry.Register<LevelSelection>("LevelSelection");
    registry.Register<BaseMissionSelection>("BaseMissionSelection");
    registry.Register<TankSelection>("TankSelection");
    registry.Register<FlagHandler>("FlagHandler");
}
