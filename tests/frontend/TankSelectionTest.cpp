/*
 * Plays the garage scene through its buttons: looking at tanks, buying tanks and skins, previewing
 * paint, and leaving for a mission. State lives in the preferences (coins, owned tanks, owned
 * skins, the chosen skin of each tank) and is read back when the scene starts, so tests set it
 * before Open and start the scene again to see what lasts. What the player sees is read from node
 * visibility and from the texture on each tank's material. The last test checks, through
 * CheckScene, that a garage with lists too short for its tanks and skin slots is refused.
 */
#include "frontend/TankSelection.h"

#include <gtest/gtest.h>

#include <climits>

#include "helpers/CheckScene.h"
#include "helpers/FrontRun.h"
#include "tests/ads/AdCalls.h"

namespace {

const std::string kCanvas = "Canvas";
const std::string kBuy = kCanvas + "/BuyBtn", kSelect = kCanvas + "/SelectBtn", kLock = kCanvas + "/LockImg";
const std::string kOutOfCash = kCanvas + "/OutOfCashPanel", kDefault = kCanvas + "/DefaultSkinBtn";

std::string TankBtn(int i) { return kCanvas + "/TankList/Tank_" + std::to_string(i); }
std::string SkinBtn(int tank, int k) {
    return kCanvas + "/SkinPanels/Panel_" + std::to_string(tank) + "/Skin_" + std::to_string(k);
}
using adcalls::operator+;
using M = MediationSettings;

std::string SkinBuy(int k) { return kCanvas + "/SkinBuyBtns/Buy_" + std::to_string(k); }

class TankSelectionTest : public ::testing::Test {
   protected:
    // A balance of 0 is not written, so the key stays absent as for a new player. Calling Open
    // again within one test reloads the scene but keeps the preferences.
    void Open(int coins = 0) {
        if (coins) run.Prefs().SetInt("TotalCoin", coins);
        run.Start("TankSelection");
        // Purchases compare with the balance read in the frame's update.
        run.Frames(1);
    }
    TankSelection& Garage() { return run.Get<TankSelection>("Garage"); }
    std::string Price() { return run.Text(kCanvas + "/TankPrice"); }
    std::string Paint(const std::string& material) { return run.MaterialTexture(material); }
    FrontRun run;
};

TEST_F(TankSelectionTest, ANewPlayerOwnsTheFirstTankOnly) {
    Open();
    EXPECT_EQ(run.Text(kCanvas + "/Coins/Amount"), "0");
    EXPECT_EQ(Garage().Cur_Tank, 0);
    EXPECT_TRUE(run.Active(kSelect));
    EXPECT_FALSE(run.Active(kBuy));
    EXPECT_FALSE(run.Active(kLock));
    EXPECT_EQ(Price(), "");
    EXPECT_EQ(Paint("Jackal_Body"), "Jackal_Factory");
    EXPECT_TRUE(run.Active("Showroom/Tank_0"));
    EXPECT_FALSE(run.Pressable(TankBtn(0)));
    std::vector<std::string> lines = run.Since(0);
    // Drops what was logged before the garage scene began, so only the garage's own ad calls are
    // compared.
    lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "[scene] TankSelection"));
    EXPECT_EQ(adcalls::OnlyAds(lines),
              adcalls::RequestInterstitial(M::interOnSelectionAdUnitId, false) + adcalls::Banner(false));

    for (int i = 1; i < 5; ++i) {
        run.Tap(TankBtn(i));
        EXPECT_TRUE(run.Active(kLock)) << i;
        EXPECT_TRUE(run.Active(kBuy)) << i;
        EXPECT_FALSE(run.Active(kSelect)) << i;
        EXPECT_EQ(Price(), std::to_string(Garage().AllTanks[size_t(i)].TankPrice));
        // Exactly one showroom tank and one skin panel may be on at a time, and the button of the
        // tank on show is the only one that cannot be pressed.
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(run.Active("Showroom/Tank_" + std::to_string(j)), i == j) << i << " " << j;
            EXPECT_EQ(run.Active(kCanvas + "/SkinPanels/Panel_" + std::to_string(j)), i == j) << i << " " << j;
            EXPECT_EQ(run.Pressable(TankBtn(j)), i != j) << i << " " << j;
        }
    }
    // Two levels won are not enough for the second tank; three are.
    EXPECT_GT(Garage().AllTanks[1].TankPrice, 100 + 150);
    // With the line above, the price must lie over 250 and at most 450; the 400 that
    // TankPurchaseTest relies on fits.
    EXPECT_LE(Garage().AllTanks[1].TankPrice, 100 + 150 + 200);
}

