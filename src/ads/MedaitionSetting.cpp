/*
 * Publishes two scene settings as statics, so that code such as NativeAdsScript can read them
 * without holding a reference to the component.
 */
#include "ads/MedaitionSetting.h"

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void MedaitionSetting::Describe(engine::ClassBuilder<MedaitionSetting>& c) {
    c.Configured("nativeAdId", &MedaitionSetting::nativeAdIdSetting)
        .Configured("testAdDeviceId", &MedaitionSetting::testAdDeviceIdSetting)
        .Static("nativeAdId", &nativeAdId)
        .Static("testAdDeviceId", &testAdDeviceId);
}

void MedaitionSetting::Awake() {
    // Overwrites whatever the statics held, even with an empty setting.
    nativeAdId = nativeAdIdSetting;
    testAdDeviceId = testAdDeviceIdSetting;
}
