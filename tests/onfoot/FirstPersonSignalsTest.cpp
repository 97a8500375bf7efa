/*
 * Checks how events in the first-person kit reach the shooting level's interface and counters.
 * Each test loads one small scene, then calls the soldier's or an enemy's methods directly, or
 * turns the view through input, and reads the panels, label and health bar that should have
 * changed. The enemy total and kills live in GlobalClass as shared state, and the total is filled
 * in by the weapon switch that opens the level, so a test that counts kills has to switch first.
 * The scene's name also matters: "Tutorial" turns several of these reactions off.
 */
#include "onfoot/FirstPersonSignals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onfoot/ShootingHandler.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/FirstPersonKit.h"
#include "state/GlobalClass.h"
#include "tests/missions/helpers/SceneFixture.h"

namespace {

using FirstPersonKit::Enemy;
using FirstPersonKit::Player;

// A shooting level set: a soldier with a rifle, a Usable crate ahead of it and a plain one beside,
// and three levels; level 3 holds eight soldiers, the last of them unarmed (no gun object).
std::string Scene() {
    // The soldiers stand at x = 3, 6, ..., 24 and z = 40 with a sight range of 1, far too short to
    // notice the player at the origin. S8 has a "Gun" child like the rest but no "gun" field, and
    // that missing field is what makes it unarmed.
    std::string soldiers;
    for (int i = 1; i <= 8; ++i) {
        std::string name = "S" + std::to_string(i);
        std::string gun = i < 8 ? R"(, "gun": "Levels/Level 3/)" + name + R"(/Gun")" : "";
        soldiers += std::string(i > 1 ? ", " : "") + R"({"name": ")" + name + R"(", "position": [)" +
                    std::to_string(i * 3) +
                    R"(, 0, 40], "components": [{"type": "FirstPersonKit::Enemy", "sightRange": 1)" + gun +
                    R"(}], "children": [{"name": "Gun"}]})";
    }
    // The crate and the rock are at height 1.6, level with the soldier's head, so a level line of
    // sight forward meets the crate and one backward meets the rock.
    return R"({"nodes": [
      {"name": "Handler", "components": [{"type": "ShootingHandler", "PickBtn": "UI/Controls/Pick",
         "MissionPanel": "UI/Briefing", "LevelObj": "Levels", "EnemiesTxt": "UI/Controls/Enemies",
         "Controls": "UI/Controls", "TimeControllerObj": "Timer", "WinPanel": "UI/Win", "FailPanel": "UI/Fail",
         "Loading": "UI/Loading", "PausePanel": "UI/Pause", "HealthBar": "UI/Controls/Health"}]},
      {"name": "Timer", "active": false},
      {"name": "Soldier", "components": [
         {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]},
         {"type": "FirstPersonKit::Player", "head": "Soldier/Head", "hitPoints": 60, "maxHitPoints": 80,
          "weapons": ["Soldier/Head/Rifle"]}],
       "children": [{"name": "Head", "position": [0, 1.6, 0], "children": [
         {"name": "Rifle", "active": false, "components": [{"type": "FirstPersonKit::Weapon"}]}]}]},
      {"name": "Crate", "tag": "Usable", "position": [0, 1.6, 3], "components": [{"type": "BoxCollider"}]},
      {"name": "Rock", "position": [0, 1.6, -3], "components": [{"type": "BoxCollider"}]},
      {"name": "Levels", "children": [
        {"name": "Level 1", "active": false}, {"name": "Level 2", "active": false},
        {"name": "Level 3", "active": false, "children": [)" +
           soldiers + R"(]}]},
      {"name": "UI", "children": [
        {"name": "Briefing"},
        {"name": "Controls", "active": false, "children": [
          {"name": "Enemies", "components": [{"type": "Text"}]}, {"name": "Pick", "active": false},
          {"name": "Health", "components": [{"type": "Image"}]}]},
        {"name": "Win", "active": false}, {"name": "Fail", "active": false}, {"name": "Loading", "active": false},
        {"name": "Pause", "active": false}]}]})";
}

class FirstPersonSignalsTest : public SceneFixture {
   protected:
    // The saved level has to be in place before the boot. The frame afterwards lets the aim and
    // the health bar show their first state.
    void Load(const char* scene = "Mission") {
        AddScene(scene, Scene());
        prefs->SetInt("LevelNo", 3);
        Boot(scene);
        eng->Frame();
    }
    Player& Soldier() { return *At("Soldier").GetComponent<Player>(); }
    Enemy& Foe(int n) { return *At("Levels/Level 3/S" + std::to_string(n)).GetComponent<Enemy>(); }
    std::string Label() { return At("UI/Controls/Enemies").GetComponent<engine::Text>()->text; }
    float Health() { return At("UI/Controls/Health").GetComponent<engine::Image>()->fillAmount; }
    // Looking turns by axis * lookSpeed / 60 degrees in one frame, so the division yields the
    // wanted angle; were lookSpeed 120, 180 degrees would need an axis of 90. The second frame,
    // with the axis back at 0, lets the aim act on the new heading without turning further.
    void Turn(float degrees) {
        eng->input.SetAxis("Mouse X", degrees / (Soldier().lookSpeed / 60));
        eng->Frame();
        eng->input.SetAxis("Mouse X", 0);
        eng->Frame();
    }
};

