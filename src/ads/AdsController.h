#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/engine/Component.h"

// The ad placement dispatcher: screens name a moment of the game flow and it asks the adapter for
// the ad of that moment. It keeps no state, survives scene loads, and does nothing without an
// adapter.
class AdsController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AdsController>& c);

    enum class Ads_Type : int32_t {
        Exit = 0,
        MainMenu = 1,
        Selection = 2,
        Pause = 3,
        Success = 4,
        Fail = 5,
        Rectangle = 6,
        Banner = 7,
    };

    static inline engine::Ref<AdsController> _Instance;

    void ShowAds(Ads_Type AdName);

   protected:
    void Awake() override;
};

template <>
struct engine::EnumTraits<AdsController::Ads_Type> {
    using E = AdsController::Ads_Type;
    static constexpr std::array<std::pair<std::string_view, E>, 8> members{{{"Exit", E::Exit},
                                                                            {"MainMenu", E::MainMenu},
                                                                            {"Selection", E::Selection},
                                                                            {"Pause", E::Pause},
                                                                            {"Success", E::Success},
                                                                            {"Fail", E::Fail},
                                                                            {"Rectangle", E::Rectangle},
                                                                            {"Banner", E::Banner}}};
};
