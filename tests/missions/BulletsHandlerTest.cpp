/*
 * Tests the supply counters on the dashboard and the button that accepts a pickup. Counts live in
 * the preferences and the labels are copies, refreshed together one second after start, singly by
 * key, or by the pick button. Touching a crate opens the offer panel and puts the item into
 * GlobalClass statics, from which PickItem takes it. Each test has to call Boot first, since that
 * also clears the item an earlier test may have left there.
 */
#include "missions/BulletsHandler.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "missions/GunHanddle.h"
#include "state/GlobalClass.h"

namespace {

const std::string kCounters = "Canvas/Dashboard/Bar/Counters/";
const std::string kPanel = "Canvas/Dashboard/Bar/PickPanel";
const std::string kPickBtn = kPanel + "/PickBtn";

// Builds a crate as extra scene JSON. The text begins with a comma because it is appended to a
// list of nodes. The trigger and the pickup sit on the child Item, so taking it can hide the child
// while the crate node remains.
std::string Crate(const std::string& kind, int quantity) {
    return R"(, {"name": "Crate", "position": [0, 0, 10], "children": [{"name": "Item", "components": [
        {"type": "SphereCollider", "radius": 1.5, "isTrigger": true}, {"type": "AudioSource"},
        {"type": "vPickupItem", "_audioClip": "Pickup", "Name": ")" +
           kind + R"(", "Quantity": )" + std::to_string(quantity) + R"(, "PickedItemPanel": ")" + kPanel + R"("}]}]})";
}

class BulletsHandlerTest : public combattest::CombatFixture {
   protected:
    // The statics are cleared before the mission boots, and one frame is run afterwards; tests
    // that count frames must include that one.
    void Boot(const std::string& roots = Crate("missile", 5)) {
        GlobalClass::Obj = nullptr;
        GlobalClass::CurrentItemName.clear();
        BootMission({.targets = combattest::At("EnemyBase", "B", 0, 40), .roots = roots});
        eng->Frame();
    }
    BulletsHandler& Handler() { return *BulletsHandler::_Instance; }
    bool Press(const std::string& path) { return C<engine::Button>(path).Press(); }
    // Moves the tank straight onto the crate's position, and the frame lets the trigger notice the
    // contact.
    void TouchCrate() {
        N("Players/Tank").SetWorldPosition({0, 0, 10});
        eng->Frame();
    }
};

TEST_F(BulletsHandlerTest, CountsShowAtLeastTwoDigits) {
    struct Case {
        int count;
        const char* shown;
    };
    // The sign is not counted as a digit, so -5 becomes -05. INT_MIN is included because its
    // positive counterpart does not fit in an int, so simply negating it would overflow.
    for (Case c : {Case{0, "00"}, Case{7, "07"}, Case{10, "10"}, Case{123, "123"}, Case{-5, "-05"},
                   Case{INT_MIN, "-2147483648"}})
        EXPECT_EQ(BulletsHandler::TwoDigits(c.count), c.shown) << c.count;
}

TEST_F(BulletsHandlerTest, AllSixLabelsShowTheStoreOneSecondAfterStart) {
    const std::vector<std::pair<std::string, int>> stored{{"bullets", 12}, {"missile", 3},       {"minirocket", 0},
                                                          {"laser", 150},  {"guidedmissile", 9}, {"fuel", 1}};
    for (const auto& [key, value] : stored) prefs->SetInt(key, value);
    Boot();
    // Boot has already run one frame, so these make 59; the labels must still be untouched, and
    // the 60th frame fills them.
    eng->Frames(58);
    EXPECT_EQ(Label(kCounters + "BulletsTxt"), "--") << "59 frames after start";
    eng->Frame();
    const std::vector<std::pair<std::string, std::string>> shown{{"BulletsTxt", "12"},       {"MissileTxt", "03"},
                                                                 {"MiniRocketTxt", "00"},    {"LaserTxt", "150"},
                                                                 {"GuidedMissileTxt", "09"}, {"FuelTxt", "01"}};
    for (const auto& [label, text] : shown) EXPECT_EQ(Label(kCounters + label), text) << label;
}

