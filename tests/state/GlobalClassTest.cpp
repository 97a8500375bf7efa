/*
 * Checks how the game's saved values are named, read and changed through GlobalClass and Keys. The
 * plain tests compare key strings and enum numbers, then run reads and counter additions against
 * an in-memory store, and finally look at GlobalClass through the type registry. The
 * SavedIndexTest cases boot a small scene, put good and bad numbers into its store and read them
 * back through a component, checking both the value returned and the warnings printed. Those
 * warnings depend on what the current scene has already reported, so the order of reads, reloads
 * and boots matters there.
 */
#include "state/GlobalClass.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

// A key string is the name a value was saved under, so changing one would make existing saves read
// as missing. The field name is no guide to it: TotalCash is saved as "TotalCoin" and
// Selected_Flag as "SlctdFlag".
TEST(GlobalClassTest, KeyStringsAreTheSavedFormat) {
    struct Case {
        // A reference to the static itself, so the table checks the live string and not a copy.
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
    // The order of the rows is part of the test: row i must hold the enumerator with value i, from
    // bullets at 0 to fuel at 5. Adding a kind in the middle of the enum shifts the later numbers
    // and fails here.
    const std::vector<std::pair<N, const std::string*>> kinds{
        {N::bullets, &GlobalClass::Bullets}, {N::guidedmissile, &GlobalClass::GuidedMissile},
        {N::missile, &GlobalClass::Missile}, {N::minirocket, &GlobalClass::MiniRocket},
        {N::laser, &GlobalClass::Laser},     {N::fuel, &GlobalClass::Fuel}};
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(int(kinds[i].first), int(i));
        EXPECT_EQ(GlobalClass::KeyOf(kinds[i].first), *kinds[i].second);
    }
    EXPECT_EQ(engine::EnumName(GlobalClass::ScreenPanel::MainMenu), "MainMenu");
    // The numbers are checked as well as the names, so reordering these enums does not go
    // unnoticed.
    EXPECT_EQ(int(GlobalClass::ScreenPanel::ModeSelection), 1);
    EXPECT_EQ(engine::EnumParse<GlobalClass::CharacterType>("Enemy"), GlobalClass::CharacterType::Enemy);
    EXPECT_EQ(int(GlobalClass::CharacterType::Enemy), 1);
}

TEST(GlobalClassTest, EmptyStoreReadsDefaultsAndReadingNeverWrites) {
    auto prefs = store::PrefStore::OpenInMemory();
    EXPECT_EQ(Keys::Read(*prefs, Keys::Volume), 1.0f);
    // A skin defaults to -1, not 0, because 0 is a usable index and could not also mean that
    // nothing was saved.
    EXPECT_EQ(Keys::ReadSkin(*prefs, "Tank2Skin"), -1);
    EXPECT_EQ(Keys::Read(*prefs, Keys::LevelNo), 0);
    EXPECT_EQ(Keys::Read(*prefs, Keys::TotalCoin), 0);
    EXPECT_EQ(Keys::ReadOwned(*prefs, "Pirate"), 0);
    // A read that stored its default would make HasKey true, and "never saved" could no longer be
    // told from "saved as the default".
    for (const char* key : {"Volume", "Tank2Skin", "LevelNo", "TotalCoin", "Pirate"})
        EXPECT_FALSE(prefs->HasKey(key)) << key;

    // Saved values take the place of the defaults -1 and 1.0. The float can be compared exactly
    // because 0.25 has an exact binary form.
    prefs->SetInt("Tank2Skin", 3);
    prefs->SetFloat("Volume", 0.25f);
    EXPECT_EQ(Keys::ReadSkin(*prefs, "Tank2Skin"), 3);
    EXPECT_EQ(Keys::Read(*prefs, Keys::Volume), 0.25f);
}

TEST(GlobalClassTest, CountersAreReadAddWriteAndWrapAt32Bits) {
    auto prefs = store::PrefStore::OpenInMemory();
    EXPECT_EQ(Keys::Add(*prefs, Keys::TotalCoin, 25), 25);
    EXPECT_EQ(prefs->GetInt("TotalCoin"), 25);
    // 2147483647 + 1 must come back, and be stored, as -2147483648, and adding -1 to that returns
    // to 2147483647. Signed overflow is undefined in C++, so a plain int sum would not guarantee
    // this.
    prefs->SetInt("TotalCoin", INT_MAX);
    EXPECT_EQ(Keys::Add(*prefs, Keys::TotalCoin, 1), INT_MIN);
    EXPECT_EQ(prefs->GetInt("TotalCoin"), INT_MIN);
    EXPECT_EQ(Keys::Add(*prefs, Keys::TotalCoin, -1), INT_MAX);
}

