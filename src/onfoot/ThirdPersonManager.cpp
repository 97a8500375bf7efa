/*
 * Drives an on-foot scene from Start to the next scene load. Start empties the saved supplies,
 * begins the briefing and lets the clock run; Update then waits for IsStart, counts Given_Time
 * down and, once it is used up without IsReached, moves on a single time. The briefing and the
 * delayed scene change run as sequences, the first on real time and the second on scaled time, so
 * a pause holds back the scene change but not the typing.
 */
#include "onfoot/ThirdPersonManager.h"

#include <charconv>
#include <cmath>

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "onfoot/OwnSource.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {

constexpr std::string_view kTutorialScene = "Tutorial";
const std::string kNextScene = "ThirdPersonScene";
const std::string kLastScene = "DeserScene";
constexpr float kAlertSeconds = 15;
constexpr double kMoveSeconds = 4;

void ShowAds(AdsController::Ads_Type placement) {
    if (AdsController* ads = AdsController::_Instance.Get()) ads->ShowAds(placement);
}

void HideRectangleAd() {
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) plugin->HideRectangleAd();
}

// Whole seconds, without decimals or leading zeros; nothing at all when they round to 0. Built
// without the heap: it is written every frame.
void WriteSeconds(std::string& text, float seconds) {
    // The largest finite float has 39 digits before the point, so the text and a sign fit.
    char buffer[48];
    char* end = buffer;
    // Halves round away from zero: 14.6 gives "15" and 0.5 gives "1", while 0.4 gives 0 and so an
    // empty label. A small negative rest such as -0.01 rounds to negative zero, which also
    // compares equal to 0 and shows nothing.
    const double whole = std::round(double(seconds));
    if (whole != 0 && std::isfinite(whole))
        end = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0).ptr;
    std::string_view shown(buffer, size_t(end - buffer));
    // The label is written only when the whole second changes, not on every frame.
    if (text != shown) text.assign(shown);
}

}  // namespace

void ThirdPersonManager::Describe(engine::ClassBuilder<ThirdPersonManager>& c) {
    using T = ThirdPersonManager;
    c.Configured("Given_Time", &T::Given_Time)
        .Field("IsStart", &T::IsStart)
        .Configured("TimerTxt", &T::TimerTxt)
        .Configured("BtnSound", &T::BtnSound)
        .Configured("FadeScreen", &T::FadeScreen)
        .Configured("Loading", &T::Loading)
        .Field("IsReached", &T::IsReached)
        .Configured("GameControls", &T::GameControls)
        .Configured("Fail", &T::Fail)
        .Configured("AlertTxt", &T::AlertTxt)
        .Configured("AlertMsg", &T::AlertMsg)
        .Configured("Msg", &T::Msg)
        .Configured("Msg_Txt", &T::Msg_Txt)
        .Configured("Typing", &T::Typing)
        .Field("str", &T::str)
        .Configured("Helis", &T::Helis)
        .Configured("Player", &T::Player)
        .Op("StartStopPicking", &T::StartStopPicking)
        .Op("Reached", &T::Reached)
        .Op("MoveToNextScene", &T::MoveToNextScene)
        .Op("ShowMsg", &T::ShowMsg)
        .Op("Ok", &T::Ok)
        .Op("Home", &T::Home)
        .Op("Restart", &T::Restart)
        .Op("Pause", &T::Pause)
        .Op("PauseRestart", &T::PauseRestart)
        .Op("Pause_Home", &T::Pause_Home)
        .Op("ClearPrefs", &T::ClearPrefs);
}

void ThirdPersonManager::Awake() { ShowAds(AdsController::Ads_Type::Banner); }

void ThirdPersonManager::Start() {
    ClearPrefs();
    TimerTxt->text.clear();
    // ShowMsg stops the clock, but Start sets it back to 1 further down, so that later call must
    // stay after this one. In "Tutorial" the briefing is not started from here.
    if (Scenes().ActiveSceneName() != kTutorialScene) ShowMsg();
    const int mode = Keys::Read(Prefs(), Keys::Mode);
    // A theatre with no helicopter of its own shows none.
    if (mode >= 0 && size_t(mode) < Helis.size()) Helis[size_t(mode)]->SetActive(true);
    // The briefing types while the game runs.
    Clock().SetTimeScale(1);
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) plugin->RequestLocationInterstitial();
}

// Zeroes the saved count of each listed supply, so whatever was stored before this scene is gone
// once Start has run.
void ThirdPersonManager::ClearPrefs() {
    for (Keys::IntKey key :
         {Keys::Bullets, Keys::Missile, Keys::Laser, Keys::MiniRocket, Keys::GuidedMissile, Keys::Fuel})
        Keys::Write(Prefs(), key, 0);
}