TEST_F(FirstPersonSignalsTest, TheFirstSwitchOpensTheLevelAndArmedKillsAreCountedToTheWin) {
    Load();
    EXPECT_TRUE(At("UI/Briefing").ActiveSelf());
    Soldier().SelectNextWeapon();
    EXPECT_FALSE(At("UI/Briefing").ActiveSelf());
    EXPECT_TRUE(At("Levels/Level 3").ActiveSelf());
    EXPECT_TRUE(At("Timer").ActiveSelf());
    // The total is 8 because it includes the unarmed soldier, whose death does not count as a
    // kill.
    EXPECT_EQ(Label(), "Enemies 0/8");
    EXPECT_EQ(GlobalClass::TotalEnemies, 8);
    eng->Frame();
    for (int n = 1; n <= 3; ++n) Foe(n).TakeDamage(100);
    // A kill writes the label with an underscore, while opening the level writes it with a space.
    EXPECT_EQ(Label(), "Enemies_3/8");
    // A second switch recounts nothing and shows the kills in the opening's form.
    Take("");
    Soldier().SelectNextWeapon();
    EXPECT_EQ(Take("[log] "), std::vector<std::string>{"[log] Total Enemies Already Counted"});
    EXPECT_EQ(Label(), "Enemies 3/8");
    // The unarmed soldier is not counted; the seventh armed kill alone leaves one short.
    Foe(8).TakeDamage(100);
    // S8 dies before these four, so had it counted, the label would end at 3 + 1 + 4 = 8 of 8
    // instead of 7.
    for (int n = 4; n <= 7; ++n) Foe(n).TakeDamage(100);
    EXPECT_EQ(Label(), "Enemies_7/8");
    EXPECT_EQ(GlobalClass::EnemiesKilled, 7);
    EXPECT_FALSE(At("UI/Win").ActiveSelf());
}

TEST_F(FirstPersonSignalsTest, TheLastKillShowsTheWinThreeSecondsLaterWithTheTimerStopped) {
    Load();
    Soldier().SelectNextWeapon();
    eng->Frame();
    // This must come after the switch, which sets the total to 8; with 2, the second kill is the
    // last.
    GlobalClass::TotalEnemies = 2;
    Foe(1).TakeDamage(100);
    Foe(2).TakeDamage(100);
    EXPECT_FALSE(At("Timer").ActiveSelf());
    // Three seconds are 180 frames at 60 a second: the panel is still hidden after 179 and shows
    // on the next. Any frame run between the last kill and this loop would shift the count.
    for (int i = 0; i < 179; ++i) eng->Frame();
    EXPECT_FALSE(At("UI/Win").ActiveSelf());
    eng->Frame();
    EXPECT_TRUE(At("UI/Win").ActiveSelf());
    EXPECT_FALSE(At("UI/Controls").ActiveSelf());
    EXPECT_EQ(eng->clock.TimeScale(), 1.0f);
}

TEST_F(FirstPersonSignalsTest, TheHealthBarFollowsTheSoldierAndItsDeathFailsTheMissionAtOnce) {
    Load();
    // 60 of 80 hit points fill 0.75; 20 damage leaves 40, or 0.5, and healing 8 makes 48, or 0.6.
    // No frame runs in between, so the bar has to change within the calls themselves.
    EXPECT_FLOAT_EQ(Health(), 0.75f);
    Soldier().TakeDamage(20);
    EXPECT_FLOAT_EQ(Health(), 0.5f);
    Soldier().Heal(8);
    EXPECT_FLOAT_EQ(Health(), 0.6f);
    Soldier().TakeDamage(100);
    EXPECT_TRUE(At("UI/Fail").ActiveSelf());
    EXPECT_EQ(eng->clock.TimeScale(), 0.0f);
}

TEST_F(FirstPersonSignalsTest, ThePickButtonShowsWhileTheAimRestsOnAUsableObject) {
    Load();
    EXPECT_TRUE(At("UI/Controls/Pick").ActiveSelf());
    // Half a turn brings the aim onto the untagged rock, which hides the button.
    Turn(180);
    EXPECT_FALSE(At("UI/Controls/Pick").ActiveSelf());
    Turn(90);  // nothing on the line: the button stays as it was
    EXPECT_FALSE(At("UI/Controls/Pick").ActiveSelf());
    Turn(90);
    EXPECT_TRUE(At("UI/Controls/Pick").ActiveSelf());
}

TEST_F(FirstPersonSignalsTest, InTheTutorialTheAimAndHealingAreLeftAloneAndNoLevelOpens) {
    Load("Tutorial");
    EXPECT_FALSE(At("UI/Controls/Pick").ActiveSelf());
    Soldier().TakeDamage(20);
    // Damage still moves the bar here, to 40 of 80, while the healing below would bring it back to
    // 0.75 if it were passed on.
    EXPECT_FLOAT_EQ(Health(), 0.5f);
    Soldier().Heal(20);
    EXPECT_FLOAT_EQ(Health(), 0.5f);
    Soldier().SelectNextWeapon();
    EXPECT_TRUE(At("UI/Briefing").ActiveSelf());
    EXPECT_FALSE(At("Levels/Level 3").ActiveSelf());
    EXPECT_EQ(Soldier().current, 0);
}

}  // namespace