TEST(GlobalClassTest, DescribeListsEveryStaticInDeclaredOrder) {
    // Registration has to come first, as Find looks the class up in the registry. The assertion
    // then stops the test before a null cls is dereferenced.
    RegisterGameTypes(engine::TypeRegistry::Global());
    const engine::ClassInfo* cls = engine::TypeRegistry::Global().Find("GlobalClass");
    ASSERT_NE(cls, nullptr);
    std::vector<std::string> names;
    for (const auto& s : cls->statics) names.push_back(s.name);
    // The whole list is compared, order included, so adding, removing or moving a described static
    // means editing it here too. It also holds statics that are not key names, such as PickedItem
    // and EnemiesKilled.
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

    // Set after cls was found, so the 4 read below shows that write takes the current value of the
    // static and not one kept from registration. StaticsReset puts the statics back before the
    // next test.
    GlobalClass::Cur_Enemy = 4;
    EXPECT_EQ(cls->FindStatic("Cur_Enemy")->write(nullptr), 4);
    EXPECT_EQ(cls->FindStatic("TotalCash")->write(nullptr), "TotalCoin");
    EXPECT_TRUE(cls->FindStatic("Obj")->write(nullptr).is_null());
}

// Saved indexes read by two components of one scene, as a mission's controller, gun and intro read
// the chosen tank.
class SavedIndexTest : public enginetest::EngineFixture {
   protected:
    // Two nodes with one probe each give the tests two separate readers in the same scene. The
    // scene has to be added before Boot can start in it.
    void SetUp() override {
        AddScene("Main", R"({"nodes": [{"name": "A", "components": [{"type": "EngineFixtureTraceProbe"}]},
                                       {"name": "B", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
        Boot("Main");
    }
    // Finds the node by name at each call, so after a reload or another Boot the caller gets the
    // component of the scene now running. Don't hold the reference across either.
    const engine::Component& Reader(const char* name) const {
        return *NodeAt(name).GetComponent<enginetest::TraceProbe>();
    }
    // Returns the warnings printed since the last call. It scans from seen to the end, keeps the
    // lines that start with "[warning] " and then moves seen past everything, so a line is handed
    // out once. This relies on printed only growing: were it cleared, seen would point beyond the
    // new lines.
    std::vector<std::string> TakeWarnings() {
        std::vector<std::string> warnings;
        for (size_t i = seen; i < printed.size(); ++i)
            if (printed[i].rfind("[warning] ", 0) == 0) warnings.push_back(printed[i]);
        seen = printed.size();
        return warnings;
    }
    // Index in printed of the first line that TakeWarnings has not looked at yet.
    size_t seen = 0;
};

TEST_F(SavedIndexTest, AnIndexOutsideItsListReadsAsTheDefault) {
    struct Case {
        Keys::IntKey key;
        int stored;  // INT_MIN + 1: not stored (before any value of that key)
        size_t entries;
        int read;
        bool warns;
    };
    // INT_MIN is itself one of the stored values below, so the marker for "not stored" is the
    // number next to it.
    const int none = INT_MIN + 1;
    // With 5 entries the valid indexes are 0 to 4: 4 reads as 4 in silence, while 5 and -1 read as
    // the default 0 with a warning. For a skin the default -1 lies outside the list yet is a legal
    // saved value, so it gives no warning, but -2 does.
    const Case cases[] = {
        {Keys::SelectedTank, none, 5, 0, false},
        {Keys::SelectedTank, 4, 5, 4, false},
        {Keys::SelectedTank, 5, 5, 0, true},
        {Keys::SelectedTank, -1, 5, 0, true},
        {Keys::SelectedTank, INT_MIN, 5, 0, true},
        {Keys::SelectedTank, INT_MAX, 5, 0, true},
        {Keys::SkinKey("Skin"), none, 3, -1, false},
        {Keys::SkinKey("Skin"), -1, 3, -1, false},
        {Keys::SkinKey("Skin"), 2, 3, 2, false},
        {Keys::SkinKey("Skin"), 3, 3, -1, true},
        {Keys::SkinKey("Skin"), -2, 3, -1, true},
        {Keys::WornFlag, none, 4, -1, false},
        {Keys::Mode, 2, 2, 0, true},
        {Keys::Mode, 1, 2, 1, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.key.name) + " " + std::to_string(c.stored);
        if (c.stored != none) prefs->SetInt(c.key.name, c.stored);
        EXPECT_EQ(Keys::ReadIndex(Reader("A"), c.key, c.entries, "List"), c.read) << what;
        // The full text is compared. A stored SelectedTank of 5 must give: saved "SelectedTank" is
        // 5, outside List (5 entries): read as 0. "List" is just the label passed to ReadIndex.
        const std::vector<std::string> expected{
            "[warning] saved \"" + std::string(c.key.name) + "\" is " + std::to_string(c.stored) + ", outside List (" +
            std::to_string(c.entries) + " entries): read as " + std::to_string(c.read)};
        // Taking the warnings in each row keeps one row's output from being counted against the
        // next, and a row without a warning must print none at all.
        EXPECT_EQ(TakeWarnings(), c.warns ? expected : std::vector<std::string>{}) << what;
        EXPECT_EQ(prefs->HasKey(c.key.name), c.stored != none) << what << ": reading never writes";
    }
}

TEST_F(SavedIndexTest, TheChosenLevelIsOneOfTheLevelsOrNone) {
    // Levels count from 1 and the last is included, so with 20 levels 20 is accepted and 21 is
    // not, unlike the entry count of ReadIndex. 0 stands for no level and is accepted in silence.
    for (auto [stored, read] : {std::pair{0, 0}, {1, 1}, {20, 20}, {21, 0}, {-1, 0}, {INT_MIN, 0}}) {
        prefs->SetInt("LevelNo", stored);
        EXPECT_EQ(Keys::ReadLevel(Reader("A"), 20), read) << stored;
        // A value that comes back changed was rejected, which must cost exactly one warning.
        EXPECT_EQ(TakeWarnings().size(), stored == read ? 0u : 1u) << stored;
    }
}

TEST_F(SavedIndexTest, TheChosenBaseMissionIsNeverPastTheHighestOpened) {
    struct Case {
        int selected, opened;
        int readOpened, readSelected;
        std::vector<std::string> warnings;
    };
    const std::string past = "[warning] saved \"SelectedBaseMission\" is ";
    // The opened mission is first brought into 0 to 4, and the selected one is then held against
    // that result. With 1 selected and -1 opened, opened reads as 0, so 1 is past it and reads as
    // 0 too, giving two warnings in that order. With 5 selected and 4 opened, only the list bound
    // is reported.
    const Case cases[] = {
        {0, 0, 0, 0, {}},
        {2, 3, 3, 2, {}},
        {4, 4, 4, 4, {}},
        {3, 0, 0, 0, {past + "3, past \"OpenedMission\" 0: read as 0"}},
        {1, 5, 4, 1, {"[warning] saved \"OpenedMission\" is 5, past the last base mission: read as 4"}},
        {1,
         -1,
         0,
         0,
         {"[warning] saved \"OpenedMission\" is -1, below the first base mission: read as 0",
          past + "1, past \"OpenedMission\" 0: read as 0"}},
        {5, 4, 4, 0, {past + "5, outside Missions (5 entries): read as 0"}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.selected) + "/" + std::to_string(c.opened);
        prefs->SetInt("SelectedBaseMission", c.selected);
        prefs->SetInt("OpenedMission", c.opened);
        // Reading the selection also reads the opened mission and reports it if it is bad. The
        // direct read that follows must add no second warning for the same value.
        EXPECT_EQ(Keys::ReadSelectedBaseMission(Reader("A"), 5, "Missions"), c.readSelected) << what;
        EXPECT_EQ(Keys::ReadOpenedMission(Reader("A")), c.readOpened) << what;
        EXPECT_EQ(TakeWarnings(), c.warnings) << what;
        // Only the value returned is corrected; the store keeps the bad number.
        EXPECT_EQ(prefs->GetInt("SelectedBaseMission"), c.selected) << what;
        EXPECT_EQ(prefs->GetInt("OpenedMission"), c.opened) << what;
    }
}

// One warning however many components of the scene read the key, and one again in the next scene.
TEST_F(SavedIndexTest, AScenesReadersWarnOnceAndTheNextSceneWarnsAgain) {
    const std::vector<std::string> warning{
        "[warning] saved \"SelectedTank\" is 9, outside List (5 entries): read as 0"};
    prefs->SetInt("SelectedTank", 9);
    // Six reads of the same bad value, from two components over three rounds, must leave a single
    // warning.
    for (int frame = 0; frame < 3; ++frame)
        for (const char* reader : {"A", "B"})
            EXPECT_EQ(Keys::ReadIndex(Reader(reader), Keys::SelectedTank, 5, "List"), 0);
    EXPECT_EQ(TakeWarnings(), warning);

    prefs->SetInt("SelectedTank", -4);
    EXPECT_EQ(Keys::ReadIndex(Reader("B"), Keys::SelectedTank, 5, "List"), 0);
    EXPECT_EQ(TakeWarnings().size(), 1u) << "another value warns again";
    // Back to the first bad value, so the new scene is seen to repeat a warning that the old one
    // had already given.
    prefs->SetInt("SelectedTank", 9);

    // LoadScene only asks for the load; CompletePendingLoad carries it out, so the readers below
    // belong to the new scene.
    eng->scenes.LoadScene("Main");
    eng->CompletePendingLoad();
    for (const char* reader : {"A", "B"}) Keys::ReadIndex(Reader(reader), Keys::SelectedTank, 5, "List");
    EXPECT_EQ(TakeWarnings(), warning);

    // Another run of the game warns on its own.
    Boot("Main");
    // Nothing is saved again after Boot, so the 9 has to be still in the store from the run
    // before.
    Keys::ReadIndex(Reader("A"), Keys::SelectedTank, 5, "List");
    EXPECT_EQ(TakeWarnings(), warning);
}

}  // namespace
