#include "onfoot/ShootingHandler.h"

#include <string>

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "missions/EndCutScene.h"
#include "missions/GamePlayController.h"
#include "missions/TimeController.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Lists.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {

// The device's back key.
const std::string kBackKey = "27";

// Without an ads controller this does nothing, so callers need no check of their own.
void ShowAds(AdsController::Ads_Type placement) {
    if (AdsController* ads = AdsController::_Instance.Get()) ads->ShowAds(placement);
}

void HideRectangleAd() {
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) plugin->HideRectangleAd();
}

// An unset panel counts as not shown, so it does not block the back key.
bool Shown(const engine::Ref<engine::Node>& node) { return node && node->ActiveInHierarchy(); }

}  // namespace

void ShootingHandler::Describe(engine::ClassBuilder<ShootingHandler>& c) {
    using S = ShootingHandler;
    c.Configured("PickBtn", &S::PickBtn)
        .Configured("MissionPanel", &S::MissionPanel)
        .Configured("LevelObj", &S::LevelObj)
        .Configured("EnemiesTxt", &S::EnemiesTxt)
        .Configured("Controls", &S::Controls)
        .Configured("TimeControllerObj", &S::TimeControllerObj)
        .Field("LvlNo", &S::LvlNo)
        .Configured("WinPanel", &S::WinPanel)
        .Configured("FailPanel", &S::FailPanel)
        .Configured("Loading", &S::Loading)
        .Configured("PausePanel", &S::PausePanel)
        .Field("ispause", &S::ispause)
        .Field("isset", &S::isset)
        .Configured("HealthBar", &S::HealthBar)
        .Static("Instance", &Instance)
        .Op("OnLevelAndcontrols", &S::OnLevelAndcontrols)
        .Op("SetTotalEnemies", &S::SetTotalEnemies)
        .Op("Win", &S::Win)
        .Op("CallToWin", &S::CallToWin)
        .Op("CallToFail", &S::CallToFail)
        .Op("Failed", &S::Failed)
        .Op("NextBtnClicked", &S::NextBtnClicked)
        .Op("HomeClicked", &S::HomeClicked)
        .Op("RestartClicked", &S::RestartClicked)
        .Op("PauseResume", &S::PauseResume);
}

void ShootingHandler::Awake() {
    Instance = this;
    RewardedHandler::FailsMission(MissionFailer::Shooting, *this, &ShootingHandler::Failed);
    GlobalClass::EnemiesKilled = 0;
    ispause = false;
    isset = false;
    // In a tank mission's scene the mission controller, created first, has preloaded the
    // end-of-mission interstitial for the level's win and failure; replacing it would put the
    // selection unit on every end of that level.
    AdsPluginScript* plugin = AdsPluginScript::Instance.Get();
    if (plugin && !GamePlayController::Instance)
        plugin->RequestInterstitial(MediationSettings::interOnSelectionAdUnitId);
    Clock().SetTimeScale(1);
}

void ShootingHandler::OnDestroy() { RewardedHandler::Leave(*this); }

void ShootingHandler::Start() {
    LvlNo = Keys::Read(Prefs(), Keys::LevelNo);
    // Level numbers start at 1, and a 0 would become child index -1 later. The 1 is also written
    // back because TimeController reads the same key and subtracts 1 too.
    if (LvlNo == 0) {
        Keys::Write(Prefs(), Keys::LevelNo, 1);
        LvlNo = 1;
    }
}

void ShootingHandler::Update() {
    if (GetInput().GetKeyDown(kBackKey)) BackKey();
}

// Pausing behind an end panel, an offer or a hint would let the clock run again on the second
// press: the timer over a won level, a pending win after a failure, the enemies behind a hint.
// The pause panel itself is the one pause state, so the key stays in step with the pause and
// resume buttons; ispause only records what the key did last.
void ShootingHandler::BackKey() {
    if (HoldsTheGame()) return;
    ispause = !Shown(PausePanel);
    PausePanel->SetActive(ispause);
    Clock().SetTimeScale(ispause ? 0 : 1);
}

