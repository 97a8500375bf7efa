/*
 * Connects the first-person kit's signals to the shooting mission. Each handler looks up
 * ShootingHandler::Instance when its signal fires and does nothing if there is none, so the
 * handlers can be installed before any scene exists. The aim and next-weapon handlers, and
 * healing, also depend on the active scene's name.
 */
#include "onfoot/FirstPersonSignals.h"

#include <string>

#include "onfoot/ShootingHandler.h"
#include "platform/engine/SceneLoader.h"
#include "platform/kits/FirstPersonKit.h"
#include "state/GlobalClass.h"

namespace {

bool InScene(const engine::Component& c, const char* name) { return c.Scenes().ActiveSceneName() == name; }

}  // namespace

void InstallFirstPersonSignals() {
    using FirstPersonKit::Signals;
    // Damage updates the bar in whichever scene has a handler; healing in "Tutorial" leaves it as
    // it was.
    Signals::HealthChanged = [](const FirstPersonKit::Player& player, bool healed) {
        if (healed && InScene(player, "Tutorial")) return;
        ShootingHandler* handler = ShootingHandler::Instance.Get();
        if (!handler) return;
        handler->HealthBar->fillAmount = player.hitPoints / player.maxHitPoints;
    };
    Signals::Died = [](const FirstPersonKit::Player&) {
        if (ShootingHandler* handler = ShootingHandler::Instance.Get()) handler->Failed();
    };
    Signals::Aimed = [](const FirstPersonKit::Player& player, const engine::Node& hit) {
        if (InScene(player, "Tutorial")) return;
        ShootingHandler* handler = ShootingHandler::Instance.Get();
        if (!handler) return;
        handler->PickBtn->SetActive(hit.Tag() == "Usable");
    };
    // A repeated switch opens the level again, but SetTotalEnemies keeps its first count because
    // isset is already true.
    Signals::NextWeapon = [](const FirstPersonKit::Player& player) {
        if (!InScene(player, "Mission")) return;
        ShootingHandler* handler = ShootingHandler::Instance.Get();
        if (!handler) return;
        handler->MissionPanel->SetActive(false);
        handler->OnLevelAndcontrols();
    };
    // An enemy without a gun is not counted. With TotalEnemies at 5, the fifth counted kill
    // reaches the total and calls Win.
    Signals::Ragdolled = [](const FirstPersonKit::Enemy& enemy) {
        if (!enemy.gun) return;
        ShootingHandler* handler = ShootingHandler::Instance.Get();
        if (!handler) return;
        GlobalClass::EnemiesKilled += 1;
        handler->EnemiesTxt->text =
            "Enemies_" + std::to_string(GlobalClass::EnemiesKilled) + "/" + std::to_string(GlobalClass::TotalEnemies);
        if (GlobalClass::EnemiesKilled >= GlobalClass::TotalEnemies) handler->Win();
    };
}
