#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// The level opening after the intro: shows the level and the dashboard, lets the timer run and, until
// the player has completed it once, pauses the game for the fire, zoom and change-ammunition hints
// one after the other.
class EndCutScene : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<EndCutScene>& c);

    // The level's objects and the dashboard, shown in list order when the level opens.
    std::vector<engine::Ref<engine::Node>> AllItems;
    // The hint overlays.
    engine::Ref<engine::Node> ShootBtn;
    engine::Ref<engine::Node> ZoomBtn;
    engine::Ref<engine::Node> ChangeGunBtn;
    // The opening of the current scene, published when its node is first shown.
    static inline engine::Ref<EndCutScene> Instance;

    // Whether one of the hints holds the game now.
    bool HintShown() const;

    void ShowHideItems();
    void OnFireBtn();
    void Shoot();
    void OnZoomBtn();
    void ZoomPressed();
    void OnChangeAmmoBtn();
    void ChangeGunPressed();

   protected:
    void Awake() override;
    void Start() override;

   private:
    bool InBaseMission() const;
    bool HintsDone() const;
};