void ThirdPersonManager::Update() {
    // With IsStart false the whole phase stands still: the time left is kept and an alert already
    // showing stays up.
    if (!IsStart) return;
    if (Given_Time > 0 && !IsReached) {
        ShowCountdown();
        return;
    }
    // Reached when the time is up or the destination is reached; it repeats each frame, so the
    // alert cannot linger after the countdown ends.
    HideAlert();
    if (IsReached || movedOn) return;
    MoveOn();
}

void ThirdPersonManager::ShowCountdown() {
    Given_Time -= Clock().DeltaTime();
    WriteSeconds(TimerTxt->text, Given_Time);
    // The alert joins the main timer from 15 seconds left and copies its text, so both show the
    // same number.
    if (Given_Time <= kAlertSeconds) {
        AlertMsg->SetActive(true);
        AlertTxt->GetNode().SetActive(true);
        if (AlertTxt->text != TimerTxt->text) AlertTxt->text = TimerTxt->text;
    }
}

void ThirdPersonManager::HideAlert() {
    AlertTxt->GetNode().SetActive(false);
    AlertMsg->SetActive(false);
}

// The time ran out before the destination was reached.
void ThirdPersonManager::MoveOn() {
    // Update keeps running during the four seconds before the scene loads; without this flag each
    // of those frames would start another move.
    movedOn = true;
    if (Scenes().ActiveSceneName() == kTutorialScene)
        Scenes().LoadScene(kNextScene);
    else
        MoveToNextScene(kLastScene);
    // Saved on both paths. ShootingHandler::NextBtnClicked reads this 1 and then loads
    // "ThirdPersonScene" instead of "Tutorial".
    Keys::Write(Prefs(), Keys::Tutorial, 1);
}

void ThirdPersonManager::StartStopPicking(bool value) { IsStart = value; }

// True stops the countdown and prevents the move on; a later false lets the remaining time run
// again.
void ThirdPersonManager::Reached(bool value) { IsReached = value; }

void ThirdPersonManager::MoveToNextScene(std::string SceneName) {
    FadeScreen->SetActive(true);
    StartSequence("Move", Move(std::move(SceneName)));
}

// The name is taken by value because the sequence outlives its caller: its own copy is still there
// after the wait.
engine::Sequence ThirdPersonManager::Move(std::string SceneName) {
    co_await engine::WaitScaled{kMoveSeconds};
    Loading->SetActive(true);
    Scenes().LoadScene(SceneName);
}

void ThirdPersonManager::ShowMsg() {
    Clock().SetTimeScale(0);
    AnimateText(Msg);
}

void ThirdPersonManager::AnimateText(std::string strComplete) {
    StartSequence("AnimateText", TypeText(std::move(strComplete)));
}

// One character every 0.05 s of real time, so it goes on while the game is paused, with the typing
// sound for each; an empty text ends at once and leaves the label as it was.
engine::Sequence ThirdPersonManager::TypeText(std::string text) {
    str.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        str += text[i];
        Msg_Txt->text = str;
        // A node without an audio source types silently here, whereas PlayBtn requires one.
        if (engine::AudioSource* source = GetNode().GetComponent<engine::AudioSource>()) source->PlayOneShot(Typing);
        co_await engine::WaitReal{onfoot::kTypingSeconds};
    }
}

// Stops a move under way too: the fade stays and no scene loads.
void ThirdPersonManager::Ok() {
    PlayBtn();
    StopAllSequences();
    Clock().SetTimeScale(1);
}

void ThirdPersonManager::Home(std::string name) {
    PlayBtn();
    Scenes().LoadScene(name);
}

// The clock is not reset here, since Start sets it to 1 again in the reloaded scene.
void ThirdPersonManager::Restart() {
    PlayBtn();
    Scenes().LoadScene(Scenes().ActiveSceneName());
    ShowAds(AdsController::Ads_Type::Fail);
}

// The value becomes the time scale itself: 0 pauses and swaps the banner for the rectangle ad,
// anything else takes the rectangle down and asks for the banner again.
void ThirdPersonManager::Pause(float value) {
    if (value == 0) {
        if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) {
            plugin->ShowLocationInterstitial();
            plugin->HideBanner();
        }
        ShowAds(AdsController::Ads_Type::Rectangle);
    } else {
        HideRectangleAd();
        ShowAds(AdsController::Ads_Type::Banner);
    }
    Clock().SetTimeScale(value);
}

// Unlike Restart, this leaves from the pause, so it takes down the rectangle ad that Pause(0) put
// up.
void ThirdPersonManager::PauseRestart() {
    PlayBtn();
    Scenes().LoadScene(Scenes().ActiveSceneName());
    HideRectangleAd();
}

void ThirdPersonManager::Pause_Home(std::string name) {
    PlayBtn();
    Scenes().LoadScene(name);
    HideRectangleAd();
}

void ThirdPersonManager::PlayBtn() { onfoot::OwnSource(GetNode()).PlayOneShot(BtnSound); }
