#pragma once

#include <string>

#include "platform/engine/Component.h"

// The second part of the ad configuration: the native ad unit, of a second publisher, and the
// test device every ad request registers. Set in the boot scene like MediationSettings.
class MedaitionSetting : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MedaitionSetting>& c);

    static inline std::string nativeAdId;
    // 32 upper-case hexadecimal digits.
    static inline std::string testAdDeviceId;

    std::string nativeAdIdSetting;
    std::string testAdDeviceIdSetting;

   protected:
    void Awake() override;
};
