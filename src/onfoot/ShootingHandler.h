#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Widgets.h"

// The mission controller of an on-foot shooting level in "Mission". Every scene of that name carries
// one, since the timer's time-out and a declined video fail "Mission" through it; the back key
// pauses and resumes there, on the same pause panel as the pause and resume buttons.
class ShootingHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ShootingHandler>& c);

    engine::Ref<engine::Node> PickBtn;
    engine::Ref<engine::Node> MissionPanel;
    // Child n - 1 holds level n; each of its children is one enemy soldier.
    engine::Ref<engine::Node> LevelObj;
    engine::Ref<engine::Text> EnemiesTxt;
    engine::Ref<engine::Node> Controls;
    engine::Ref<engine::Node> TimeControllerObj;
    int LvlNo = 0;
    engine::Ref<engine::Node> WinPanel;
    engine::Ref<engine::Node> FailPanel;
    engine::Ref<engine::Node> Loading;
    engine::Ref<engine::Node> PausePanel;
    bool ispause = false;
    bool isset = false;
    engine::Ref<engine::Image> HealthBar;
    static inline engine::Ref<ShootingHandler> Instance;

    // Whether a rewarded offer other than the timer's is open (the health and fuel offers live on
    // the rewarded panel); the back key leaves the game alone while one is. Empty: none is.
    static inline std::function<bool()> OfferOpen;

    void OnLevelAndcontrols();
    void SetTotalEnemies();
    void Win();
    void CallToWin();
    void CallToFail();
    void Failed();
    void NextBtnClicked();
    void HomeClicked();
    void RestartClicked();
    void PauseResume(float value);

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

   private:
    engine::Sequence WinAfterDelay();
    engine::Sequence FailAfterDelay();
    void BackKey();
    // An end panel, an offer or a hint holds the game; the back key leaves it alone then.
    bool HoldsTheGame() const;
};