struct PurchaseCase {
    const char* what;
    // Added to the price of 400 to get the starting balance: 0 gives 400, -1 gives 399 and 25
    // gives 425. After a purchase it is also exactly what remains.
    int balanceOverPrice;
    bool bought;
};

class TankPurchaseTest : public TankSelectionTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(TankPurchaseTest, ABalanceAtThePriceBuysOneCoinShortChangesNothing) {
    const int price = 400;
    Open(price + GetParam().balanceOverPrice);
    run.Tap(TankBtn(1));
    // The balance was worked out from the constant before the garage was open, so the test stops
    // here if the scene's price differs. Otherwise the cases would no longer sit at the edge.
    ASSERT_EQ(Garage().AllTanks[1].TankPrice, price);
    run.Tap(kBuy);
    if (GetParam().bought) {
        EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), GetParam().balanceOverPrice);
        EXPECT_EQ(Garage().TotalCash, GetParam().balanceOverPrice);
        EXPECT_EQ(run.Prefs().GetInt("Tank_Scorpion"), 1);
        EXPECT_TRUE(Garage().AllTanks[1].IsPurchased);
        EXPECT_FALSE(run.Active(kBuy));
        EXPECT_FALSE(run.Active(kLock));
        EXPECT_TRUE(run.Active(kSelect));
        EXPECT_EQ(Price(), "");
        EXPECT_FALSE(run.Active(kOutOfCash));
    } else {
        EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), price - 1);
        // HasKey is stricter than reading a 0: a refused purchase must not write the ownership key
        // at all.
        EXPECT_FALSE(run.Prefs().HasKey("Tank_Scorpion"));
        EXPECT_TRUE(run.Active(kOutOfCash));
        EXPECT_TRUE(run.Active(kBuy));
        EXPECT_EQ(Price(), "400");
    }
}

