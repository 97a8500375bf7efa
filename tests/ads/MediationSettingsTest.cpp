/*
 * Checks the ad identifiers twice: as values after a boot, and as entries in the type registry.
 * The first test matches the static strings against their expected shapes and compares the
 * publisher part across them. The second needs no scene; it asks the registry whether each
 * identifier is a configured field as well as a static.
 */
#include "ads/MediationSettings.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ads/MedaitionSetting.h"
#include "tests/missions/helpers/GameRun.h"

namespace {

TEST(MediationSettingsTest, BootSceneSetsTheIdentifiersInTheirForms) {
    // These statics outlive a single run. Without clearing, a value left by an earlier test in the
    // same process could pass even if this boot set nothing.
    MediationSettings::applicationId.clear();
    MediationSettings::interOnGpEndAdUnitId.clear();
    MedaitionSetting::nativeAdId.clear();
    GameRun run;
    run.Boot("Consent");

    // A publisher number and an application number joined by ~; units: the publisher / ten digits.
    const std::regex app("(\\d+)~\\d+");
    const std::regex unit("(\\d+)/\\d{10}");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(MediationSettings::applicationId, m, app)) << MediationSettings::applicationId;
    // Copied out now because each later match overwrites m.
    const std::string publisher = m[1];

    const std::string* units[] = {
        &MediationSettings::bannerAdUnitId,         &MediationSettings::rectangleAdUnitId,
        &MediationSettings::interOnAppExitAdUnitId, &MediationSettings::interOnSelectionAdUnitId,
        &MediationSettings::interOnGpEndAdUnitId,   &MediationSettings::interOnPauseAdUnitId,
        &MediationSettings::rewardedAdUnitId};
    // A set drops duplicates, so seven entries from seven pointers means no two placements share a
    // unit.
    std::set<std::string> distinct;
    for (const std::string* id : units) {
        ASSERT_TRUE(std::regex_match(*id, m, unit)) << *id;
        EXPECT_EQ(m[1], publisher) << *id;
        distinct.insert(*id);
    }
    EXPECT_EQ(distinct.size(), 7u);

    ASSERT_TRUE(std::regex_match(MedaitionSetting::nativeAdId, m, unit)) << MedaitionSetting::nativeAdId;
    EXPECT_NE(m[1], publisher) << "the native unit is a second publisher's";
    EXPECT_TRUE(std::regex_match(MedaitionSetting::testAdDeviceId, std::regex("[0-9A-F]{32}")))
        << MedaitionSetting::testAdDeviceId;
    EXPECT_FALSE(MediationSettings::userConsent);
    EXPECT_EQ(MediationSettings::bannerPosition, AdSdk::AdPosition::Top);
    EXPECT_EQ(MediationSettings::bannerSize, AdSdk::AdSize::SmartBanner);
}

TEST(MediationSettingsTest, IdentifiersAreSettingsNotStaticsInTheFile) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    const engine::TypeRegistry& types = engine::TypeRegistry::Global();
    const engine::ClassInfo* cls = types.Find("MediationSettings");
    ASSERT_NE(cls, nullptr);
    for (const char* name :
         {"applicationId", "bannerAdUnitId", "rectangleAdUnitId", "interOnAppExitAdUnitId", "interOnSelectionAdUnitId",
          "interOnGpEndAdUnitId", "interOnPauseAdUnitId", "rewardedAdUnitId"}) {
        ASSERT_NE(cls->FindField(name), nullptr) << name;
        // Both lookups matter: the configured field lets scene data supply the value, and the
        // static is what code reads without an object. The consent flag below is registered as a
        // static only.
        EXPECT_TRUE(cls->FindField(name)->configured) << name;
        EXPECT_NE(cls->FindStatic(name), nullptr) << name;
    }
    EXPECT_NE(cls->FindStatic("userConsent"), nullptr);
    EXPECT_EQ(cls->FindField("userConsent"), nullptr);
    const engine::ClassInfo* second = types.Find("MedaitionSetting");
    ASSERT_NE(second, nullptr);
    for (const char* name : {"nativeAdId", "testAdDeviceId"}) {
        ASSERT_NE(second->FindField(name), nullptr) << name;
        EXPECT_TRUE(second->FindField(name)->configured) << name;
        EXPECT_NE(second->FindStatic(name), nullptr) << name;
    }
}

}  // namespace
