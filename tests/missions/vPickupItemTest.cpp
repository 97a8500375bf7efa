/*
 * Drives the tank onto a pick-up and checks the two outcomes that the scene's name selects: an
 * offer on the dashboard, published through GlobalClass, or immediate collection into the saved
 * counts. Boot builds the mission with one crate, and TouchCrate moves the tank and runs the frame
 * in which the contact is noticed. The fields of GlobalClass are static and outlive an engine, so
 * the loops over several scenes clear Obj before each boot.
 */
#include "missions/vPickupItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "platform/engine/Presentation.h"
#include "state/GlobalClass.h"

namespace {

const std::string kPanel = "Canvas/Dashboard/Bar/PickPanel";
const std::string kCrate = "Crate/Item";

// A pick-up standing at z = 10, pointed at the dashboard's pick panel, and a character on foot.
std::string Crate(const std::string& kind, int quantity) {
    // Begins with a comma because it is added after the mission's own roots. Item sits at the
    // crate's origin, so its trigger covers z 8.5 to 11.5. Glow gives it a child renderer, which
    // lets a test see that the children are hidden along with the item.
    return R"(, {"name": "Crate", "position": [0, 0, 10], "children": [{"name": "Item", "components": [
        {"type": "SphereCollider", "radius": 1.5, "isTrigger": true}, {"type": "AudioSource"},
        {"type": "MeshRenderer"}, {"type": "vPickupItem", "_audioClip": "Pickup", "Name": ")" +
           kind + R"(", "Quantity": )" + std::to_string(quantity) + R"(, "ItemIcon": ")" + kind +
           R"(Icon", "PickedItemPanel": ")" + kPanel + R"(", "Player": "Walker"}],
        "children": [{"name": "Glow", "components": [{"type": "MeshRenderer"}]}]}]},
      {"name": "Walker", "components": [{"type": "Animator", "state": "Idle"}]})";
}

// A shot with no Damage component, so its contact with the pick-up can be tested alone.
const std::string kDud = R"(, "Dud": {"name": "Dud", "components": [
    {"type": "SphereCollider", "radius": 0.25}, {"type": "WeaponKit::Projectile", "speed": 30}]})";

class vPickupItemTest : public combattest::CombatFixture {
   protected:
    void Boot(const std::string& scene, const std::string& kind = "missile", int quantity = 5) {
        // The base stands at z = 40, well away from the crate at z = 10.
        BootMission(
            {.targets = combattest::At("EnemyBase", "B", 0, 40), .roots = Crate(kind, quantity), .templates = kDud},
            scene);
        eng->Frame();
    }
    // The tank drives onto the pick-up.
    void TouchCrate() {
        // The tank is placed there directly, so it touches the trigger without driving through
        // anything on the way.
        N("Players/Tank").SetWorldPosition({0, 0, 10});
        eng->Frame();
    }
};

TEST_F(vPickupItemTest, TheSceneDecidesBetweenOfferingAndCollecting) {
    struct Case {
        const char* scene;
        bool collected;
    };
    for (Case c : {Case{"Mission", false}, Case{"DeserScene 1", false}, Case{"Tutorial", true},
                   Case{"ThirdPersonScene", true}}) {
        SCOPED_TRACE(c.scene);
        // Each round starts from a fresh library and store. Otherwise the 5 missiles collected in
        // one round would still be there in the next, and the expected 3 + 5 = 8 would not hold.
        library = engine::SceneLibrary();
        prefs = store::PrefStore::OpenInMemory();
        prefs->SetInt("LevelNo", 1);
        prefs->SetInt("missile", 3);
        GlobalClass::Obj = nullptr;
        Boot(c.scene);
        TouchCrate();
        EXPECT_EQ(N(kPanel).ActiveSelf(), !c.collected);
        EXPECT_EQ(prefs->GetInt("missile"), c.collected ? 8 : 3);
        EXPECT_EQ(GlobalClass::Obj.Get(), c.collected ? nullptr : &N(kCrate));
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        // The engine was given pointers to prefs and the library, so it has to go before the next
        // round replaces them.
        eng.reset();
    }
}

