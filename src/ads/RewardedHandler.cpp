#include "ads/RewardedHandler.h"

#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "state/GlobalClass.h"

namespace {

const char* const kNotAvailable =
    "Sorry Video Ad is Not Available Right Now, Check Your Internet Connection And Try Again Later !";
const char* const kDeclined = "Better Luck Next Time, Try Again...";
const char* const kListener = "Reward";
// Shares its name with the on-foot shooting levels, whose failures go through the shooting controller.
const char* const kShootingScene = "Mission";

// Offers made by a mission, for it alone.
bool MissionKind(int kind) { return kind == 2 || kind == 3 || kind == 5 || kind == 6; }
bool DeclineFails(int kind) { return kind == 2 || kind == 3 || kind == 6; }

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

void RewardedHandler::Reward() {
    switch (Rwd_Value) {
        case 1:
            Log("coin reward");
            Keys::Add(Prefs(), Keys::TotalCoin, 25);
            break;
        case 2:
            Log("time reward");
            receivers.Grant(RewardKind::ExtraTime);
            break;
        case 3:
            Log("fuel reward");
            receivers.Grant(RewardKind::Fuel);
            break;
        case 4: Keys::Add(Prefs(), Keys::LevelOpen, 1); break;
        case 5:
            Log("Double Reward...");
            receivers.Grant(RewardKind::DoubleReward);
            break;
        case 6:
            Log("Health Reward");
            receivers.Grant(RewardKind::Health);
            break;
        default: break;
    }
    LoadRewarded();
    RewardedPanel->SetActive(false);
}

// Without a mission controller in the scene there is no mission to fail.
void RewardedHandler::Cancel() {
    if (!DeclineFails(Rwd_Value)) return;
    const bool shooting = Scenes().ActiveSceneName() == kShootingScene;
    receivers.Fail(shooting ? MissionFailer::Shooting : MissionFailer::Tank, kDeclined);
}

void RewardedHandler::Leave(const engine::Component& owner) {
    if (!receivers.Leave(owner)) return;
    // The receivers live as long as their mission, so one going means the mission's offer is over;
    // left open, the panel would follow the player into the next scene.
    if (!MissionKind(Rwd_Value)) return;
    if (const RewardedHandler* handler = _Instance.Get())
        if (engine::Node* panel = handler->RewardedPanel.Get()) panel->SetActive(false);
}