// The last argument turns the what text into the test name, so it may hold only letters and digits
// and must differ between cases.
INSTANTIATE_TEST_SUITE_P(Balances, TankPurchaseTest,
                         ::testing::Values(PurchaseCase{"exactly", 0, true}, PurchaseCase{"short", -1, false},
                                           PurchaseCase{"more", 25, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(TankSelectionTest, ASkinBoughtBeforeItsTankIsWornOnceTheTankIsOwned) {
    Open(1000);
    run.Tap(TankBtn(1));
    // Tapping a skin that is not owned puts it on the tank as a preview and shows its buy button;
    // no coins move until that button is tapped.
    run.Tap(SkinBtn(1, 0));
    EXPECT_EQ(Paint("Scorpion_Body"), "Scorpion_Sand") << "previewed";
    EXPECT_TRUE(run.Active(SkinBuy(0)));
    run.Tap(SkinBuy(0));
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 800);
    EXPECT_EQ(run.Prefs().GetInt("Scorpion_Sand"), 1);
    // The skin's index is stored as the tank's choice even though the tank itself is not owned.
    // Index 0 is a real choice, hence the default of -1.
    EXPECT_EQ(run.Prefs().GetInt("Tank_Scorpion_Skin", -1), 0);
    EXPECT_FALSE(run.Active(kSelect)) << "the tank is not owned yet";
    EXPECT_FALSE(run.Active(SkinBuy(0)));

    // The skin cost 200 of the 1000 coins. A frame passes so that the next purchase compares with
    // the 800 now stored, and the tank then takes 400 of them.
    run.Frames(1);
    run.Tap(kBuy);
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 400);
    EXPECT_EQ(Paint("Scorpion_Body"), "Scorpion_Factory") << "right after the purchase";

    // Starting the scene again reads the stored choice back. The factory paint seen right after
    // the purchase is not saved over it.
    run.Start("TankSelection");
    run.Tap(TankBtn(1));
    EXPECT_EQ(Paint("Scorpion_Body"), "Scorpion_Sand");
    EXPECT_TRUE(run.Active(kSelect));
}

TEST_F(TankSelectionTest, APreviewedSkinHidesSelectUntilTheDefaultPaintComesBack) {
    run.Prefs().SetInt("Jackal_Tiger", 1);
    run.Prefs().SetInt("Tank_Jackal_Skin", 1);
    // Both the ownership of the skin and its index are stored before the scene starts, so the tank
    // comes up in Jackal_Tiger rather than factory paint.
    Open();
    EXPECT_EQ(Paint("Jackal_Body"), "Jackal_Tiger") << "the stored skin";
    run.Tap(SkinBtn(0, 2));
    EXPECT_EQ(Paint("Jackal_Body"), "Jackal_Night");
    EXPECT_FALSE(run.Active(kSelect));
    EXPECT_TRUE(run.Active(SkinBuy(2)));
    // The previewed skin's own button is disabled while its paint is on show, and going back to
    // the default paint below enables it again.
    EXPECT_FALSE(run.Pressable(SkinBtn(0, 2)));
    EXPECT_EQ(run.Text(kCanvas + "/SkinPrices/Price_2"), "500");

    run.Tap(kDefault);
    EXPECT_EQ(Paint("Jackal_Body"), "Jackal_Factory");
    EXPECT_TRUE(run.Active(kSelect));
    EXPECT_FALSE(run.Active(SkinBuy(2)));
    EXPECT_TRUE(run.Pressable(SkinBtn(0, 2)));
    EXPECT_EQ(run.Prefs().GetInt("Tank_Jackal_Skin"), 1) << "the default paint lasts for this run only";

    // An owned skin picked on an owned tank is the new choice.
    run.Tap(SkinBtn(0, 1));
    // Skin 1 is already owned, so it brings no buy button and does not hide the select button,
    // unlike the preview of skin 2.
    EXPECT_TRUE(run.Active(kSelect));
    EXPECT_FALSE(run.Active(SkinBuy(1)));
    EXPECT_EQ(run.Prefs().GetInt("Tank_Jackal_Skin"), 1);
}

// The fifth tank has two painted materials, body and exterior. Each way of changing paint (stored
// skin, preview, default) has to change both.
TEST_F(TankSelectionTest, TheFifthTanksExteriorFollowsEveryPaint) {
    run.Prefs().SetInt("Tank_Titan", 1);
    run.Prefs().SetInt("Titan_Tiger", 1);
    run.Prefs().SetInt("Tank_Titan_Skin", 1);
    Open();
    EXPECT_EQ(Paint("Titan_Exterior"), "Titan_Exterior_Factory") << "not shown yet";
    run.Tap(TankBtn(4));
    EXPECT_EQ(Paint("Titan_Body"), "Titan_Tiger");
    EXPECT_EQ(Paint("Titan_Exterior"), "Titan_Exterior_Tiger");
    run.Tap(SkinBtn(4, 2));
    EXPECT_EQ(Paint("Titan_Exterior"), "Titan_Exterior_Night");
    run.Tap(kDefault);
    EXPECT_EQ(Paint("Titan_Body"), "Titan_Factory");
    EXPECT_EQ(Paint("Titan_Exterior"), "Titan_Exterior_Factory");
    // Other tanks leave the exterior alone.
    run.Tap(SkinBtn(4, 0));
    run.Tap(TankBtn(0));
    run.Tap(SkinBtn(0, 2));
    // The exterior keeps the Sand preview from the fifth tank, although the first tank has since
    // been shown and given Night.
    EXPECT_EQ(Paint("Titan_Exterior"), "Titan_Exterior_Sand");
}

// A store edited by hand, or written by a build with more skins.
TEST_F(TankSelectionTest, AStoredSkinOutsideTheListShowsTheDefaultPaint) {
    // The values cover the first index past skins 0 to 2, a far larger one, the largest int and a
    // negative one. All run in one FrontRun, so the closing error check covers the earlier passes
    // too.
    for (int stored : {3, 99, INT_MAX, -7}) {
        run.Prefs().SetInt("Tank_Jackal_Skin", stored);
        run.Prefs().SetInt("Tank_Titan", 1);
        run.Prefs().SetInt("Tank_Titan_Skin", stored);
        Open();
        EXPECT_EQ(Paint("Jackal_Body"), "Jackal_Factory") << stored;
        run.Tap(TankBtn(4));
        EXPECT_EQ(Paint("Titan_Body"), "Titan_Factory") << stored;
        EXPECT_EQ(Paint("Titan_Exterior"), "Titan_Exterior_Factory") << stored;
        EXPECT_TRUE(run.Active(kSelect)) << stored;
        // Back from a previewed paint: the tank shows its default, not the preview.
        run.Tap(SkinBtn(4, 2));
        run.Tap(TankBtn(0));
        run.Tap(TankBtn(4));
        EXPECT_EQ(Paint("Titan_Body"), "Titan_Factory") << stored;
        EXPECT_EQ(Paint("Titan_Exterior"), "Titan_Exterior_Factory") << stored;
        EXPECT_EQ(run.Errors(), std::vector<std::string>{}) << stored;
    }
}

struct SelectCase {
    int baseMission;
    const char* scene;
};

class TankSelectTest : public TankSelectionTest, public ::testing::WithParamInterface<SelectCase> {};

// The tank index is stored on the tap itself, while the scene changes on frame 120, two seconds at
// 60 frames a second. The checks at 119 and 120 frames pin the delay from both sides.
TEST_P(TankSelectTest, SelectStoresTheTankAndLoadsTheMissionTwoSecondsLater) {
    run.Prefs().SetInt("BaseMission", GetParam().baseMission);
    run.Prefs().SetInt("Tank_Rhino", 1);
    Open();
    run.Tap(TankBtn(2));
    // Taken after the tank was tapped, so the list compared below starts with the click of the
    // select button.
    size_t mark = run.Mark();
    run.Tap(kSelect);
    EXPECT_EQ(run.Prefs().GetInt("SelectedTank"), 2);
    EXPECT_TRUE(run.Active(kCanvas + "/Loading"));
    EXPECT_EQ(adcalls::Of(run.Since(mark)),
              std::vector<std::string>{"[audio] Click"} +
                  adcalls::Interstitial(M::interOnSelectionAdUnitId, "show Selection", true, false));
    run.Frames(119);
    EXPECT_EQ(run.Scene(), "TankSelection");
    run.Frames(1);
    EXPECT_EQ(run.Scene(), GetParam().scene);
}

// Only a BaseMission of exactly 1 leads to DeserScene 1. The case with 2 shows that other nonzero
// values go to Mission, as 0 does.
INSTANTIATE_TEST_SUITE_P(Scenes, TankSelectTest,
                         ::testing::Values(SelectCase{1, "DeserScene 1"}, SelectCase{0, "Mission"},
                                           SelectCase{2, "Mission"}));

TEST_F(TankSelectionTest, BackGoesToTheMenu) {
    Open();
    run.Tap(kCanvas + "/BackBtn");
    EXPECT_EQ(run.Scene(), "Main_Menu");
}

TEST_F(TankSelectionTest, TheCoinGiftWrapsAsEveryCounterDoes) {
    Open(INT_MAX - 50000);
    Garage().AdCash();
    // The gift is 100000 coins. From INT_MAX - 50000, the first 50000 reach INT_MAX, one more
    // wraps to INT_MIN, and the remaining 49999 count up from there.
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), INT_MIN + 49999);
    EXPECT_EQ(Garage().TotalCash, INT_MIN + 49999);
    run.Frames(1);
    EXPECT_EQ(run.Text(kCanvas + "/Coins/Amount"), std::to_string(INT_MIN + 49999));
}

