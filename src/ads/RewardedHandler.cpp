/*
 * Runs a rewarded-video offer from prompt to grant. CheckRewarded opens the panel, WatchVideo
 * starts the video, and the adapter's completion event calls Reward, which grants by the static
 * Rwd_Value and loads the next video. Cancel handles a declined offer and ends the mission for the
 * kinds that were its last chance. Rwd_Value is the only link between the offering screen and the
 * grant, so it must be set before the video completes.
 */
#include "ads/RewardedHandler.h"

#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "missions/FuelHandler.h"
#include "missions/GamePlayController.h"
#include "missions/PlayerController.h"
#include "missions/TimeController.h"
#include "onfoot/ShootingHandler.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "state/GlobalClass.h"

namespace {

const char* const kNotAvailable =
    "Sorry Video Ad is Not Available Right Now, Check Your Internet Connection And Try Again Later !";
const char* const kDeclined = "Better Luck Next Time, Try Again...";
// The listener is added and removed by owner and this name, so both calls must use the same
// constant.
const char* const kListener = "Reward";

}  // namespace

void RewardedHandler::Describe(engine::ClassBuilder<RewardedHandler>& c) {
    using R = RewardedHandler;
    c.Static("_Instance", &_Instance)
        .Configured("RewardedPanel", &R::RewardedPanel)
        .Configured("WatchVideoBtn", &R::WatchVideoBtn)
        .Configured("RwdMsg", &R::RwdMsg)
        .Configured("BtnPress", &R::BtnPress)
        .Static("Rwd_Value", &Rwd_Value)
        .Op("LoadRewarded", &R::LoadRewarded)
        .Op("CheckRewarded", &R::CheckRewarded)
        .Op("WatchVideo", &R::WatchVideo)
        .Op("Reward", &R::Reward)
        .Op("Cancel", &R::Cancel);
}

void RewardedHandler::Awake() {
    _Instance = this;
    // No offer is open yet; kind 0 falls to the default case of Reward and grants nothing.
    Rwd_Value = 0;
    // Loads a video ahead of the first offer, because CheckRewarded only asks whether one is
    // available and does not start a load.
    LoadRewarded();
    GetNode().KeepAlive();
}

void RewardedHandler::OnEnable() {
    // The adapter's node comes first in the boot scene, so it is there by now.
    AdsPluginScript::Instance->onRewardedAdComplete.AddListener(this, kListener, [this] { Reward(); });
}

void RewardedHandler::OnDisable() {
    // The adapter may already be gone when this component is disabled, so it is tested here,
    // unlike in OnEnable.
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get())
        plugin->onRewardedAdComplete.RemoveListener(this, kListener);
}

void RewardedHandler::LoadRewarded() {
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get())
        plugin->CreateAndLoadRewardedAd(MediationSettings::rewardedAdUnitId);
}

void RewardedHandler::Click() {
    auto* source = GetNode().GetComponent<engine::AudioSource>();
    if (!source) throw engine::NullReferenceError("\"" + GetNode().Name() + "\" has no AudioSource");
    source->PlayOneShot(BtnPress);
}

void RewardedHandler::CheckRewarded(std::string Msg) {
    RewardedPanel->SetActive(true);
    AdsPluginScript* plugin = AdsPluginScript::Instance.Get();
    // A missing adapter is treated like a missing video: the panel still opens, but with the
    // apology and without the watch button.
    if (plugin && plugin->isrewardedAvailable()) {
        RwdMsg->text = std::move(Msg);
        WatchVideoBtn->SetActive(true);
    } else {
        RwdMsg->text = kNotAvailable;
        WatchVideoBtn->SetActive(false);
    }
}

void RewardedHandler::WatchVideo() {
    // Click throws when the node has no AudioSource, and in that case the video is not started.
    Click();
    AdsPluginScript::Instance->ShowRewardedAd();
}

// The mission objects exist only in some scenes, so each is tested first; if it is absent that
// reward is dropped, yet the next video is still loaded and the panel closed.
void RewardedHandler::Reward() {
    switch (Rwd_Value) {
        case 1:
            Log("coin reward");
            // Adds to the saved total: 100 coins become 125, which CoinPanel shows on its next
            // update.
            Keys::Add(Prefs(), Keys::TotalCoin, 25);
            break;
        case 2:
            Log("time reward");
            if (TimeController* timer = TimeController::Instance.Get()) timer->TimeReward();
            break;
        case 3:
            Log("fuel reward");
            if (FuelHandler* fuel = FuelHandler::_instance.Get()) fuel->RefillReward();
            break;
        case 4: Keys::Add(Prefs(), Keys::LevelOpen, 1); break;
        case 5:
            Log("Double Reward...");
            if (GamePlayController* gpc = GamePlayController::Instance.Get()) gpc->DoubleReward();
            break;
        case 6:
            Log("Health Reward");
            if (Vexa::PlayerController* tank = Vexa::PlayerController::Instance.Get()) tank->HealthReward();
            break;
        default: break;
    }
    // Reached for every kind, including an unknown one, so that a following offer can have a video
    // ready.
    LoadRewarded();
    RewardedPanel->SetActive(false);
}

void RewardedHandler::Cancel() {
    // Kinds 1, 4 and 5 are extras, so declining them costs nothing and returns here.
    if (Rwd_Value != 2 && Rwd_Value != 3 && Rwd_Value != 6) return;
    // The active scene decides who is told. Declining fuel (kind 3) in a scene not called
    // "Mission" fails through GamePlayController with the declined text; in "Mission" it fails
    // through ShootingHandler, which takes no text.
    if (Scenes().ActiveSceneName() != "Mission") {
        GamePlayController::Instance->Failed(kDeclined);
        return;
    }
    ShootingHandler::Instance->Failed();
}
