/*
 * Serves the mission scene's buttons and its level label. Start writes the label from the saved
 * level, or from the selected base mission in that scene, and Update keeps lvlNo in step with the
 * store. The button methods combine a click sound, the time scale, the panels, the ads and, where
 * the player leaves or restarts, a scene load. Progress passes to the next scene only through the
 * saved preferences, so the next-level steps write them before loading.
 */
#include "missions/GamePlayUIController.h"

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/RewardedHandler.h"
#include "missions/BaseMissionHandler.h"
#include "platform/engine/Application.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {

constexpr std::string_view kBaseMissionScene = "DeserScene 1";
// Next on this level leads to the main menu instead of a further level.
constexpr int kLastLevel = 20;

void ShowAds(AdsController::Ads_Type placement) {
    if (AdsController* ads = AdsController::_Instance.Get()) ads->ShowAds(placement);
}

// Null when there is no ads plugin, so callers test the result before using it.
AdsPluginScript* Plugin() { return AdsPluginScript::Instance.Get(); }

void HideRectangleAd() {
    if (AdsPluginScript* plugin = Plugin()) plugin->HideRectangleAd();
}

}  // namespace

void GamePlayUIController::Describe(engine::ClassBuilder<GamePlayUIController>& c) {
    using G = GamePlayUIController;
    c.Field("lvlNo", &G::lvlNo)
        .Field("unLockedLvls", &G::unLockedLvls)
        .Field("l", &G::l)
        .Configured("allPanels", &G::allPanels)
        .Configured("LvlNbrTxt", &G::LvlNbrTxt)
        .Static("isTime", &isTime)
        .Static("isStart", &isStart)
        .Configured("btnPress", &G::btnPress)
        .Configured("EnemyCounter", &G::EnemyCounter)
        .Configured("HealthBar", &G::HealthBar)
        .Configured("PickBtn", &G::PickBtn)
        .Configured("AmmoTxt", &G::AmmoTxt)
        .Static("Instance", &Instance)
        .Op("Starter", &G::Starter)
        .Op("OnButtonPause", &G::OnButtonPause)
        .Op("OnButtonResumeLevel", &G::OnButtonResumeLevel)
        .Op("OnButtonRestartLevel", &G::OnButtonRestartLevel)
        .Op("PauseRestart", &G::PauseRestart)
        .Op("OnButtonMainMenu", &G::OnButtonMainMenu)
        .Op("Pause_Home", &G::Pause_Home)
        .Op("OnButtonNextLevel", &G::OnButtonNextLevel)
        .Op("DoubleRewardPressed", &G::DoubleRewardPressed)
        .Op("RateUs", &G::RateUs);
}

void GamePlayUIController::Awake() {
    // The flag is static and keeps its value across scene loads; without this reset the timer
    // would already run during the intro of a restarted level. EndCutScene::ShowHideItems sets it
    // when the level opens.
    isTime = false;
    Instance = this;
    // An early value only: a level forced by GamePlayController may be saved later in the same
    // round of Awake calls, so Starter reads it again.
    lvlNo = Keys::Read(Prefs(), Keys::LevelNo);
    if (AdsPluginScript* plugin = Plugin()) plugin->RequestLocationInterstitial();
}

void GamePlayUIController::Start() {
    if (Scenes().ActiveSceneName() == kBaseMissionScene) {
        // The saved selection counts from 0 and the label from 1: selection 0 shows "Mission_1".
        const int shown = Keys::ReadSelectedBaseMission(*this, Keys::BaseMissions, "the base missions") + 1;
        LvlNbrTxt->text = "Mission_" + std::to_string(shown);
    } else {
        Starter();
        LvlNbrTxt->text = std::to_string(lvlNo);
    }
}

void GamePlayUIController::Starter() {
    lvlNo = Keys::Read(Prefs(), Keys::LevelNo);
    isStart = true;
}

// Copied every frame, so a level saved elsewhere is picked up before OnButtonNextLevel compares
// lvlNo with the last level.
void GamePlayUIController::Update() { lvlNo = Keys::Read(Prefs(), Keys::LevelNo); }

// Throws when this node has no AudioSource. Handlers that click first then stop before they change
// the clock, the panels or the scene.
void GamePlayUIController::Click() const {
    engine::AudioSource* source = GetNode().GetComponent<engine::AudioSource>();
    if (!source) throw engine::NullReferenceError("\"" + GetNode().Name() + "\" has no AudioSource for the click");
    source->PlayOneShot(btnPress);
}

