/*
 * Leads the player through the tutorial's hints. The first touch or click schedules the reveal,
 * which swaps the hand image for the message panel, enables the controls and next point, and stops
 * the clock while the message types in real time. Cross sets the clock running again; other
 * operations change the message, load a scene or save that the tutorial is done.
 */
#include "onfoot/TutorialManager.h"

#include "onfoot/OwnSource.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/kits/InputKit.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {
constexpr double kHintSeconds = 2;
}

void TutorialManager::Describe(engine::ClassBuilder<TutorialManager>& c) {
    using T = TutorialManager;
    c.Configured("Msg", &T::Msg)
        .Configured("Msg_Txt", &T::Msg_Txt)
        .Configured("MsgPanel", &T::MsgPanel)
        .Field("str", &T::str)
        .Field("scrolldone", &T::scrolldone)
        .Configured("HandImg", &T::HandImg)
        .Configured("NextPoint", &T::NextPoint)
        .Configured("Controls", &T::Controls)
        .Configured("Btn", &T::Btn)
        .Configured("Typing", &T::Typing)
        .Op("MoveJoystick", &T::MoveJoystick)
        .Op("ShowMsg", &T::ShowMsg)
        .Op("SetMsg", &T::SetMsg)
        .Op("Cross", &T::Cross)
        .Op("Ok", &T::Ok)
        .Op("Restart", &T::Restart)
        .Op("TutorialEnd", &T::TutorialEnd);
}

void TutorialManager::Start() {
    scrolldone = false;
    Keys::Write(Prefs(), Keys::Bullets, 0);
    Keys::Write(Prefs(), Keys::Missile, 0);
}

void TutorialManager::Update() {
    if (scrolldone) return;
    // A touch is looked at before the mouse; either schedules the reveal once.
    if (InputKit::FirstTouchBegan(GetInput())) SeeFirstTouch();
    // The flag is tested again because the touch check above may have set it in this same frame;
    // one press seen as both touch and click would otherwise schedule two reveals.
    if (GetInput().GetMouseButtonDown(0) && !scrolldone) SeeFirstTouch();
}

void TutorialManager::SeeFirstTouch() {
    // Set at the touch, not at the reveal, so further touches during the two-second wait are
    // ignored.
    scrolldone = true;
    Invoke(&TutorialManager::MoveJoystick, kHintSeconds);
}

void TutorialManager::MoveJoystick() {
    HandImg->SetActive(false);
    MsgPanel->SetActive(true);
    TypeMsg();
    NextPoint->SetActive(true);
    Controls->SetActive(true);
    // Stopping the clock does not hold up the message, as its typing waits on real time.
    Clock().SetTimeScale(0);
}

void TutorialManager::ShowMsg() {
    Clock().SetTimeScale(0);
    TypeMsg();
}

// The sequence gets its own copy of Msg, so a SetMsg during typing takes effect from the next
// message shown.
void TutorialManager::TypeMsg() { StartSequence("AnimateText", TypeText(Msg)); }

// One character every 0.05 s of real time, so it goes on while the game is paused, with the typing
// sound for each; an empty text ends at once and leaves the label as it was.
engine::Sequence TutorialManager::TypeText(std::string text) {
    str.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        str += text[i];
        Msg_Txt->text = str;
        if (engine::AudioSource* source = GetNode().GetComponent<engine::AudioSource>()) source->PlayOneShot(Typing);
        co_await engine::WaitReal{onfoot::kTypingSeconds};
    }
}

void TutorialManager::SetMsg(std::string value) { Msg = std::move(value); }

// Ends typing as well, so a message closed early keeps the characters shown so far.
void TutorialManager::Cross() {
    Clock().SetTimeScale(1);
    PlayBtn();
    StopAllSequences();
}

void TutorialManager::Ok() {
    Scenes().LoadScene("ThirdPersonScene");
    PlayBtn();
}

void TutorialManager::Restart() {
    Scenes().LoadScene(Scenes().ActiveSceneName());
    PlayBtn();
}

// Stores the same flag that ThirdPersonManager sets when its time runs out.
void TutorialManager::TutorialEnd() { Keys::Write(Prefs(), Keys::Tutorial, 1); }

void TutorialManager::PlayBtn() { onfoot::OwnSource(GetNode()).PlayOneShot(Btn); }
