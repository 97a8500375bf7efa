#include "ads/MediationSettings.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "../missions/helpers/GameRun.h"

namespace {

TEST(MediationSettingsTest, BootSceneSetsTheIdentifiersInTheNetworksForms) {
    MediationSettings::applicationId.clear();
    MediationSettings::interOnGpEndAdUnitId.clear();
    GameRun run;
    run.Boot("Consent");

    const std::regex app("ca-app-pub-(\\d{16})~\\d{10}");
    const std::regex unit("ca-app-pub-(\\d{16})/\\d{10}");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(MediationSettings::applicationId, m, app)) << MediationSettings::applicationId;
    const std::string publisher = m[1];

    const std::string* units[] = {&MediationSettings::bannerAdUnitId,           &MediationSettings::rectangleAdUnitId,
                                  &MediationSettings::interOnAppExitAdUnitId,   &MediationSettings::interOnSelectionAdUnitId,
                                  &MediationSettings::interOnGpEndAdUnitId,     &MediationSettings::interOnPauseAdUnitId,
                                  &MediationSettings::rewardedAdUnitId};
    std::set<std::string> distinct;
    for (const std::string* id : units) {
        ASSERT_TRUE(std::regex_match(*id, m, unit)) << *id;
        EXPECT_EQ(m[1], publisher) << *id;
        distinct.insert(*id);
    }
    EXPECT_EQ(distinct.size(), 7u);
    EXPECT_FALSE(MediationSettings::userConsent);
}

TEST(MediationSettingsTest, IdentifiersAreSettingsNotStaticsInTheFile) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    const engine::ClassInfo* cls = engine::TypeRegistry::Global().Find("MediationSettings");
    ASSERT_NE(cls, nullptr);
    for (const char* name : {"applicationId", "bannerAdUnitId", "rectangleAdUnitId", "interOnAppExitAdUnitId",
                             "interOnSelectionAdUnitId", "interOnGpEndAdUnitId", "interOnPauseAdUnitId", "rewardedAdUnitId"}) {
        ASSERT_NE(cls->FindField(name), nullptr) << name;
        EXPECT_TRUE(cls->FindField(name)->configured) << name;
        EXPECT_NE(cls->FindStatic(name), nullptr) << name;
    }
    EXPECT_NE(cls->FindStatic("userConsent"), nullptr);
    EXPECT_EQ(cls->FindField("userConsent"), nullptr);
}

}  // namespace
