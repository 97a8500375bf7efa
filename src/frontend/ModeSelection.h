#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The mode panel: desert campaign (0), snow campaign (1) or base missions (2), stored in "Mode".
class ModeSelection : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ModeSelection>& c);

    // Child i is the button of mode i.
    engine::Ref<engine::Node> Mode_Btns;
    engine::Ref<engine::Text> TotalCashMS;
    engine::Ref<engine::Node> LevelObj;
    engine::Ref<engine::Node> BaseMissionObj;

    void SelectMode(int value);
    void Next();
    void BaseMissionBtnClicked();

   protected:
    void Start() override;
    void Update() override;
};