bool ShootingHandler::HoldsTheGame() const {
    if (Shown(WinPanel) || Shown(FailPanel)) return true;
    // The timer's own offer is open from its time-out until the reward, or the failure's panel.
    if (TimeController::Instance && TimeController::isTimeOver) return true;
    if (EndCutScene::Instance && EndCutScene::Instance->HintShown()) return true;
    return OfferOpen && OfferOpen();
}

void ShootingHandler::OnLevelAndcontrols() {
    TimeControllerObj->SetActive(true);
    Controls->SetActive(true);
    // Has to come before the text is built, which reads the TotalEnemies set by this call.
    SetTotalEnemies();
    engine::Node& levels = *LevelObj;
    // Level n is child n - 1, so LvlNo 3 switches on child 2. Widening to 64 bits first keeps the
    // subtraction from overflowing.
    levels.Child(engine::CheckedIndex(int64_t(LvlNo) - 1, levels.ChildCount(), "LevelObj")).SetActive(true);
    EnemiesTxt->text =
        "Enemies " + std::to_string(GlobalClass::EnemiesKilled) + "/" + std::to_string(GlobalClass::TotalEnemies);
}

void ShootingHandler::SetTotalEnemies() {
    // The total is taken once per level; a second count after children had been removed would come
    // out lower.
    if (isset) {
        Log("Total Enemies Already Counted");
        return;
    }
    isset = true;
    engine::Node& levels = *LevelObj;
    engine::Node& level = levels.Child(engine::CheckedIndex(int64_t(LvlNo) - 1, levels.ChildCount(), "LevelObj"));
    // Each direct child of the level node counts as one enemy, so a helper node placed there would
    // raise the total.
    GlobalClass::TotalEnemies = int(level.ChildCount());
}

// The level is decided: its timer stops, or the time-out would come over the win panel later and
// offer extra time or fail a mission already won.
void ShootingHandler::Win() {
    if (TimeControllerObj) TimeControllerObj->SetActive(false);
    CallToWin();
}

void ShootingHandler::CallToWin() { StartSequence("CallToWin", WinAfterDelay()); }

engine::Sequence ShootingHandler::WinAfterDelay() {
    // Waits in scaled time, so a pause holds the win back, and a failure that stops the clock
    // meanwhile keeps this panel from opening.
    co_await engine::WaitScaled{3};
    WinPanel->SetActive(true);
    Controls->SetActive(false);
    ShowAds(AdsController::Ads_Type::Success);
}

void ShootingHandler::CallToFail() { StartSequence("CallToFail", FailAfterDelay()); }

engine::Sequence ShootingHandler::FailAfterDelay() {
    co_await engine::WaitScaled{2};
    // Failed stops the clock, so a further scaled wait after it would not end; the ad therefore
    // follows at once.
    Failed();
    ShowAds(AdsController::Ads_Type::Fail);
}

// TimeController also calls this directly when the time runs out in "Mission", without the
// two-second delay of CallToFail.
void ShootingHandler::Failed() {
    FailPanel->SetActive(true);
    Controls->SetActive(false);
    // The banner stays up beside the rectangle.
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) {
        plugin->RequestRectangle(AdsPluginScript::AdPosition::TopRight);
        plugin->ShowRectangleAd();
    }
    Clock().SetTimeScale(0);
}

void ShootingHandler::NextBtnClicked() {
    Loading->SetActive(true);
    // A stored Tutorial value of 1 leads to the third-person scene; any other value leads to the
    // tutorial.
    Scenes().LoadScene(Keys::Read(Prefs(), Keys::Tutorial) == 1 ? "ThirdPersonScene" : "Tutorial");
}

void ShootingHandler::HomeClicked() {
    Scenes().LoadScene("Main_Menu");
    HideRectangleAd();
}

void ShootingHandler::RestartClicked() {
    // Loading the active scene again starts the level over, with Awake resetting the kills, the
    // flags and the clock.
    Scenes().LoadScene(Scenes().ActiveSceneName());
    HideRectangleAd();
}

// The argument is the new clock scale: 0 pauses and asks for two ads, while another value, such as
// 1, hides the rectangle and lets time run at that rate.
void ShootingHandler::PauseResume(float value) {
    if (value == 0) {
        ShowAds(AdsController::Ads_Type::Rectangle);
        ShowAds(AdsController::Ads_Type::Selection);
    } else {
        HideRectangleAd();
    }
    Clock().SetTimeScale(value);
}
