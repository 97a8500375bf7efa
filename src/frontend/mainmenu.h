#pragma once

#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The main menu: the coin balance, the banner, the play and more-apps buttons, and the exit
// question that the back key opens.
class mainmenu : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<mainmenu>& c);

    // Played once through the audio source on this node.
    engine::ClipRef btnPressed;
    // The exit question, with a quit and a no button.
    engine::Ref<engine::Node> exitPanel;
    engine::Ref<engine::Text> TotalCashMM;
    // True while the exit question is open.
    bool isExit = false;

    void OnBtnPlay();
    void Quit();
    void No();
    void MoreApps(std::string Link);

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};