// A garage whose lists do not reach as far as they are indexed is refused with the place named.
TEST(TankSelectionCheckTest, ListsMustCoverEveryTankAndSkinSlot) {
    // Text between percent signs is replaced by the lambda below, so one tank description can
    // serve both the valid garage and each broken one.
    const std::string tank = R"({"Name": "A", "SkinPrefs": "A_Skin", "Defaultskin": "Jackal_Factory", "TankPrice": 0,
        "IsPurchased": %OWNED%, "material": "Jackal_Body", "AllSkins": %SKINS%, "SkinPrices": %PRICES%})";
    // Builds a garage with one tank and two skin slots, the slots being B0 and B1 in Skin_BuyBtns.
    // The arguments vary the tank's skins and prices, whether it is owned, the tank buttons and
    // how many skin buttons the panel holds.
    auto scene = [&](const std::string& skins, const std::string& prices, bool owned, const std::string& buttons,
                     int panelChildren) {
        std::string t = tank;
        // The second argument is the length of the placeholder including both percent signs: 7 for
        // OWNED and SKINS, 8 for PRICES.
        t.replace(t.find("%OWNED%"), 7, owned ? "true" : "false");
        t.replace(t.find("%SKINS%"), 7, skins);
        t.replace(t.find("%PRICES%"), 8, prices);
        std::string children;
        // Each child after the first is preceded by a comma, so the list stays valid JSON for any
        // count, including 0.
        for (int i = 0; i < panelChildren; ++i)
            children += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                        R"(", "components": [{"type": "Button"}]})";
        return R"({"nodes": [{"name": "G", "components": [{"type": "TankSelection", "AllTanks": [)" + t +
               R"(], "TankBtns": )" + buttons + R"(, "All_Skins": ["Panel"], "Skin_BuyBtns": ["B0", "B1"],
               "Skin_PricesTxt": ["P0", "P1"]}]},
               {"name": "Panel", "components": [{"type": "Canvas"}], "children": [)" +
               children + R"(]},
               {"name": "T", "components": [{"type": "Canvas"}, {"type": "Button"}]}, {"name": "B0"}, {"name": "B1"},
               {"name": "P0", "components": [{"type": "Text"}]}, {"name": "P1", "components": [{"type": "Text"}]}]})";
    };
    const std::string two = R"(["Jackal_Sand", "Jackal_Tiger"])";
    // The complete garage has to pass first; each failure below can then be put down to the one
    // argument that was changed.
    CheckResult good = CheckScene(scene(two, "[1, 2]", true, R"(["T"])", 2));
    EXPECT_EQ(good.code, 0) << good.out;
    struct Bad {
        std::string skins, prices;
        bool owned;
        std::string buttons;
        int children;
        std::string error;
    };
    const std::string at = "Probe.json: /nodes/0/components/0/";
    // Each row departs from the valid garage in a single argument and names the exact place and
    // counts of the error. In the first row the tank lists one skin while there are two slots, so
    // the message reads at least 2, found 1.
    const Bad bad[] = {
        {R"(["Jackal_Sand"])", "[1, 2]", true, R"(["T"])", 2,
         at + "AllTanks/0/AllSkins: expected at least 2 skins, one per skin slot of Skin_BuyBtns, found 1"},
        {two, "[1]", true, R"(["T"])", 2,
         at + "AllTanks/0/SkinPrices: expected at least 2 prices, one per skin of AllSkins, found 1"},
        {two, "[1, 2]", false, R"(["T"])", 2,
         at + "AllTanks: expected a tank with IsPurchased true: a new player has no coins to buy the first one"},
        {two, "[1, 2]", true, "[]", 2, at + "TankBtns: expected at least 1 buttons, one per tank of AllTanks, found 0"},
        {two, "[1, 2]", true, R"(["T"])", 1,
         at + "All_Skins/0: expected at least 2 skin buttons, one per skin slot of Skin_BuyBtns, found 1"},
    };
    for (const Bad& b : bad) {
        CheckResult r = CheckScene(scene(b.skins, b.prices, b.owned, b.buttons, b.children));
        EXPECT_EQ(r.code, 1) << b.error;
        // The expected text only has to occur in the output, so other lines around it do not
        // matter; the full output is printed on failure.
        EXPECT_NE(r.out.find(b.error), std::string::npos) << r.out;
    }
}

}  // namespace
