#include "platform/kits/FirstPersonKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/missions/helpers/SceneFixture.h"

namespace {

using FirstPersonKit::Player;
using FirstPersonKit::Signals;
using FirstPersonKit::Weapon;

// A soldier at the origin facing +z with two weapons taken up (a rifle of 3 shots, an empty pistol)
// and a shotgun under its hand not yet taken; a field shotgun (tagged Usable, or as `fieldTag` says)
// `fieldZ` ahead at eye height; an enemy soldier 10 ahead and 4 to the right, and a wall 6 behind.
std::string Scene(const std::string& fieldTag = "Usable", float fieldZ = 2) {
    return R"({"nodes": [
      {"name": "Soldier", "components": [
         {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6], "moving": true},
         {"type": "FirstPersonKit::Player", "head": "Soldier/Head", "hitPoints": 80, "maxHitPoints": 100,
          "weapons": ["Soldier/Head/Rifle", "Soldier/Head/Pistol"]}],
       "children": [{"name": "Head", "position": [0, 1.6, 0], "children": [
         {"name": "Rifle", "active": false, "components": [{"type": "FirstPersonKit::Weapon", "ammo": 3,
            "fireRate": 2, "damage": 40, "range": 50}]},
         {"name": "Pistol", "active": false, "components": [{"type": "FirstPersonKit::Weapon", "ammo": 0}]},
         {"name": "Shotgun", "active": false, "components": [{"type": "FirstPersonKit::Weapon", "ammo": 1}]}]}]},
      {"name": "FieldGun", "tag": ")" +
           fieldTag + R"(", "position": [0, 1.6, )" + std::to_string(fieldZ) + R"(], "components": [
         {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]},
         {"type": "FirstPersonKit::Pickup", "weapon": "Soldier/Head/Shotgun", "ammo": 5}]},
      {"name": "Enemy", "position": [4, 0, 10], "rotation": [0, 90, 0], "components": [
         {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]},
         {"type": "FirstPersonKit::Enemy", "sightRange": 5}]},
      {"name": "Wall", "position": [0, 1, -6], "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]}]})";
}

class FirstPersonKitTest : public SceneFixture {
   protected:
    void Load(const std::string& scene = Scene()) {
        // A new name each time: a table of cases loads one scene after another.
        std::string name = "Field " + std::to_string(++loads);
        AddScene(name, scene);
        Boot(name);
        Signals::HealthChanged = [this](const Player& p, bool healed) {
            heard.push_back((healed ? "healed " : "health ") + std::to_string(int(p.hitPoints)));
        };
        Signals::Died = [this](const Player&) { heard.push_back("died"); };
        Signals::NextWeapon = [this](const Player& p) { heard.push_back("next " + std::to_string(p.current)); };
        Signals::Aimed = [this](const Player&, const engine::Node& hit) { heard.push_back("aimed " + hit.Name()); };
        eng->Frame();
        heard.clear();
    }
    Player& Soldier() { return *At("Soldier").GetComponent<Player>(); }
    Weapon& Gun(const char* name) { return *At(std::string("Soldier/Head/") + name).GetComponent<Weapon>(); }
    FirstPersonKit::Enemy& Enemy() { return *At("Enemy").GetComponent<FirstPersonKit::Enemy>(); }
    void Turn(float degrees) {
        // "Mouse X" is a rate: one frame at `degrees / (lookSpeed / 60)` turns exactly that far.
        eng->input.SetAxis("Mouse X", degrees / (Soldier().lookSpeed / 60));
        eng->Frame();
        eng->input.SetAxis("Mouse X", 0);
        eng->Frame();
    }
    std::vector<std::string> heard;
    int loads = 0;
};

