#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The base-mission panel: the five base assaults, usable up to the highest opened one.
class BaseMissionSelection : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BaseMissionSelection>& c);

    int OpenedMission = 0;
    // Child i is the button of mission i, configured not interactable.
    engine::Ref<engine::Node> AllMissionBtns;
    // Hidden until a mission is chosen; the mission buttons' bindings show it.
    engine::Ref<engine::Node> NextBtn;
    engine::Ref<engine::Text> TotalCashMS;

    void SelectMission(int value);
    void NextBtnPressed();
    void Starter();

   protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

   private:
    void PlaySound() const;
};
