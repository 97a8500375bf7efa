#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/sdk/AdSdk.h"

// The ad configuration. The identifiers are settings of the boot scene: its MediationSettings
// component copies them into the statics when it is created, before anything asks for an ad.
class MediationSettings : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MediationSettings>& c);

    static inline std::string applicationId;
    static inline std::string bannerAdUnitId;
    static inline std::string rectangleAdUnitId;
    static inline std::string interOnAppExitAdUnitId;
    static inline std::string interOnSelectionAdUnitId;
    static inline std::string interOnGpEndAdUnitId;
    static inline std::string interOnPauseAdUnitId;
    static inline std::string rewardedAdUnitId;
    // What the adapter uses for the banner, recorded here.
    static inline AdSdk::AdPosition bannerPosition = AdSdk::AdPosition::Top;
    static inline AdSdk::AdSize bannerSize = AdSdk::AdSize::SmartBanner;
    // The player's answer on the consent screen; the only value changed while the game runs.
    static inline bool userConsent = false;

    // As set in the scene file, under the names of the statics they fill.
    std::string applicationIdSetting;
    std::string bannerAdUnitIdSetting;
    std::string rectangleAdUnitIdSetting;
    std::string interOnAppExitAdUnitIdSetting;
    std::string interOnSelectionAdUnitIdSetting;
    std::string interOnGpEndAdUnitIdSetting;
    std::string interOnPauseAdUnitIdSetting;
    std::string rewardedAdUnitIdSetting;

   protected:
    void Awake() override;
};