void GamePlayUIController::HideAllPanels() const {
    // Closes every panel rather than the pause panel alone, so the caller need not know which one
    // is open.
    for (const auto& panel : allPanels->Children()) panel->SetActive(false);
}

void GamePlayUIController::OnButtonPause() {
    Click();
    Clock().SetTimeScale(0);
    allPanels->Child(2).SetActive(true);
    if (AdsPluginScript* plugin = Plugin()) {
        plugin->ShowLocationInterstitial();
        // The banner gives way to the rectangle ad while the game is paused; OnButtonResumeLevel
        // swaps them back.
        plugin->HideBanner();
    }
    ShowAds(AdsController::Ads_Type::Rectangle);
}

void GamePlayUIController::OnButtonResumeLevel() {
    Click();
    Clock().SetTimeScale(1);
    HideAllPanels();
    HideRectangleAd();
    ShowAds(AdsController::Ads_Type::Banner);
}

// Neither restart resets the time scale: the reloaded scene's own set-up does.
void GamePlayUIController::OnButtonRestartLevel() {
    Scenes().LoadScene(Scenes().ActiveSceneName());
    ShowAds(AdsController::Ads_Type::Fail);
    Click();
    HideRectangleAd();
}

void GamePlayUIController::PauseRestart() {
    Scenes().LoadScene(Scenes().ActiveSceneName());
    Click();
    HideRectangleAd();
}

void GamePlayUIController::OnButtonMainMenu() {
    Click();
    // Pausing, winning and failing leave the scale at 0, and it outlasts the scene, so the menu
    // would start frozen without this.
    Clock().SetTimeScale(1);
    Scenes().LoadScene("Main_Menu");
    HideRectangleAd();
}

void GamePlayUIController::Pause_Home() {
    Click();
    Clock().SetTimeScale(1);
    Scenes().LoadScene("Main_Menu");
    HideRectangleAd();
}

void GamePlayUIController::OnButtonNextLevel() {
    if (Scenes().ActiveSceneName() == kBaseMissionScene) {
        NextBaseMission();
    } else if (lvlNo == kLastLevel) {
        Scenes().LoadScene("Main_Menu");
    } else {
        // Saved before the load, because the new scene reads its level from the store: from level
        // 7 it saves 8, and "Mission" opens level 8.
        Keys::Add(Prefs(), Keys::LevelNo, 1);
        Click();
        Scenes().LoadScene("Mission");
        HideAllPanels();
        Clock().SetTimeScale(1);
    }
    // Shared by all three branches, since the rectangle ad shown with the win panel must go
    // whichever way the player moves on.
    HideRectangleAd();
}

// "OpenedMission" runs one ahead of the missions played (a win raises it, and so does next), so once
// it reaches the last mission only the selection moves on; at the last mission next replays it.
// Both step on from the values as read, so a store that contradicts itself moves on from the mission
// that was played, never past the last.
void GamePlayUIController::NextBaseMission() {
    // Both values are read before either is written, so each step starts from the state the win
    // left behind.
    const int opened = Keys::ReadOpenedMission(*this);
    const int selected = Keys::ReadSelectedBaseMission(*this, Keys::BaseMissions, "the base missions");
    // For example, winning mission 1 while 1 is the newest raises OpenedMission to 2. Next then
    // saves 3 as opened and 2 as selected, provided LastMission is above 2.
    if (opened < BaseMissionHandler::LastMission) {
        Keys::Write(Prefs(), Keys::OpenedMission, opened + 1);
        Keys::Write(Prefs(), Keys::SelectedBaseMission, selected + 1);
    } else if (selected < BaseMissionHandler::LastMission) {
        Keys::Write(Prefs(), Keys::SelectedBaseMission, selected + 1);
    }
    // All base missions share one scene, so moving on means reloading it with the new selection
    // saved.
    Scenes().LoadScene(Scenes().ActiveSceneName());
}

void GamePlayUIController::DoubleRewardPressed() {
    if (RewardedHandler* handler = RewardedHandler::_Instance.Get())
        handler->CheckRewarded("Watch Video Ad To Double Your Reward...");
    // The same value that GamePlayController::RewardBtnPRessed sets; keep the two alike, as both
    // buttons offer the doubled reward.
    RewardedHandler::Rwd_Value = 5;
    Click();
}

void GamePlayUIController::RateUs(std::string link) {
    GetEngine().app.OpenURL(link);
    Click();
}
