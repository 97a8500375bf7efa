#pragma once

#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Widgets.h"

// Runs the on-foot scenes "Tutorial" and "ThirdPersonScene": the typed briefing, the helicopter of
// the chosen theatre, the timed phase with its countdown and last-seconds alert, and the move on
// when that time is used up without the destination reached ("Tutorial" to "ThirdPersonScene" at
// once, any other scene to "DeserScene" behind the fade). Trigger points and buttons of the scene
// start the phase, report the destination and press restart, home and pause. Its clips play on its
// own node's audio source.
class ThirdPersonManager : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ThirdPersonManager>& c);

    float Given_Time = 0;
    bool IsStart = false;
    engine::Ref<engine::Text> TimerTxt;
    engine::ClipRef BtnSound;
    engine::Ref<engine::Node> FadeScreen;
    engine::Ref<engine::Node> Loading;
    bool IsReached = false;
    // Held for the scene; nothing here uses them.
    engine::Ref<engine::Node> GameControls;
    engine::Ref<engine::Node> Fail;
    engine::Ref<engine::Text> AlertTxt;
    engine::Ref<engine::Node> AlertMsg;
    std::string Msg;
    engine::Ref<engine::Text> Msg_Txt;
    engine::ClipRef Typing;
    std::string str;
    // One per theatre, by the saved "Mode".
    std::vector<engine::Ref<engine::Node>> Helis;
    engine::Ref<engine::Node> Player;

    void StartStopPicking(bool value);
    void Reached(bool value);
    void MoveToNextScene(std::string SceneName);
    void ShowMsg();
    void Ok();
    void Home(std::string name);
    void Restart();
    void Pause(float value);
    void PauseRestart();
    void Pause_Home(std::string name);
    void ClearPrefs();

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;

   private:
    engine::Sequence Move(std::string SceneName);
    void AnimateText(std::string strComplete);
    engine::Sequence TypeText(std::string text);
    void PlayBtn();
    void ShowCountdown();
    void HideAlert();
    void MoveOn();

    // The time ran out and the move on has been asked for: it is asked once.
    bool movedOn = false;
};
