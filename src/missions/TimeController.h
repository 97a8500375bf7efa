#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"

// Counts a mission's time limit down on the label as "seconds left/limit". At the time-out it offers
// an extra-time video once; without a ready video, or the second time, the mission fails.
class TimeController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TimeController>& c);

    engine::Ref<engine::Text> timeTM;
    // Seconds for campaign level n at index n - 1.
    std::vector<int> timeToCompleteLevels{90,  120, 160, 220, 280, 320, 340, 360, 420, 440,
                                          440, 540, 540, 540, 540, 540, 540, 540, 540, 540};
    // Seconds for base mission k at index k.
    std::vector<float> Given_Time;
    int lvlNo = 0;
    static inline float timeToCompleteLevel = 0;
    // The time-out was handled; waits for the reward or the end of the mission.
    static inline bool isTimeOver = false;
    static inline bool isGamePaused = false;
    bool chancegiven = false;
    static inline engine::Ref<TimeController> Instance;

    void Starter();
    void TimeReward();

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

   private:
    void TimeOut();
    void ShowTime();

    // The limit as the label shows it, set by Starter. While it is empty the limit could not be
    // read, and the clock stays still rather than count down what an earlier scene left.
    char limitText[24] = {};
    bool limitLoaded = false;
};
