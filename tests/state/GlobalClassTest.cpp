#include "state/GlobalClass.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"

namespace {

TEST(GlobalClassTest, KeyStringsAreTheSavedFormat) {
    struct Case {
        const std::string& field;
        const char* key;
    };
    const Case cases[] = {
        {GlobalClass::Bullets, "bullets"},
        {GlobalClass::GuidedMissile, "guidedmissile"},
        {GlobalClass::Missile, "missile"},
        {GlobalClass::MiniRocket, "minirocket"},
        {GlobalClass::Laser, "laser"},
        {GlobalClass::Fuel, "fuel"},
        {GlobalClass::TotalCash, "TotalCoin"},
        {GlobalClass::LevelNo, "LevelNo"},
        {GlobalClass::LevelOpen, "LevelOpen"},
        {GlobalClass::SelectedTank, "SelectedTank"},
        {GlobalClass::Mode, "Mode"},
        {GlobalClass::Tutorial, "tutorial"},
        {GlobalClass::GP_Tutorial, "GP_Tutorial"},
        {GlobalClass::Selected_Flag, "SlctdFlag"},
        {GlobalClass::BaseMission, "BaseMission"},
        {GlobalClass::OpenedMission, "OpenedMission"},
        {GlobalClass::Selected_BaseMission, "SelectedBaseMission"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.field, c.key);
    EXPECT_EQ(Keys::GameMusic.name, "GameMusic");
    EXPECT_EQ(Keys::Volume.name, "Volume");
    EXPECT_EQ(Keys::TermsShown.name, "TermsShown");
    EXPECT_EQ(Keys::userConsent.name, "userConsent");
    EXPECT_EQ(Keys::Pirate.name, "Pirate");
    EXPECT_EQ(Keys::WornFlag.name, "WornFlag");
}

TEST(GlobalClassTest, SupplyKindsNameTheirKeys) {
    using N = GlobalClass::Names;
    const std::vector<std::pair<N, const std::string*>> kinds{
        {N::bullets, &GlobalClass::Bullets}, {N::guidedmissile, &GlobalClass::GuidedMissile},
        {N::missile, &GlobalClass::Missile}, {N::minirocket, &GlobalClass::MiniRocket},
        {N::laser, &GlobalClass::Laser},     {N::fuel, &GlobalClass::Fuel}};
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(int(kinds[i].first), int(i));
        EXPECT_EQ(GlobalClass::KeyOf(kinds[i].first), *kinds[i].second);
    }
    EXPECT_EQ(engine::EnumName(GlobalClass::ScreenPanel::MainMenu), "MainMenu");
    EXPECT_EQ(int(GlobalClass::ScreenPanel::ModeSelection), 1);
    EXPECT_EQ(engine::EnumParse<GlobalClass::CharacterType>("Enemy"), GlobalClass::CharacterType::Enemy);
    EXPECT_EQ(int(GlobalClass::CharacterType::Enemy), 1);
}

TEST(GlobalClassTest, EmptyStoreReadsDefaultsAndReadingNeverWrites) {
    auto prefs = store::PrefStore::OpenInMemory();
    EXPECT_EQ(Keys::Read(*prefs, Keys::Volume), 1.0f);
    EXPECT_EQ(Keys::ReadSkin(*prefs, "Tank2Skin"), -1);
    EXPECT_EQ(Keys::Read(*prefs, Keys::LevelNo), 0);
    EXPECT_EQ(Keys::Read(*prefs, Keys::TotalCoin), 0);
    EXPECT_EQ(Keys::ReadOwned(*prefs, "Pirate"), 0);
    for (const char* key : {"Volume", "Tank2Skin", "LevelNo", "TotalCoin", "Pirate"})
        EXPECT_FALSE(prefs->HasKey(key)) << key;

    prefs->SetInt("Tank2Skin", 3);
    prefs->SetFloat("Volume", 0.25f);
    EXPECT_EQ(Keys::ReadSkin(*prefs, "Tank2Skin"), 3);
    EXPECT_EQ(Keys::Read(*prefs, Keys::Volume), 0.25f);
}

TEST(GlobalClassTest, CountersAreReadAddWriteAndWrapAt32Bits) {
    auto prefs = store::PrefStore::OpenInMemory();
    EXPECT_EQ(Keys::Add(*prefs, Keys::TotalCoin, 25), 25);
    EXPECT_EQ(prefs->GetInt("TotalCoin"), 25);
    prefs->SetInt("TotalCoin", INT_MAX);
    EXPECT_EQ(Keys::Add(*prefs, Keys::TotalCoin, 1), INT_MIN);
    EXPECT_EQ(prefs->GetInt("TotalCoin"), INT_MIN);
    EXPECT_EQ(Keys::Add(*prefs, Keys::TotalCoin, -1), INT_MAX);
}

TEST(GlobalClassTest, DescribeListsEveryStaticInDeclaredOrder) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    const engine::ClassInfo* cls = engine::TypeRegistry::Global().Find("GlobalClass");
    ASSERT_NE(cls, nullptr);
    std::vector<std::string> names;
    for (const auto& s : cls->statics) names.push_back(s.name);
    const std::vector<std::string> expected{"Bullets",
                                            "GuidedMissile",
                                            "Missile",
                                            "MiniRocket",
                                            "Laser",
                                            "Fuel",
                                            "TotalCash",
                                            "PickedItem",
                                            "LevelNo",
                                            "LevelOpen",
                                            "SelectedTank",
                                            "Mode",
                                            "Tutorial",
                                            "GP_Tutorial",
                                            "Selected_Flag",
                                            "BaseMission",
                                            "OpenedMission",
                                            "EnemiesKilled",
                                            "Selected_BaseMission",
                                            "Obj",
                                            "CurrentItemName",
                                            "Cur_Item_Quantity",
                                            "Cur_Enemy",
                                            "TotalEnemies"};
    EXPECT_EQ(names, expected);

    GlobalClass::Cur_Enemy = 4;
    EXPECT_EQ(cls->FindStatic("Cur_Enemy")->write(nullptr), 4);
    EXPECT_EQ(cls->FindStatic("TotalCash")->write(nullptr), "TotalCoin");
    EXPECT_TRUE(cls->FindStatic("Obj")->write(nullptr).is_null());
}

}  // namespace
