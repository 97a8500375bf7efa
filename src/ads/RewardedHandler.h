#pragma once

#include <string>

#include "platform/engine/Component.h"

// The rewarded-video offer panel. For now it reports each offer; the panel comes later.
class RewardedHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<RewardedHandler>& c);

    static inline engine::Ref<RewardedHandler> _Instance;
    // The reward kind of the current offer; kept after a reward.
    static inline int Rwd_Value = 0;

    void CheckRewarded(std::string Msg);

   protected:
    void Awake() override;
};