TEST_F(BulletsHandlerTest, UpdateBulletsRefreshesOnlyTheLabelOfItsKey) {
    prefs->SetInt("fuel", 1);
    prefs->SetInt("bullets", 4);
    Boot();
    struct Case {
        const char* name;
        const char* changed;  // null: no label changes
    };
    // Empty, unknown and wrongly cased keys must change nothing, so the match is exact: fuel works
    // and Fuel does not.
    for (Case c : {Case{"fuel", "FuelTxt"}, Case{"", nullptr}, Case{"coins", nullptr}, Case{"Fuel", nullptr},
                   Case{"bullets", "BulletsTxt"}}) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        // Blanking the labels before each call makes every write visible. No frame runs inside the
        // loop, so the one second refresh cannot interfere.
        for (const char* l : {"BulletsTxt", "MissileTxt", "MiniRocketTxt", "LaserTxt", "GuidedMissileTxt", "FuelTxt"})
            C<engine::Text>(kCounters + l).text = "--";
        Handler().UpdateBullets(c.name);
        for (const char* l : {"BulletsTxt", "MissileTxt", "MiniRocketTxt", "LaserTxt", "GuidedMissileTxt", "FuelTxt"}) {
            bool changed = c.changed && std::string(l) == c.changed;
            EXPECT_EQ(Label(kCounters + l) != "--", changed) << l;
        }
    }
    // The last case refreshed only bullets, so the fuel label is still blank until its own key is
    // passed.
    EXPECT_EQ(Label(kCounters + "FuelTxt"), "--");
    Handler().UpdateBullets("fuel");
    EXPECT_EQ(Label(kCounters + "FuelTxt"), "01");
}

TEST_F(BulletsHandlerTest, ThePickButtonTakesThePickupOnceAndClosesTheOffer) {
    Boot();
    TouchCrate();
    ASSERT_TRUE(N(kPanel).ActiveSelf());
    EXPECT_TRUE(Press(kPickBtn));
    EXPECT_EQ(prefs->GetInt("missile"), 5);
    EXPECT_EQ(Label(kCounters + "MissileTxt"), "05") << "the button's hook also refreshes the labels";
    EXPECT_FALSE(N("Crate/Item").ActiveSelf());
    EXPECT_FALSE(N(kPanel).ActiveSelf());
    EXPECT_FALSE(GlobalClass::Obj);
    EXPECT_EQ(GlobalClass::Cur_Item_Quantity, 0);
    // Further presses find nothing on offer, however they reach the handler.
    for (int i = 0; i < 3; ++i) {
        // The result of the press is ignored because the panel is closed by now; PickItem is also
        // called directly, so the handler itself has to refuse a second grant.
        Press(kPickBtn);
        Handler().PickItem();
        eng->Frame();
    }
    EXPECT_EQ(prefs->GetInt("missile"), 5);
    // The missile launcher fires on the next frame.
    C<GunHanddle>("GunSystem").SwitchWeapon(1);
    eng->Frame();
    EXPECT_EQ(C<WeaponKit::GunLauncher>("Players/Tank/Turret/Guns/Missile").ammoCount, 5);
    C<GunHanddle>("GunSystem").Fire();
    EXPECT_TRUE(C<WeaponKit::GunLauncher>("Players/Tank/Turret/Guns/Missile").lastShotFired);
    EXPECT_EQ(prefs->GetInt("missile"), 4);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(BulletsHandlerTest, APickupDestroyedWhileOnOfferGivesNothing) {
    Boot();
    TouchCrate();
    ASSERT_TRUE(N(kPanel).ActiveSelf());
    // Destroying the crate removes the item while its offer is still open, so the handler is left
    // with a panel but nothing to give.
    N("Crate").Destroy();
    eng->Frame();
    EXPECT_TRUE(N(kPanel).ActiveSelf()) << "its contact ended without an exit";
    // The press still has to close the panel and clear the item name, or the stale offer would
    // stay on screen.
    EXPECT_TRUE(Press(kPickBtn));
    EXPECT_EQ(prefs->GetInt("missile"), 0);
    EXPECT_FALSE(N(kPanel).ActiveSelf());
    EXPECT_EQ(GlobalClass::CurrentItemName, "");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(BulletsHandlerTest, APressWithNothingEverOfferedDoesNothing) {
    Boot();
    // Called without touching the crate, so no item has been set since Boot cleared it; this must
    // neither add stock nor log an error.
    Handler().PickItem();
    EXPECT_EQ(prefs->GetInt("missile"), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
