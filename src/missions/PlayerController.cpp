/*
 * Turns bullet hits on the player's tank into a lower health bar, then into a video offer or the
 * end of the mission. The bar's fill is the only store of health, and healthchance decides what a
 * hit on an empty bar does. The offer stops the clock, and HealthReward, registered in Awake,
 * refills the bar and starts it again.
 */
#include "missions/PlayerController.h"

#include "ads/RewardedHandler.h"
#include "missions/GamePlayController.h"
#include "platform/engine/Audio.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/WeaponKit.h"

namespace Vexa {

namespace {
// A share of the full bar: with MaxHealth 100 it is worth 40 points of damage.
constexpr float kRescuedHealth = 0.4f;
constexpr int kHealthReward = 6;
const char* const kOfferText = "You Are Low On Health. Watch Video Ad To Gain Some Health....";
const char* const kLossText = "Enemies have destroyed your tank. You Lose, Better Luck Next Time...";
}  // namespace

void PlayerController::Describe(engine::ClassBuilder<PlayerController>& c) {
    using P = PlayerController;
    c.Configured("HealthBar", &P::HealthBar)
        .Field("isDead", &P::isDead)
        .Configured("MaxHealth", &P::MaxHealth)
        .Configured("BlastObj", &P::BlastObj)
        .Configured("Blastsound", &P::Blastsound)
        .Configured("Fire", &P::Fire)
        .Field("healthchance", &P::healthchance)
        .Static("Instance", &Instance)
        .Op("HealthReward", &P::HealthReward)
        .Op("Blast", &P::Blast);
}

void PlayerController::Awake() {
    Instance = this;
    RewardedHandler::Receive(RewardKind::Health, *this, &PlayerController::HealthReward);
    // The offer below stops time, so a mission that begins after one needs the scale put back.
    Clock().SetTimeScale(1);
}

// Pairs with the Receive in Awake, so no reward is delivered to a destroyed tank.
void PlayerController::OnDestroy() { RewardedHandler::Leave(*this); }

void PlayerController::Start() {
    isDead = false;
    healthchance = false;
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    // A wreck takes no more hits: a second blast would fail the mission twice.
    if (isDead) return;
    const engine::Node& node = other.GetNode();
    if (node.Tag() != "Bullet") return;
    const auto* damage = node.GetComponent<WeaponKit::Damage>();
    if (!damage) return;
    engine::Image& bar = *HealthBar;
    // With MaxHealth 100 and shells of 30, the fill goes 1, 0.7, 0.4, 0.1 and the fourth hit
    // empties it; the fifth reaches the branches below.
    if (bar.fillAmount > 0) {
        // Even the hit that empties the bar leaves the tank alive; the next one decides.
        bar.fillAmount -= float(damage->damage) / MaxHealth;
        damage->PlayHit(GetNode());
    } else if (!healthchance) {
        RewardedHandler::Rwd_Value = kHealthReward;
        RewardedHandler::_Instance->CheckRewarded(kOfferText);
        // healthchance stays false until the reward is granted, so the offer alone does not use up
        // the rescue.
        Clock().SetTimeScale(0);
    } else {
        Blast();
    }
}

void PlayerController::HealthReward() {
    // Set, not added: whatever the last hit took below zero is dropped.
    HealthBar->fillAmount = kRescuedHealth;
    healthchance = true;
    Clock().SetTimeScale(1);
}

void PlayerController::Blast() {
    // Set first, so OnTriggerEnter ignores hits from here on, even if a later step throws.
    isDead = true;
    BlastObj->SetActive(true);
    auto* source = GetNode().GetComponent<engine::AudioSource>();
    if (!source) throw engine::NullReferenceError("\"" + GetNode().Path() + "\" has no AudioSource");
    source->PlayOneShot(Blastsound);
    Fire->SetActive(true);
    GamePlayController::Instance->Failed(kLossText);
}

}  // namespace Vexa
