/*
 * Exercises an enemy unit in a small combat scene: how it loses health, dies, leaves a drop, and
 * when it aims and fires at the tank. The health bar's fill doubles as the unit's health, so tests
 * both read it and set it to bring a unit close to death. Hits come from shells with a damage
 * component; at death the unit turns into a wreck, is counted once, and a second later gives way
 * to its drop. A second unit often stands by to show that only the struck one is affected.
 */
#include "missions/EnemyBlastEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "missions/PlayerController.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/PathFollowerKit.h"
#include "state/GlobalClass.h"

namespace {

using combattest::At;
using combattest::SceneParts;

// The path a unit named U gets once the scene places it under the level; most tests look it up
// here.
const std::string kUnit = "Levels/Level 1/U";

class EnemyBlastEffectTest : public combattest::CombatFixture {
   protected:
    EnemyBlastEffect& Unit(const std::string& path = kUnit) { return C<EnemyBlastEffect>(path); }
    // Runs frames one at a time until the unit is destroyed; false if it never is.
    bool FramesUntilDead(const std::string& path, int most) {
        // Looks before each frame and once more after the last, so it returns in the very frame of
        // the death and callers can count the drop's delay from there.
        for (int i = 0; i < most; ++i) {
            if (Unit(path).isDead) return true;
            eng->Frame();
        }
        return Unit(path).isDead;
    }
};

TEST_F(EnemyBlastEffectTest, FortyDamageOnANormalUnitTakesThreeHitsAndCountsOnce) {
    BootMission({.targets = At("Unit", "U", 0, 20) + ", " + At("Unit", "Other", 10, 20)});
    eng->Frame();
    struct Step {
        float fill;
        bool dead;
        int counted;
    };
    // The fourth hit finds the bar below 0 and changes nothing.
    const Step steps[] = {{0.6f, false, 0}, {0.2f, false, 0}, {-0.2f, true, 1}, {-0.2f, true, 1}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("hit " + std::to_string(i + 1));
        Hit(kUnit);
        EXPECT_NEAR(Fill(kUnit + "/Canvas/Health"), steps[i].fill, 1e-5f);
        EXPECT_EQ(Unit().isDead, steps[i].dead);
        EXPECT_EQ(GlobalClass::Cur_Enemy, steps[i].counted);
    }
    // Four hits, one blast: the sound belongs to the death and is not repeated by a hit on the
    // wreck.
    EXPECT_EQ(Count("[audio] Boom"), 1u);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(EnemyBlastEffectTest, EachHitThatTakesHealthIsHeardThenTheBlast) {
    BootMission({.targets = At("Unit", "U", 0, 20), .templates = R"(, "Loud": {"name": "Loud", "components": [
                     {"type": "SphereCollider", "radius": 0.25}, {"type": "WeaponKit::Projectile", "speed": 30},
                     {"type": "WeaponKit::Damage", "damage": 40, "hitSound": "Hit"}]})"});
    eng->Frame();
    // Remembers where the output stands so that sounds from booting are not counted.
    const size_t start = printed.size();
    for (int i = 0; i < 4; ++i) Hit(kUnit, "Loud");
    Hit(kUnit);
    std::vector<std::string> audio;
    for (size_t i = start; i < printed.size(); ++i)
        if (printed[i].rfind("[audio] ", 0) == 0) audio.push_back(printed[i]);
    // The third hit empties the bar; the wreck hears no more, and a shell without a sound is silent.
    EXPECT_EQ(audio, (std::vector<std::string>{"[audio] Hit", "[audio] Hit", "[audio] Hit", "[audio] Boom"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(EnemyBlastEffectTest, EachClassHasItsFullBarWhateverTheFileSays) {
    struct Case {
        const char* type;
        float maxHealth;
    };
    for (Case c : {Case{"Normal", 100}, Case{"Medium", 200}, Case{"Hard", 300}, Case{"Extreme", 350}}) {
        SCOPED_TRACE(c.type);
        library = engine::SceneLibrary();
        BootMission(
            {.targets = At("Unit", "U", 0, 20,
                           std::string(R"({"EnemyBlastEffect": {"MaxHealth": 999, "E_Type": ")") + c.type + "\"}}")});
        eng->Frame();
        // The scene asks for 999, yet the class decides: the unit replaces the value with its own
        // by the end of the first frame.
        EXPECT_EQ(Unit().MaxHealth, c.maxHealth);
        Hit(kUnit);
        // The same shell takes a smaller share of a bigger bar: 40 of 200 leaves 0.8, and 40 of
        // 300 leaves about 0.867.
        EXPECT_NEAR(Fill(kUnit + "/Canvas/Health"), 1 - 40 / c.maxHealth, 1e-5f);
        eng.reset();
    }
}

TEST_F(EnemyBlastEffectTest, DestructionShowsTheWreckStopsTheUnitAndTakesItOffTheMap) {
    BootMission({.targets = At("Unit", "U", 0, 20) + ", " + At("Unit", "Other", 10, 20)});
    eng->Frame();
    // Leaves 0.1 of the bar, which is 10 health for a unit of 100, so a single hit of 40 takes it
    // to -0.3 and destroys it.
    C<engine::Image>(kUnit + "/Canvas/Health").fillAmount = 0.1f;
    Hit(kUnit);
    EnemyBlastEffect& unit = Unit();
    EXPECT_TRUE(unit.isDead);
    EXPECT_FALSE(unit.IsEnabled()) << "a wreck neither aims nor fires";
    EXPECT_TRUE(N(kUnit + "/Blast").ActiveSelf());
    EXPECT_TRUE(N(kUnit + "/Fire").ActiveSelf());
    EXPECT_FALSE(N(kUnit + "/Canvas").ActiveSelf());
    auto& mover = C<PathFollowerKit::PathFollower>(kUnit);
    EXPECT_FALSE(mover.isMoving);
    EXPECT_FALSE(mover.IsEnabled());
    EXPECT_FALSE(C<MiniMapKit::MapMarker>(kUnit).Shown());
    // The other unit's marker must stay, which shows that the death hides its own marker and not
    // the whole map's.
    EXPECT_TRUE(C<MiniMapKit::MapMarker>("Levels/Level 1/Other").Shown());
    EXPECT_EQ(GlobalClass::Cur_Enemy, 1);
}

TEST_F(EnemyBlastEffectTest, LeavesExactlyOneDropOneSecondLaterWhereItStood) {
    BootMission({.targets = At("Unit", "U", 3, 20) + ", " + At("Unit", "Other", 10, 20)});
    // A quarter turn about the y axis points the unit along +x. The drop's forward is compared
    // with that axis below, so a drop that ignored the unit's rotation would fail.
    N(kUnit).SetWorldRotation(engine::Quat::FromEuler({0, 90, 0}));
    eng->Frame();
    C<engine::Image>(kUnit + "/Canvas/Health").fillAmount = 0.1f;
    ShootAt(kUnit);
    ASSERT_TRUE(FramesUntilDead(kUnit, 60));
    // Taken at the moment of death and copied, since the unit may no longer be where to look once
    // the drop appears.
    const engine::Vec3 where = N(kUnit).WorldPosition();
    // One second is 60 frames: after 59 there must be no drop and the unit must still stand, and
    // the next frame has to change both.
    eng->Frames(59);
    EXPECT_EQ(CountRoots("Drop"), 0u) << "59 frames after the blast";
    EXPECT_TRUE(N(kUnit).ActiveSelf());
    eng->Frame();
    ASSERT_EQ(CountRoots("Drop"), 1u) << "one second after the blast";
    EXPECT_FALSE(N(kUnit).ActiveSelf()) << "the unit goes as the drop comes";
    engine::Node& drop = *eng->Find("Drop");
    EXPECT_NEAR(engine::Length(drop.WorldPosition() - where), 0, 1e-5f);
    EXPECT_NEAR(engine::Dot(drop.Forward(), engine::Vec3{1, 0, 0}), 1, 1e-5f);
    // Two more seconds without a second drop show that the delayed step runs once.
    eng->Frames(120);
    EXPECT_EQ(CountRoots("Drop"), 1u);
}

TEST_F(EnemyBlastEffectTest, DetectionRangeDecidesBetweenAimingAndPatrolling) {
    struct Case {
        const char* what;
        float z;  // the tank stands at the origin; the range is 15
        bool fires;
    };
    for (Case c : {Case{"exactly at the range", 15, true}, Case{"just beyond it", 15.5f, false}}) {
        SCOPED_TRACE(c.what);
        library = engine::SceneLibrary();
        BootMission({.targets = At("Unit", "U", 0, c.z, R"({"EnemyBlastEffect": {"ShootTime": 0}})") + ", " +
                                At("Unit", "U2", 0, c.z, R"({"EnemyBlastEffect": {"ShootTime": 0.7}})")});
        // The patrol is stopped by hand first, so finding it moving after one frame means that the
        // unit itself started it again.
        C<PathFollowerKit::PathFollower>(kUnit).Stop();
        auto& gun = C<WeaponKit::GunLauncher>(kUnit + "/Gun/Launcher");
        // The countdown of U starts at 0, so one frame is enough to tell firing from holding. The
        // range includes its limit: 15 fires, 15.5 does not.
        eng->Frame();
        EXPECT_EQ(gun.shots, c.fires ? 1 : 0) << "the first frame in range fires";
        EXPECT_EQ(C<PathFollowerKit::PathFollower>(kUnit).isMoving, !c.fires) << "out of range the patrol resumes";
        eng->Frames(30);
        auto& other = Unit("Levels/Level 1/U2");
        if (c.fires) {
            engine::Vec3 toTank =
                engine::Normalized(N("Players/Tank").WorldPosition() - N(kUnit + "/Gun").WorldPosition());
            EXPECT_NEAR(engine::Dot(N(kUnit + "/Gun").Forward(), toTank), 1, 1e-4f) << "the gun faces the tank";
            // U2 starts with 0.7 s to go. Half a second in range, 30 frames, runs the countdown
            // down; out of range it must still read 0.7.
            EXPECT_LT(other.ShootTime, 0.7f);
        } else {
            EXPECT_FLOAT_EQ(other.ShootTime, 0.7f) << "the countdown holds out of range";
            EXPECT_EQ(C<WeaponKit::GunLauncher>("Levels/Level 1/U2/Gun/Launcher").shots, 0);
        }
        eng.reset();
    }
}

TEST_F(EnemyBlastEffectTest, InRangeItFiresAtOnceThenEveryThreeSeconds) {
    BootMission({.targets = At("Unit", "U", 0, 12, R"({"EnemyBlastEffect": {"ShootTime": 0}})")});
    auto& gun = C<WeaponKit::GunLauncher>(kUnit + "/Gun/Launcher");
    std::vector<int> shotFrames;
    // Seven seconds are 420 frames. With 181 or 182 frames between shots, they fall on frame 1,
    // about 182 and about 363, and a fourth would come after 540, so exactly three are expected.
    for (int frame = 1; frame <= 60 * 7; ++frame) {
        int before = gun.shots;
        eng->Frame();
        if (gun.shots != before) shotFrames.push_back(frame);
    }
    ASSERT_EQ(shotFrames.size(), 3u);
    EXPECT_EQ(shotFrames[0], 1);
    // Three seconds of countdown, then the frame that finds it run out (one more when the float sum
    // of 180 frame steps stays a hair above 0).
    for (size_t i = 1; i < shotFrames.size(); ++i) {
        EXPECT_GE(shotFrames[i] - shotFrames[i - 1], 181) << i;
        EXPECT_LE(shotFrames[i] - shotFrames[i - 1], 182) << i;
    }
}

TEST_F(EnemyBlastEffectTest, OnlyWhatCarriesDamageHurtsIt) {
    // The Dud has the collider and flight of a shell but no damage component, so the missing
    // component is the one reason for it to do nothing.
    BootMission({.targets = At("Unit", "U", 0, 20), .templates = R"(, "Dud": {"name": "Dud", "components": [
                     {"type": "SphereCollider", "radius": 0.25}, {"type": "WeaponKit::Projectile", "speed": 30}]})"});
    eng->Frame();
    Hit(kUnit, "Dud");
    EXPECT_EQ(Fill(kUnit + "/Canvas/Health"), 1);
    // The tank itself drives into the unit's trigger.
    N("Players/Tank").SetWorldPosition({0, 0, 18.5f});
    eng->Frames(3);
    EXPECT_EQ(Fill(kUnit + "/Canvas/Health"), 1);
}

TEST_F(EnemyBlastEffectTest, ItsOwnShotsNeverHitIt) {
    // Its shots start inside its own trigger and body.
    BootMission({.targets = At("Unit", "U", 0, 10)});
    eng->Frame();
    for (int i = 0; i < 4; ++i) {
        Unit().LaunchShot();
        // Gives each shot time to leave the unit and reach the tank 10 units away before the next
        // is fired.
        eng->Frames(40);
    }
    EXPECT_EQ(C<WeaponKit::GunLauncher>(kUnit + "/Gun/Launcher").shots, 4);
    EXPECT_EQ(Fill(kUnit + "/Canvas/Health"), 1);
    EXPECT_LT(Fill("Canvas/Dashboard/Bar/HealthBar"), 1) << "they went on to the tank";
    EXPECT_EQ(GlobalClass::Cur_Enemy, 0);
}

TEST_F(EnemyBlastEffectTest, AShotOutlivesTheUnitThatFiredIt) {
    BootMission({.targets = At("Unit", "U", 0, 10) + ", " + At("Unit", "Other", 10, 40)});
    eng->Frame();
    Unit().LaunchShot();
    // The unit goes while its shell is still in flight, so the hit on the tank must not depend on
    // anything the unit owned.
    N(kUnit).Destroy();
    eng->Frames(60);
    // The tank's bar falls from 1 to 0.7, so the shell lands exactly once.
    EXPECT_NEAR(Fill("Canvas/Dashboard/Bar/HealthBar"), 0.7f, 1e-5f) << "one hit of 30";
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(EnemyBlastEffectTest, HitsOnAWreckOrOnAGoneUnitChangeNothing) {
    BootMission({.targets = At("Unit", "U", 0, 20) + ", " + At("Unit", "Other", 10, 20)});
    eng->Frame();
    C<engine::Image>(kUnit + "/Canvas/Health").fillAmount = 0.1f;
    Hit(kUnit);
    ASSERT_TRUE(Unit().isDead);
    for (int i = 0; i < 3; ++i) Hit(kUnit);
    EXPECT_EQ(GlobalClass::Cur_Enemy, 1);
    // Lets the second after the blast pass, so that the drop is out and the unit is deactivated
    // before the next shots.
    eng->Frames(60);
    EXPECT_EQ(CountRoots("Drop"), 1u);
    EXPECT_FALSE(N(kUnit).ActiveSelf());
    // Shots at where the unit stood: a deactivated unit lets them by, and so does a destroyed one.
    engine::Ref<engine::Node> through = ShootAt(kUnit);
    eng->Frames(20);
    // The reference turns empty if the shell was destroyed on the way, so it is checked before
    // being used. A position beyond z 22 then shows the shell went past the spot at z 20.
    ASSERT_TRUE(through);
    EXPECT_GT(through->WorldPosition().z, 22);
    N(kUnit).Destroy();
    eng->Frame();
    // Placed at z 16 with no rotation, the shell flies along +z through the place where the
    // destroyed unit stood.
    eng->Instantiate("PlayerShell", {0, 0, 16}, engine::Quat{});
    eng->Frames(60);
    EXPECT_EQ(GlobalClass::Cur_Enemy, 1);
    EXPECT_EQ(CountRoots("Drop"), 1u);
    EXPECT_EQ(Count("[audio] Boom"), 1u);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(EnemyBlastEffectTest, AShotStopsAtTheFirstOfTwoUnitsThatCarryOnlyTriggers) {
    // The Scout has a trigger and no solid collider, so nothing but the trigger can stop a shell.
    // A detection range of 1 and a countdown of 100 s keep it from firing while the shot is
    // followed.
    const std::string triggerOnly = R"(, "Scout": {"name": "Scout", "components": [
        {"type": "SphereCollider", "radius": 1.5, "isTrigger": true},
        {"type": "PathFollowerKit::PathFollower", "points": [[0, 0, 0]], "speed": 0},
        {"type": "MiniMapKit::MapMarker"}, {"type": "AudioSource"},
        {"type": "EnemyBlastEffect", "BlastObj": "Scout/Blast", "Blastsound": "Boom", "Fire": "Scout/Fire",
         "CanvasObj": "Scout/Canvas", "HealthBar": "Scout/Canvas/Health", "weapon": "Scout/Launcher",
         "GunPart": "Scout", "Detection_Dist": 1, "ShootTime": 100, "Ammo": "Drop"}],
       "children": [{"name": "Blast", "active": false}, {"name": "Fire", "active": false},
         {"name": "Canvas", "children": [{"name": "Health", "components": [{"type": "Image"}]}]},
         {"name": "Launcher", "components": [{"type": "WeaponKit::GunLauncher", "projectile": "Shell", "Ch_Type": "Enemy"}]}]})";
    // The triggers have radius 1.5, so Near covers z 18.5 to 21.5 and Far 21.5 to 24.5. They
    // touch, and a shell not used up by the first would go straight into the second.
    BootMission({.targets = At("Scout", "Near", 0, 20) + ", " + At("Scout", "Far", 0, 23), .templates = triggerOnly});
    eng->Frame();
    Hit("Levels/Level 1/Near");
    // Gives a shell that wrongly survived the first hit time to reach Far. Near ends at 0.6 after
    // one hit of 40, and Far must still be full.
    eng->Frames(10);
    EXPECT_NEAR(Fill("Levels/Level 1/Near/Canvas/Health"), 0.6f, 1e-5f);
    EXPECT_EQ(Fill("Levels/Level 1/Far/Canvas/Health"), 1) << "one shot, one target";
}

}  // namespace