TEST_F(FirstPersonKitTest, NextWeaponGoesRoundTheWeaponsTakenUpAndShowsOnlyTheOneInHand) {
    Load();
    EXPECT_EQ(Soldier().current, -1);
    EXPECT_EQ(Soldier().InHand(), nullptr);
    const std::vector<std::pair<int, const char*>> rounds{{0, "Rifle"}, {1, "Pistol"}, {0, "Rifle"}};
    for (const auto& [index, shown] : rounds) {
        Soldier().SelectNextWeapon();
        EXPECT_EQ(Soldier().current, index);
        for (const char* name : {"Rifle", "Pistol", "Shotgun"})
            EXPECT_EQ(At(std::string("Soldier/Head/") + name).ActiveSelf(), std::string(name) == shown) << name;
    }
    // The signal comes before the change, once per action.
    EXPECT_EQ(heard, (std::vector<std::string>{"next -1", "next 0", "next 1"}));
}

TEST_F(FirstPersonKitTest, TheWheelForwardIsOneActionHoweverLongTheAxisStaysUp) {
    Load();
    eng->input.SetAxis("Mouse ScrollWheel", 1);
    for (int i = 0; i < 5; ++i) eng->Frame();
    eng->input.SetAxis("Mouse ScrollWheel", -1);
    eng->Frame();
    EXPECT_EQ(Soldier().current, 0);
    eng->input.SetAxis("Mouse ScrollWheel", 1);
    eng->Frame();
    EXPECT_EQ(Soldier().current, 1);
}

TEST_F(FirstPersonKitTest, AShotSpendsAmmunitionAtTheFireRateAndHitsWhatTheViewMeets) {
    Load(Scene("Usable", -20));  // the field gun out of the way, behind the wall
    Soldier().SelectNextWeapon();
    Turn(21.8f);  // atan(4 / 10): the enemy's chest is on the crosshair
    Soldier().Fire();
    EXPECT_EQ(Gun("Rifle").ammo, 2);
    EXPECT_FLOAT_EQ(Enemy().hitPoints, 60);
    Soldier().Fire();  // too soon: two shots a second
    EXPECT_EQ(Gun("Rifle").ammo, 2);
    for (int i = 0; i < 30; ++i) eng->Frame();
    Soldier().Fire();
    EXPECT_EQ(Gun("Rifle").ammo, 1);
    EXPECT_FLOAT_EQ(Enemy().hitPoints, 20);
    Turn(-21.8f);  // off the enemy: the shot goes by
    for (int i = 0; i < 30; ++i) eng->Frame();
    Soldier().Fire();
    EXPECT_EQ(Gun("Rifle").ammo, 0);
    EXPECT_FLOAT_EQ(Enemy().hitPoints, 20);
    for (int i = 0; i < 30; ++i) eng->Frame();
    Soldier().Fire();  // empty
    EXPECT_EQ(Gun("Rifle").shotsFired, 3);
}

TEST_F(FirstPersonKitTest, PickTakesUpTheUsableWeaponInReachWithItsAmmunition) {
    struct Case {
        const char* tag;
        float z;
        bool taken;
    };
    for (const Case& c : {Case{"Usable", 2, true}, Case{"Untagged", 2, false}, Case{"Usable", 5.5f, false}}) {
        SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.z));
        Load(Scene(c.tag, c.z));
        EXPECT_EQ(Soldier().aimed.Get(), &At("FieldGun"));
        EXPECT_EQ(heard, std::vector<std::string>{});  // Load cleared the first frame's
        eng->Frame();
        EXPECT_EQ(heard, std::vector<std::string>{"aimed FieldGun"});
        Soldier().Pick();
        EXPECT_EQ(Soldier().weapons.size(), c.taken ? 3u : 2u);
        EXPECT_EQ(Gun("Shotgun").ammo, c.taken ? 6 : 1);
        EXPECT_EQ(At("FieldGun").ActiveSelf(), !c.taken);
    }
}

