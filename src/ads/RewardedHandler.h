#pragma once

#include <string>

#include "ads/RewardReceivers.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The one rewarded-video offer panel of the run. An offering screen sets Rwd_Value to its reward
// kind and calls CheckRewarded with its text; a completed video grants that kind:
// 1 25 coins, 2 extra time, 3 a full fuel tank, 4 the next level, 5 the doubled level reward,
// 6 a health refill. Declining a kind 2, 3 or 6 offer fails the mission. The mission components
// that take kinds 2, 3, 5 and 6, or fail the mission, sign in with Receive and FailsMission when they
// wake and out with Leave when they go; those offers belong to their mission and close with it.
class RewardedHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<RewardedHandler>& c);

    static inline engine::Ref<RewardedHandler> _Instance;
    engine::Ref<engine::Node> RewardedPanel;
    engine::Ref<engine::Node> WatchVideoBtn;
    engine::Ref<engine::Text> RwdMsg;
    engine::ClipRef BtnPress;
    // The reward kind of the current offer; kept after a reward, so a later video grants it again.
    static inline int Rwd_Value = 0;

    void LoadRewarded();
    void CheckRewarded(std::string Msg);
    void WatchVideo();
    void Reward();
    void Cancel();

    template <class T>
    static void Receive(RewardKind kind, T& owner, void (T::*grant)()) {
        receivers.Receive(kind, owner, grant);
    }
    template <class T, class Fail>
    static void FailsMission(MissionFailer who, T& owner, Fail fail) {
        receivers.FailsMission(who, owner, fail);
    }
    // From the receiver's OnDestroy.
    static void Leave(const engine::Component& owner);

   protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

   private:
    void Click();

    static inline RewardReceivers receivers;
};
