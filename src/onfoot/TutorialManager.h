#pragma once

#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Widgets.h"

// The tutorial's guidance: a hand hint until the first touch or click, then (2 s later) the typed
// message with the destination marker and the controls, and the buttons that close the message,
// restart, go on to the mission or mark the tutorial done. Its clips play on its own node's audio
// source.
class TutorialManager : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TutorialManager>& c);

    std::string Msg;
    engine::Ref<engine::Text> Msg_Txt;
    engine::Ref<engine::Node> MsgPanel;
    std::string str;
    bool scrolldone = false;
    engine::Ref<engine::Node> HandImg;
    engine::Ref<engine::Node> NextPoint;
    engine::Ref<engine::Node> Controls;
    engine::ClipRef Btn;
    engine::ClipRef Typing;

    void MoveJoystick();
    void ShowMsg();
    void SetMsg(std::string value);
    void Cross();
    void Ok();
    void Restart();
    void TutorialEnd();

   protected:
    void Start() override;
    void Update() override;

   private:
    void TypeMsg();
    engine::Sequence TypeText(std::string text);
    void PlayBtn();
    void SeeFirstTouch();
};