TEST_F(FirstPersonKitTest, DropLaysTheWeaponInHandDownAndTakesTheNext) {
    Load();
    Soldier().Pick();
    for (int i = 0; i < 3; ++i) Soldier().SelectNextWeapon();  // the shotgun, third, in hand
    heard.clear();
    Soldier().DropWeapon();
    EXPECT_EQ(heard, std::vector<std::string>{"next 2"});
    EXPECT_EQ(Soldier().weapons.size(), 2u);
    EXPECT_EQ(Soldier().current, 0);
    EXPECT_FALSE(At("Soldier/Head/Shotgun").ActiveSelf());
    EXPECT_TRUE(At("Soldier/Head/Rifle").ActiveSelf());
    // The field gun lies again before the soldier, and picking it gives no second load of shots.
    EXPECT_TRUE(At("FieldGun").ActiveSelf());
    EXPECT_NEAR(At("FieldGun").WorldPosition().z, 1.2f, 1e-4);
    eng->Frame();
    Soldier().Pick();
    EXPECT_EQ(Gun("Shotgun").ammo, 6);
    // With nothing in hand a drop does nothing, and says nothing.
    Soldier().DropWeapon();
    Soldier().DropWeapon();
    Soldier().DropWeapon();
    heard.clear();
    EXPECT_EQ(Soldier().current, -1);
    Soldier().DropWeapon();
    EXPECT_EQ(heard, std::vector<std::string>{});
}

TEST_F(FirstPersonKitTest, DamageAndHealingAreToldAndDeathOnceEndsTheSoldiersActions) {
    Load();
    Soldier().Heal(50);
    Soldier().TakeDamage(30);
    Soldier().TakeDamage(-5);
    Soldier().TakeDamage(90);
    Soldier().TakeDamage(10);
    Soldier().Heal(10);
    EXPECT_EQ(heard, (std::vector<std::string>{"healed 100", "health 70", "health 0", "died"}));
    Soldier().SelectNextWeapon();
    EXPECT_EQ(Soldier().current, -1);
}

TEST_F(FirstPersonKitTest, TheStartTellsTheHealthAndTheAimIsToldEveryFrameItHitsSomething) {
    std::string scene = Scene();
    scene.replace(scene.find(R"("name": "Soldier",)"), 18, R"("name": "Soldier", "active": false,)");
    AddScene("Field", scene);
    Boot("Field");
    std::vector<std::string> told;
    Signals::HealthChanged = [&](const Player& p, bool) { told.push_back(std::to_string(int(p.hitPoints))); };
    At("Soldier").SetActive(true);
    eng->Frame();
    EXPECT_EQ(told, std::vector<std::string>{"80"});
    int aimed = 0;
    Signals::Aimed = [&](const Player&, const engine::Node&) { ++aimed; };
    eng->Frame();
    eng->Frame();
    EXPECT_EQ(aimed, 2);
    At("FieldGun").SetActive(false);  // nothing on the line now: nothing told
    eng->Frame();
    EXPECT_EQ(aimed, 2);
    EXPECT_FALSE(Soldier().aimed);
}

TEST_F(FirstPersonKitTest, WalkingFollowsTheViewAndAWallStopsIt) {
    Load(Scene("Usable", -20));
    Turn(180);
    eng->input.SetAxis("Vertical", 1);
    for (int i = 0; i < 30; ++i) eng->Frame();
    EXPECT_NEAR(At("Soldier").WorldPosition().z, -2, 0.01f);  // 4 a second, the way it looks
    for (int i = 0; i < 60; ++i) eng->Frame();
    // Stopped 0.3 short of the wall's face at -5.5.
    EXPECT_NEAR(At("Soldier").WorldPosition().z, -5.2f, 0.01f);
    EXPECT_NEAR(At("Soldier").WorldPosition().x, 0, 0.01f);
}

TEST_F(FirstPersonKitTest, ABadMaximumIsAnErrorOfTheScene) {
    std::string scene = Scene();
    scene.replace(scene.find("\"maxHitPoints\": 100"), 19, "\"maxHitPoints\": 0");
    AddScene("Field", scene);
    Boot("Field");
    bool named = false;
    for (const std::string& line : printed) named = named || line.find("maxHitPoints 0") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
