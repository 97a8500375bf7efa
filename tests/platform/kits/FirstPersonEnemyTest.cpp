/*
 * Puts an enemy and a soldier into a generated scene and checks sight, shooting, turning when hit,
 * falling dead and patrolling. Scene writes the text, Load boots it and runs a first frame, and
 * Run advances time in whole frames, after which the tests read the fields of both components. The
 * expected values come from the distances, angles and rates in the scene, so a change to one of
 * its defaults shifts them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "platform/kits/FirstPersonKit.h"
#include "tests/missions/helpers/SceneFixture.h"

namespace {

using FirstPersonKit::Enemy;
using FirstPersonKit::Player;
using FirstPersonKit::Signals;

// A soldier at the origin; an enemy at `at` turned `yaw` degrees (180 faces the soldier from +z),
// with more enemy fields; a wall across z = 5 when asked for.
std::string Scene(const std::string& at, float yaw, const std::string& fields = "", bool wall = false) {
    // The extra fields come after the defaults in the same object. A repeated key, such as the
    // fieldOfView of 40 in the sight cases, counts on the later value taking effect.
    return R"({"nodes": [
      {"name": "Soldier", "components": [
         {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6], "moving": true},
         {"type": "FirstPersonKit::Player", "head": "Soldier/Head"}],
       "children": [{"name": "Head", "position": [0, 1.6, 0]}]},
      {"name": "Enemy", "position": )" +
           at + R"(, "rotation": [0, )" + std::to_string(yaw) + R"(, 0], "components": [
         {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]},
         {"type": "FirstPersonKit::Enemy", "gun": "Enemy/Gun", "sightRange": 25, "fieldOfView": 110,
          "fireInterval": 1, "damage": 10)" +
           fields + R"(}],
       "children": [{"name": "Gun"}]})" +
           (wall
                ? R"(, {"name": "Wall", "position": [0, 1, 5], "components": [{"type": "BoxCollider", "size": [20, 2, 1]}]})"
                : "") +
           "]}";
}

class FirstPersonEnemyTest : public SceneFixture {
   protected:
    void Load(const std::string& scene) {
        // A new name each time: a table of cases loads one scene after another.
        std::string name = "Field " + std::to_string(++loads);
        AddScene(name, scene);
        Boot(name);
        eng->Frame();
    }
    Player& Soldier() { return *At("Soldier").GetComponent<Player>(); }
    Enemy& Foe() { return *At("Enemy").GetComponent<Enemy>(); }
    int loads = 0;
    // Counts 60 frames to a second. Adding 0.5 rounds to the nearest frame, so a product a hair
    // under 36 for 0.6 seconds does not lose one.
    void Run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) eng->Frame();
    }
};

TEST_F(FirstPersonEnemyTest, ItSeesTheSoldierInRangeInsideItsViewWithAClearLine) {
    struct Case {
        const char* what;
        std::string at;
        float yaw;
        std::string fields;
        bool wall;
        bool sees;
    };
    // The view angle is the full width: 110 reaches 55 degrees to a side and 40 only 20, so a
    // soldier atan(6 / 10) = 31 degrees aside falls between them. The wall fills z from 4.5 to
    // 5.5, between the two.
    const std::vector<Case> cases{
        {"facing it at 10", "[0, 0, 10]", 180, "", false, true},
        {"turned away", "[0, 0, 10]", 0, "", false, false},
        {"beyond its range", "[0, 0, 30]", 180, "", false, false},
        {"behind a wall", "[0, 0, 10]", 180, "", true, false},
        {"31 degrees aside, a wide view", "[6, 0, 10]", 180, "", false, true},
        {"31 degrees aside, a narrow view", "[6, 0, 10]", 180, R"(, "fieldOfView": 40)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(Scene(c.at, c.yaw, c.fields, c.wall));
        EXPECT_EQ(Foe().SeesPlayer(Soldier()), c.sees);
    }
}

TEST_F(FirstPersonEnemyTest, ASoldierInSightIsTurnedToAndShotEveryFireInterval) {
    Load(Scene("[5, 0, 10]", 200));
    ASSERT_TRUE(Foe().SeesPlayer(Soldier()));
    // Its first shot comes half an interval after it wakes, then one a second.
    Run(0.6);
    EXPECT_FLOAT_EQ(Soldier().hitPoints, 90);
    Run(1);
    EXPECT_FLOAT_EQ(Soldier().hitPoints, 80);
    // It faces the soldier: from (5, 10) the way to the origin is -153.4 degrees.
    EXPECT_NEAR(At("Enemy").WorldRotation().ToEuler().y, -153.43f, 0.1f);
    // Shots of 10 bring 100 hit points to 0 with the tenth, about 9.5 seconds after waking. The
    // run goes on past that, so it also shows that the hit points stay at 0.
    Run(10);
    EXPECT_TRUE(Soldier().dead);
    EXPECT_FLOAT_EQ(Soldier().hitPoints, 0);
}

TEST_F(FirstPersonEnemyTest, AHitTurnsAnUnseeingEnemyRoundTowardTheShooter) {
    Load(Scene("[0, 0, 10]", 0, R"(, "turnSpeed": 90)"));
    EXPECT_FALSE(Foe().SeesPlayer(Soldier()));
    // A second is long enough for a first shot, so full hit points show that it holds its fire
    // while it sees nobody.
    Run(1);
    EXPECT_FLOAT_EQ(Soldier().hitPoints, 100);
    Foe().TakeDamage(10);
    EXPECT_TRUE(Foe().alerted);
    Run(2.1);  // 180 degrees at 90 a second
    EXPECT_TRUE(Foe().SeesPlayer(Soldier()));
    Run(1);
    EXPECT_LT(Soldier().hitPoints, 100);
}

TEST_F(FirstPersonEnemyTest, DeathTumblesTheBodyFlatOnceAndItNoLongerStopsShots) {
    Load(Scene("[0, 0, 10]", 0));
    int ragdolls = 0;
    Signals::Ragdolled = [&](const Enemy&) { ++ragdolls; };
    Foe().TakeDamage(60);
    EXPECT_FALSE(Foe().dead);
    // The first hit left 40, so this one kills and the hit points stop at 0 instead of -20. The
    // third strikes a body already dead and must not signal a second tumble.
    Foe().TakeDamage(60);
    Foe().TakeDamage(60);
    EXPECT_TRUE(Foe().dead);
    EXPECT_TRUE(Foe().ragdoll);
    EXPECT_EQ(ragdolls, 1);
    EXPECT_FLOAT_EQ(Foe().hitPoints, 0);
    EXPECT_FALSE(At("Enemy").GetComponent<engine::BoxCollider>()->IsEnabled());
    // It falls faster as it leans, and lies flat within a second.
    eng->Frame();
    // The two spans compared below are 12 frames each, so a larger gain in the second means the
    // fall speeds up. Still being under 90 shows that the stop at flat did not cut that gain
    // short.
    float early = Foe().fallen;
    Run(0.2);
    float mid = Foe().fallen;
    Run(0.2);
    EXPECT_GT(Foe().fallen - mid, mid - early);
    EXPECT_LT(Foe().fallen, 90);
    Run(0.6);
    EXPECT_FLOAT_EQ(Foe().fallen, 90);
    // Turning the up vector tests the body's real rotation, not just the fallen field: lying flat
    // in whatever direction leaves it no height.
    engine::Vec3 up = At("Enemy").WorldRotation().Rotate({0, 1, 0});
    EXPECT_NEAR(up.y, 0, 1e-3);
    EXPECT_EQ(ragdolls, 1);
}

TEST_F(FirstPersonEnemyTest, APatrolWalksItsPointsInTurnWhileItSeesNobody) {
    // It starts on its first point, so the second becomes the next at once. At 2 a second it
    // reaches x = 4 after 2 seconds and is back at x = 3 after 2.5. At 3.5 it is near x = 1, still
    // heading for point 0.
    Load(Scene("[0, 0, 20]", 0, R"(, "walkSpeed": 2, "patrol": [[0, 0, 20], [4, 0, 20]])"));
    Run(1);
    EXPECT_EQ(Foe().nextPoint, 1);
    Run(1.5);
    EXPECT_NEAR(At("Enemy").WorldPosition().x, 3, 0.1f);
    Run(1);
    EXPECT_EQ(Foe().nextPoint, 0);
    // The soldier is 20 away, inside the range of 25, so distance alone does not keep him unhurt.
    EXPECT_FLOAT_EQ(Soldier().hitPoints, 100);
}

}  // namespace
