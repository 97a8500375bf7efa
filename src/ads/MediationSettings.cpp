/*
 * Moves the ad identifiers from one scene component into class-wide statics, which other classes
 * read directly when they request an ad. The statics outlive the component, so the values stay
 * readable after its scene is gone. A reader that runs before Awake sees empty strings.
 */
#include "ads/MediationSettings.h"

#include "platform/engine/Reflection.h"

void MediationSettings::Describe(engine::ClassBuilder<MediationSettings>& c) {
    using M = MediationSettings;
    // Each identifier is registered twice under one name: the configured entry is the instance
    // member, the static entry is the shared copy. The banner position, banner size and consent
    // are registered only as statics.
    c.Configured("applicationId", &M::applicationIdSetting)
        .Configured("bannerAdUnitId", &M::bannerAdUnitIdSetting)
        .Configured("rectangleAdUnitId", &M::rectangleAdUnitIdSetting)
        .Configured("interOnAppExitAdUnitId", &M::interOnAppExitAdUnitIdSetting)
        .Configured("interOnSelectionAdUnitId", &M::interOnSelectionAdUnitIdSetting)
        .Configured("interOnGpEndAdUnitId", &M::interOnGpEndAdUnitIdSetting)
        .Configured("interOnPauseAdUnitId", &M::interOnPauseAdUnitIdSetting)
        .Configured("rewardedAdUnitId", &M::rewardedAdUnitIdSetting)
        .Static("applicationId", &applicationId)
        .Static("bannerAdUnitId", &bannerAdUnitId)
        .Static("rectangleAdUnitId", &rectangleAdUnitId)
        .Static("interOnAppExitAdUnitId", &interOnAppExitAdUnitId)
        .Static("interOnSelectionAdUnitId", &interOnSelectionAdUnitId)
        .Static("interOnGpEndAdUnitId", &interOnGpEndAdUnitId)
        .Static("interOnPauseAdUnitId", &interOnPauseAdUnitId)
        .Static("rewardedAdUnitId", &rewardedAdUnitId)
        .Static("bannerPosition", &bannerPosition)
        .Static("bannerSize", &bannerSize)
        .Static("userConsent", &userConsent);
}

void MediationSettings::Awake() {
    // Copies the identifiers alone, so creating this component again leaves the player's consent
    // answer as it was.
    applicationId = applicationIdSetting;
    bannerAdUnitId = bannerAdUnitIdSetting;
    rectangleAdUnitId = rectangleAdUnitIdSetting;
    interOnAppExitAdUnitId = interOnAppExitAdUnitIdSetting;
    interOnSelectionAdUnitId = interOnSelectionAdUnitIdSetting;
    interOnGpEndAdUnitId = interOnGpEndAdUnitIdSetting;
    interOnPauseAdUnitId = interOnPauseAdUnitIdSetting;
    rewardedAdUnitId = rewardedAdUnitIdSetting;
}