TEST_F(vPickupItemTest, AnOfferShowsTheIconAndTheQuantityAndPublishesThePickup) {
    Boot("Mission");
    TouchCrate();
    ASSERT_TRUE(N(kPanel).ActiveSelf());
    EXPECT_EQ(C<engine::Image>(kPanel + "/Content/Icon").sprite.Name(), "missileIcon");
    EXPECT_EQ(Label(kPanel + "/Content/Label"), "5 missile");
    EXPECT_EQ(GlobalClass::PickedItem, "missile");
    EXPECT_EQ(GlobalClass::CurrentItemName, "missile");
    EXPECT_EQ(GlobalClass::Cur_Item_Quantity, 5);
    EXPECT_EQ(GlobalClass::Obj.Get(), &N(kCrate));
    EXPECT_EQ(prefs->GetInt("missile"), 0) << "nothing is taken before the pick button";
}

TEST_F(vPickupItemTest, OnlyThePlayerIsOfferedItButAnyLeavingClosesTheOffer) {
    struct Case {
        const char* scene;
        bool exitHides;
    };
    for (Case c : {Case{"Mission", true}, Case{"Tutorial", true}, Case{"ThirdPersonScene", false}}) {
        SCOPED_TRACE(c.scene);
        library = engine::SceneLibrary();
        GlobalClass::Obj = nullptr;
        Boot(c.scene);
        // A shot passes through the pick-up: it enters and leaves.
        engine::Ref<engine::Node> dud = &eng->Instantiate("Dud", {0, 0, 7}, engine::Quat{});
        eng->Frames(2);
        EXPECT_FALSE(N(kPanel).ActiveSelf()) << "not offered to a shot";
        EXPECT_FALSE(GlobalClass::Obj);
        // Opened by hand, because the shot itself gets no offer and its leaving would otherwise
        // have nothing to close.
        N(kPanel).SetActive(true);
        eng->Frames(20);
        ASSERT_TRUE(dud);
        // The trigger ends at z = 11.5 and the shot's radius is 0.25, so they part at 11.75. Being
        // past 12 proves that the exit has happened.
        ASSERT_GT(dud->WorldPosition().z, 12) << "the shot has left the pick-up";
        EXPECT_EQ(N(kPanel).ActiveSelf(), !c.exitHides);
        eng.reset();
    }
}

TEST_F(vPickupItemTest, OnFootItIsCollectedOnceAndGoesAfterItsSound) {
    prefs->SetInt("bullets", 3);
    Boot("Tutorial", "bullets", 10);
    TouchCrate();
    EXPECT_EQ(prefs->GetInt("bullets"), 13);
    EXPECT_EQ(Label("Canvas/Dashboard/Bar/Counters/BulletsTxt"), "13");
    EXPECT_EQ(C<engine::Animator>("Walker").state, "Pick");
    EXPECT_FALSE(C<engine::MeshRenderer>(kCrate).IsEnabled());
    EXPECT_FALSE(C<engine::MeshRenderer>(kCrate + "/Glow").IsEnabled());
    EXPECT_EQ(Count("[audio] Pickup"), 1u);
    // Driving off and back on gives nothing more while its sound plays.
    N("Players/Tank").SetWorldPosition({0, 0, 0});
    eng->Frames(2);
    N("Players/Tank").SetWorldPosition({0, 0, 10});
    eng->Frames(2);
    EXPECT_EQ(prefs->GetInt("bullets"), 13);
    engine::Ref<engine::Node> item = &N(kCrate);
    // The sound began in the frame of the touch. With the 4 frames since then, these 24 make 29,
    // one short of the 30 that half a second takes, and the 4 after them make 33.
    eng->Frames(24);
    EXPECT_TRUE(item) << "the clip lasts half a second";
    eng->Frames(4);
    EXPECT_FALSE(item);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(vPickupItemTest, PickShowsTheCountBeforeAddingToIt) {
    prefs->SetInt("laser", 3);
    Boot("Mission", "laser", 4);
    C<vPickupItem>(kCrate).Pick();
    // The label shows the old count of 3 in two digits while the store already holds 3 + 4 = 7, so
    // the display has to be written before the addition.
    EXPECT_EQ(Label("Canvas/Dashboard/Bar/Counters/LaserTxt"), "03");
    EXPECT_EQ(prefs->GetInt("laser"), 7);
    EXPECT_FALSE(C<engine::SphereCollider>(kCrate).IsEnabled());
    EXPECT_EQ(Count("[audio] Pickup"), 1u);
}

}  // namespace
