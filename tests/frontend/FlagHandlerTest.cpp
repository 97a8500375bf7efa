/*
 * Drives the main menu's flag shop with taps and judges it by the stored prefs, the entry labels
 * and the texture on the Tank_Flag material. The tests seed prefs first and then start the scene,
 * so the menu comes up with the balance and ownership they need. Two indexes matter throughout:
 * SlctdFlag changes on a purchase as well as on a choice, while WornFlag changes only on a choice
 * and decides what goes up at the next start. The last test runs no game: it passes small scenes
 * to CheckScene and reads the messages.
 */
#include "frontend/FlagHandler.h"

#include <gtest/gtest.h>

#include "helpers/CheckScene.h"
#include "helpers/FrontRun.h"
#include "platform/engine/Presentation.h"

namespace {

const std::string kShop = "Canvas/FlagShop";
const std::string kPanel = kShop + "/Panel";
const std::string kBuy = kPanel + "/BuyBtn", kOutOfCash = kPanel + "/OutOfCash";
// The order is a contract: a position here is the entry's index in the shop and the number kept in
// SlctdFlag and WornFlag. Each name is also the pref key that marks the flag as owned.
const char* kFlags[] = {"Pirate", "Flag_Falcon", "Flag_Wolf", "Flag_Dragon"};

std::string Entry(int i) { return kPanel + "/Content/" + kFlags[i]; }

class FlagHandlerTest : public ::testing::Test {
   protected:
    // With 0 coins TotalCoin is not written at all, so the menu starts as on a first run. Other
    // prefs a test needs must be set before this call, because it starts the scene.
    void Open(int coins = 0) {
        if (coins) run.Prefs().SetInt("TotalCoin", coins);
        run.Start("Main_Menu");
        run.Tap("Canvas/MainPanel/FlagShopBtn");
    }
    std::string Label(int i) { return run.Text(Entry(i) + "/Tag/Label"); }
    // Reads the material by name and not through a node, so it also works after another scene has
    // been loaded.
    std::string Flag() { return run.MaterialTexture("Tank_Flag"); }
    FrontRun run;
};

TEST_F(FlagHandlerTest, FirstRunOwnsThePirateFlagAndPricesTheOthers) {
    Open();
    EXPECT_TRUE(run.Active(kPanel));
    EXPECT_EQ(run.Prefs().GetInt("Pirate"), 1);
    EXPECT_EQ(Label(0), "Owned");
    EXPECT_EQ(Label(1), "150");
    EXPECT_EQ(Label(2), "300");
    EXPECT_EQ(Label(3), "500");
    EXPECT_EQ(Flag(), "PirateFlag");
    // The default flag is up without being recorded as a selection.
    EXPECT_FALSE(run.Prefs().HasKey("SlctdFlag"));
}

TEST_F(FlagHandlerTest, ABalanceAtThePriceBuysTheFlagWhichIsWornOnceChosen) {
    Open(150);
    run.Tap(Entry(1));
    EXPECT_TRUE(run.Active(kBuy));
    EXPECT_EQ(Flag(), "PirateFlag") << "a flag not owned is not previewed";
    run.Tap(kBuy);
    // The fallback of -1 tells a stored balance of 0 (150 - 150) from a missing key.
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin", -1), 0);
    EXPECT_EQ(run.Prefs().GetInt("Flag_Falcon"), 1);
    EXPECT_EQ(run.Prefs().GetInt("SlctdFlag"), 1);
    EXPECT_FALSE(run.Prefs().HasKey("WornFlag")) << "a flag bought is not chosen";
    EXPECT_EQ(Label(1), "Owned");
    EXPECT_FALSE(run.Active(kBuy));
    EXPECT_FALSE(run.Active(kOutOfCash));
    EXPECT_EQ(Flag(), "PirateFlag") << "buying does not put the flag up";

    // Limits the log comparison below to what the second tap prints.
    size_t mark = run.Mark();
    run.Tap(Entry(1));
    EXPECT_EQ(Flag(), "FalconFlag");
    EXPECT_EQ(run.Since(mark, "[log]"), std::vector<std::string>{"[log] Flag Is Purchased...."});
}

TEST_F(FlagHandlerTest, OneCoinShortOpensTheOutOfCashPanelOnly) {
    Open(299);
    run.Tap(Entry(2));
    run.Tap(kBuy);
    EXPECT_TRUE(run.Active(kOutOfCash));
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 299);
    EXPECT_FALSE(run.Prefs().HasKey("Flag_Wolf"));
    EXPECT_FALSE(run.Prefs().HasKey("SlctdFlag"));
    EXPECT_EQ(Label(2), "300");
    EXPECT_TRUE(run.Active(kBuy));
}

TEST_F(FlagHandlerTest, ChoosingAnOwnedFlagPutsItUpAnUnownedOneOnlyOffersIt) {
    run.Prefs().SetInt("Flag_Dragon", 1);
    Open();
    run.Tap(Entry(3));
    EXPECT_EQ(run.Prefs().GetInt("SlctdFlag"), 3);
    EXPECT_EQ(run.Prefs().GetInt("WornFlag"), 3);
    EXPECT_EQ(Flag(), "DragonFlag");
    EXPECT_FALSE(run.Active(kBuy));
    run.Tap(Entry(2));
    // Tapping the unowned wolf, index 2, must leave both indexes at the dragon's 3.
    EXPECT_EQ(run.Prefs().GetInt("SlctdFlag"), 3);
    EXPECT_EQ(run.Prefs().GetInt("WornFlag"), 3);
    EXPECT_EQ(Flag(), "DragonFlag");
    EXPECT_TRUE(run.Active(kBuy));
    EXPECT_EQ(Label(2), "300");

    // The shared material: the garage's tanks fly the same flag.
    run.Load("TankSelection");
    // Sharing is shown in two steps: the tank's flag uses the material of this name, and that
    // material still carries the dragon.
    EXPECT_EQ(run.Get<engine::MeshRenderer>("Showroom/Tank_0/Flag").material.Name(), "Tank_Flag");
    EXPECT_EQ(Flag(), "DragonFlag");
}

