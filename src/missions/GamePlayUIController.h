#pragma once

#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The button handlers of a tank mission scene: pause and resume, restart, next level or base
// mission, main menu, the doubled-reward offer and the rate link. It also shows the level label and
// owns the flag that tells the timer the level has opened.
class GamePlayUIController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<GamePlayUIController>& c);

    int lvlNo = 0;
    int unLockedLvls = 0;
    int l = 0;
    // The same panels as the mission controller's: 0 success, 1 fail, 2 pause, 3 extra.
    engine::Ref<engine::Node> allPanels;
    engine::Ref<engine::Text> LvlNbrTxt;
    // False until the level-opening sequence shows the level; outside "Mission" the timer waits for it.
    static inline bool isTime = false;
    static inline bool isStart = false;
    // Played on this node's own AudioSource at every click.
    engine::ClipRef btnPress;
    engine::Ref<engine::Text> EnemyCounter;
    engine::Ref<engine::Image> HealthBar;
    engine::Ref<engine::Node> PickBtn;
    // Written by the first-person weapon outside "Mission".
    engine::Ref<engine::Text> AmmoTxt;
    static inline engine::Ref<GamePlayUIController> Instance;

    void Starter();
    void OnButtonPause();
    void OnButtonResumeLevel();
    void OnButtonRestartLevel();
    void PauseRestart();
    void OnButtonMainMenu();
    void Pause_Home();
    void OnButtonNextLevel();
    void DoubleRewardPressed();
    void RateUs(std::string link);

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;

   private:
    void Click() const;
    void HideAllPanels() const;
    void NextBaseMission();
};
