#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/Component.h"

// The ad network adapter. For now it reports each call, and whether a rewarded video is ready is
// whatever the script runner last said.
class AdsPluginScript : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AdsPluginScript>& c);

    // Where an ad view sits on the screen; the game puts the banner at the top and the rectangle
    // top-right.
    enum class AdPosition { Top = 0, TopRight = 1 };

    static inline engine::Ref<AdsPluginScript> Instance;

    void RequestInterstitial(std::string adUnitId);
    void RequestBanner(std::string adUnitId);
    void HideBanner();
    bool isrewardedAvailable();
    void RequestRectangle(AdPosition pos);
    void ShowRectangleAd();
    void HideRectangleAd();
    void RequestLocationInterstitial();
    void ShowLocationInterstitial();

    // What isrewardedAvailable answers; false until set.
    static void SetRewardedReady(bool ready) { rewardedReady = ready; }
    static bool RewardedReady() { return rewardedReady; }

   protected:
    void Awake() override;

   private:
    static inline bool rewardedReady = false;
};

template <>
struct engine::EnumTraits<AdsPluginScript::AdPosition> {
    using E = AdsPluginScript::AdPosition;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{
        {{"Top", E::Top}, {"TopRight", E::TopRight}}};
};
