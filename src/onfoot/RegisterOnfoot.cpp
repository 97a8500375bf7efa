/*
 * Registers the five on-foot component types under their class names, then installs two hooks: the
 * first-person signal handlers, and the test by which ShootingHandler's back key learns that a
 * rewarded offer is open.
 */
#include "ads/RewardedHandler.h"
#include "game/GameTypes.h"
#include "onfoot/FirstPersonSignals.h"
#include "onfoot/OnFootSwitch.h"
#include "onfoot/ShootingHandler.h"
#include "onfoot/SoundController.h"
#include "onfoot/ThirdPersonManager.h"
#include "onfoot/TutorialManager.h"
#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void RegisterOnfoot(engine::TypeRegistry& registry) {
    registry.Register<OnFootSwitch>("OnFootSwitch");
    registry.Register<ShootingHandler>("ShootingHandler");
    registry.Register<ThirdPersonManager>("ThirdPersonManager");
    registry.Register<TutorialManager>("TutorialManager");
    registry.Register<SoundController>("SoundController");
    // The health and fuel offers open the rewarded panel; the back key leaves play alone meanwhile.
    registry.Install("FirstPersonKit::Signals", InstallFirstPersonSignals);
    // The panel is looked up at every call, so a missing handler or panel counts as no offer open.
    registry.Install("ShootingHandler.OfferOpen", [] {
        ShootingHandler::OfferOpen = [] {
            const RewardedHandler* handler = RewardedHandler::_Instance.Get();
            return handler && handler->RewardedPanel && handler->RewardedPanel->ActiveInHierarchy();
        };
    });
}