// A bought flag is not worn until it is chosen, after the menu loads again too: the menu puts back
// the flag chosen last, not the one bought last.
TEST_F(FlagHandlerTest, ABoughtFlagIsNotWornAfterTheMenuLoadsAgainUntilItIsChosen) {
    run.Prefs().SetInt("Flag_Dragon", 1);
    Open(150);
    run.Tap(Entry(3));
    run.Tap(Entry(1));
    run.Tap(kBuy);
    // The purchase moved SlctdFlag from 3 to 1, so a menu that restored from this key would
    // wrongly raise the falcon after the reload.
    EXPECT_EQ(run.Prefs().GetInt("SlctdFlag"), 1);
    EXPECT_EQ(Flag(), "DragonFlag");

    run.Load("Main_Menu");
    EXPECT_EQ(Flag(), "DragonFlag") << "the flag chosen before the purchase stays up";
    run.Tap("Canvas/MainPanel/FlagShopBtn");
    run.Tap(Entry(1));
    run.Load("Main_Menu");
    EXPECT_EQ(Flag(), "FalconFlag");
}

struct StoredFlag {
    int slctd;  // -1: not stored
    int worn;   // -1: not stored
    int ownedWolf;
    const char* flag;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoredFlag; without it a failing case would be shown as raw bytes.
void PrintTo(const StoredFlag& f, std::ostream* os) {
    *os << "SlctdFlag " << f.slctd << ", WornFlag " << f.worn << (f.ownedWolf ? ", wolf owned" : "");
}

class FlagRestartTest : public FlagHandlerTest, public ::testing::WithParamInterface<StoredFlag> {};

// The menu puts the last chosen flag back at every start, as the garage does for skins; an index
// that names no owned flag (a store edited by hand) leaves the default, and so does a flag only
// bought (the index of the last purchase).
TEST_P(FlagRestartTest, TheLastChosenFlagGoesBackUpAtTheNextStart) {
    if (GetParam().slctd >= 0) run.Prefs().SetInt("SlctdFlag", GetParam().slctd);
    // Compares with -1 exactly, unlike the line above, so that -2 really is stored and tests a
    // negative index.
    if (GetParam().worn != -1) run.Prefs().SetInt("WornFlag", GetParam().worn);
    if (GetParam().ownedWolf) run.Prefs().SetInt("Flag_Wolf", 1);
    run.Start("Main_Menu");
    EXPECT_EQ(Flag(), GetParam().flag);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{});
}

// The pirate cases cover, in order: wolf bought but never chosen, pirate chosen after buying the
// wolf, wolf chosen but not owned, an index past the four flags, and a negative index.
INSTANTIATE_TEST_SUITE_P(Stored, FlagRestartTest,
                         ::testing::Values(StoredFlag{2, 2, 1, "WolfFlag"}, StoredFlag{-1, 2, 1, "WolfFlag"},
                                           StoredFlag{2, -1, 1, "PirateFlag"}, StoredFlag{2, 0, 1, "PirateFlag"},
                                           StoredFlag{-1, 2, 0, "PirateFlag"}, StoredFlag{-1, 9, 1, "PirateFlag"},
                                           StoredFlag{-1, -2, 1, "PirateFlag"}));

TEST(FlagHandlerCheckTest, AShopNeedsThePirateFlagAndAnEntryPerFlag) {
    // All_Flags has two flags in every scene; only the first one's name and the number of children
    // under Content vary. With 2 entries the children are E0 and E1.
    auto scene = [](const std::string& name, int entries) {
        std::string children;
        for (int i = 0; i < entries; ++i)
            children += std::string(i ? "," : "") + R"({"name": "E)" + std::to_string(i) + "\"}";
        return R"({"nodes": [{"name": "Shop", "components": [{"type": "FlagHandler", "Content": "Content",
            "All_Flags": [{"Name": ")" +
               name + R"(", "FlagsTextures": "PirateFlag", "FlagPrice": 0},
                          {"Name": "B", "FlagsTextures": "WolfFlag", "FlagPrice": 5}]}]},
            {"name": "Content", "children": [)" +
               children + "]}]}";
    };
    EXPECT_EQ(CheckScene(scene("Pirate", 2)).code, 0);
    // Keeps two entries, so the flag's name is the only rule broken.
    CheckResult noPirate = CheckScene(scene("Parrot", 2));
    EXPECT_NE(noPirate.out.find("Probe.json: /nodes/0/components/0/All_Flags: expected a flag named \"Pirate\""),
              std::string::npos)
        << noPirate.out;
    CheckResult fewEntries = CheckScene(scene("Pirate", 1));
    EXPECT_NE(
        fewEntries.out.find("Probe.json: /nodes/0/components/0/Content: expected at least 2 entries, one per flag of "
                            "All_Flags, found 1"),
        std::string::npos)
        << fewEntries.out;
}

}  // namespace
