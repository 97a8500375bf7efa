#pragma once

#include <string>

#include "platform/engine/Component.h"

// The ad network adapter. For now it reports each call, and whether a rewarded video is ready is
// whatever the script runner last said.
class AdsPluginScript : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AdsPluginScript>& c);

    static inline engine::Ref<AdsPluginScript> Instance;

    void RequestInterstitial(std::string adUnitId);
    void RequestBanner(std::string adUnitId);
    void HideBanner();
    bool isrewardedAvailable();

    // What isrewardedAvailable answers; false until set.
    static void SetRewardedReady(bool ready) { rewardedReady = ready; }
    static bool RewardedReady() { return rewardedReady; }

   protected:
    void Awake() override;

   private:
    static inline bool rewardedReady = false;
};
