#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Widgets.h"

// The controller of a tank mission scene: puts the chosen tank on the field, dresses the theatre,
// counts the level's enemies and owns the win and the failure. "DeserScene 1" plays base missions;
// every other scene is a campaign scene.
class GamePlayController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<GamePlayController>& c);

    struct AllPlayer {
        static void Describe(engine::RecordBuilder<AllPlayer>& r);
        engine::Ref<engine::Node> Tank;
        float Dist = 0;  // the camera's orbit distance for this tank
    };

    int lvlNo = 0;
    int unLockedLvl = 0;
    // Child 0 success, 1 fail, 2 pause, 3 the extra panel shown after some wins.
    engine::Ref<engine::Node> allPanels;
    // Child n - 1 holds campaign level n; each of its children is one enemy.
    engine::Ref<engine::Node> levelObjects;
    engine::Ref<engine::Text> FailText;
    engine::Ref<engine::Text> successtext;
    std::vector<AllPlayer> All_Players;
    int setLevelnbr = 0;
    bool SetLevel = false;
    static inline engine::Ref<GamePlayController> Instance;
    engine::Ref<engine::Node> Player;
    // Carries TankKit's main camera; its child 0's child 0 carries the audio listener.
    engine::Ref<engine::Node> GameCamera;
    std::vector<int> Rewards;
    int selectedtank = 0;
    engine::Ref<engine::Node> DoubleCoinBtn;
    engine::Ref<engine::Node> SkyDome;
    engine::Ref<engine::Node> SnowParticle;
    engine::Ref<engine::Node> snowMesh;
    engine::Ref<engine::Node> desertmesh;
    int MissionReward = 0;

    void Starter();
    void OnLevel();
    void LevWin();
    void Failed(std::string Msg);
    void CallToFail(std::string Msg);
    void RewardBtnPRessed();
    void DoubleReward();

    // Every level has a target, and a forced level exists: level 0 would reload the scene without end.
    static void CheckLevels(const GamePlayController& g, engine::ReadContext& ctx);

   protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

   private:
    engine::Sequence Fail(std::string Msg);
    void FailSteps(const std::string& Msg);
    bool InBaseMission() const;
    int LevelReward() const;
    void SetListener(bool on) const;
};
