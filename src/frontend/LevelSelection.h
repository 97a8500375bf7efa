#pragma once

#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The level panel of both campaigns: 20 levels, the highest unlocked one chosen when it opens.
class LevelSelection : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LevelSelection>& c);

    // The start button, shown once a level is chosen.
    engine::Ref<engine::Node> showNextBtn;
    // Entry i is level i + 1; its child 1 is the pointer of the chosen level, child 2 the lock.
    std::vector<engine::Ref<engine::Node>> levelBtn;
    int levelOpen = 0;
    // Played once through the audio source on this node.
    engine::ClipRef bsound;
    engine::Ref<engine::Image> Main_BG;
    engine::Ref<engine::Image> LoadingImg;
    // Per mode; the two campaigns use entries 0 and 1.
    std::vector<engine::SpriteRef> BGs;
    std::vector<engine::SpriteRef> Loadings;
    engine::Ref<engine::Text> TotalCash;

    void OnBtnLevel(int lvlNo);
    void Select();
    void OnBtnBack();
    void SkipLevel();
    void SkipLevelReward();
    void ShowPointer();
    void OnLoading();

   protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

   private:
    static void CheckLists(const LevelSelection& l, engine::ReadContext& ctx);
};
