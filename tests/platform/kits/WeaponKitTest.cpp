/*
 * Drives guns, their shells and the controller that chooses between guns through small JSON
 * scenes, stepped frame by frame at 1/60 s. A shot is asked for between frames, the shell then
 * moves with the frames, and HitLog components in the scene write down what it touched for
 * TakeLogs to hand over. What a scene starts from, such as the stored ammunition, is set before
 * BootScene. Tests that boot several scenes give each a fresh library and drop the engine at the
 * end of the round. Projectile::IsTarget is static and outlasts an engine, so it has to be cleared
 * between cases.
 */
#include "platform/kits/WeaponKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/kits/WeaponKitFixture.h"

namespace {

using namespace weaponkittest;

TEST_F(WeaponKitTest, FireRateHoldsTheNextShotUntilItsIntervalHasPassed) {
    BootScene(TankScene(R"(, "fireRate": 1, "Ch_Type": "Enemy")"));
    eng->Frame();
    EXPECT_TRUE(Gun().Fire());
    EXPECT_FALSE(Gun().Fire()) << "a second request in the same moment";
    // The flag tells of the latest request, so a refusal clears what the shot before it had set.
    EXPECT_FALSE(Gun().lastShotFired);
    // A fireRate of 1 is an interval of one second, or 60 frames; after 59 of them 1/60 s is left.
    eng->Frames(59);
    EXPECT_NEAR(Gun().Cooldown(), 1.0 / 60, 1e-6);
    EXPECT_FALSE(Gun().Fire()) << "59/60 of the interval";
    eng->Frame();
    EXPECT_EQ(Gun().Cooldown(), 0.0f);
    EXPECT_TRUE(Gun().Fire()) << "the full interval";
    EXPECT_TRUE(Gun().lastShotFired);
    EXPECT_EQ(Gun().shots, 2);
}

TEST_F(WeaponKitTest, AmmunitionIsSpentByTheGamesRule) {
    struct Case {
        const char* name;
        const char* owner;
        bool unlimited;
        int stored;  // "missile" in the store
        int requests;
        int fired, countAfter, storedAfter;
        bool emptyAfter;
    };
    // A player's gun takes its count from the store and the scene's 50 is dropped: 3 stored and 4
    // requests give 3 shots and a refusal. Unlimited ammunition keeps firing while the store falls
    // 2, 1, 0 and stops at 0. An enemy's gun leaves the store at 5 and counts down its own 10000,
    // to 9997 after three shots, or not at all when unlimited.
    const Case cases[] = {
        {"limited player gun spends the store", "Player", false, 3, 4, 3, 0, 0, true},
        {"no ammunition fires nothing", "Player", false, 0, 2, 0, 0, 0, true},
        {"unlimited player gun with an empty store", "Player", true, 0, 3, 3, 0, 0, false},
        {"unlimited player gun still lowers the store", "Player", true, 2, 3, 3, 0, 0, false},
        {"enemy gun fires from its own supply", "Enemy", false, 5, 3, 3, 9997, 5, false},
        {"unlimited enemy gun never spends", "Enemy", true, 5, 3, 3, 10000, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Library and store are both replaced, or counts spent in one case would reach the next;
        // the store is filled before the boot because the gun reads it at start.
        library = engine::SceneLibrary();
        prefs = store::PrefStore::OpenInMemory();
        prefs->SetInt("missile", c.stored);
        BootScene(
            TankScene(std::string(R"(, "fireRate": 0.1, "WeaponName": "missile", "ammoCount": 50, "Ch_Type": ")") +
                      c.owner + "\"" + (c.unlimited ? R"(, "unlimitedAmmo": true)" : "")));
        eng->Frame();
        int fired = 0;
        for (int i = 0; i < c.requests; ++i) {
            fired += Gun().Fire() ? 1 : 0;
            // Six frames make up the 0.1 s interval, so a refusal here comes from empty ammunition
            // and not from the fire rate.
            eng->Frames(6);
        }
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(Gun().ammoCount, c.countAfter);
        EXPECT_EQ(prefs->GetInt("missile"), c.storedAfter);
        EXPECT_EQ(Gun().IsEmpty(), c.emptyAfter);
        EXPECT_EQ(prefs->GetInt("bullets"), 0) << "only its own kind";
        eng.reset();
    }
}

TEST_F(WeaponKitTest, PlayerGunMirrorsTheStoreEveryFrame) {
    prefs->SetInt("laser", 2);
    BootScene(TankScene(R"(, "WeaponName": "laser", "ammoCount": 50)"));
    EXPECT_EQ(Gun().ammoCount, 2) << "taken at start";
    eng->Frame();
    prefs->SetInt("laser", 7);
    eng->Frame();
    EXPECT_EQ(Gun().ammoCount, 7) << "a pick-up shows at once";
    prefs->SetInt("laser", 0);
    eng->Frame();
    EXPECT_TRUE(Gun().IsEmpty());
    EXPECT_FALSE(Gun().Fire());
}

TEST_F(WeaponKitTest, ShellFliesStraightAtItsSpeedAndGoesAtTheEndOfItsLife) {
    BootScene(TankScene(R"(, "Ch_Type": "Enemy")"));
    // A quarter turn about y carries the gun's +z to +x. It comes before the shot, because the
    // shell keeps the direction it is fired in.
    NodeAt("Tank").SetLocalRotation(engine::Quat::FromEuler({0, 90, 0}));  // facing +x
    eng->Frame();
    engine::Ref<engine::Node> shell = FireShell();
    EXPECT_EQ(shell->Tag(), "Bullet");
    eng->Frames(10);
    EXPECT_NEAR(shell->WorldPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(shell->WorldPosition().z, 0.0f, 1e-4f);
    NodeAt("Tank").SetLocalRotation({});
    eng->Frames(10);
    EXPECT_NEAR(shell->WorldPosition().x, 10.0f, 1e-4f) << "the gun turning later does not steer it";
    eng->Frames(39);
    ASSERT_TRUE(shell) << "59 of its 60 frames";
    eng->Frame();
    EXPECT_FALSE(shell) << "one second of life";
    EXPECT_EQ(Gun().Range(), 30.0f);
    // The tank's trigger and its body both carry a HitLog, so an empty log shows that the shell
    // left them unheard.
    EXPECT_TRUE(TakeLogs().empty());
}

TEST_F(WeaponKitTest, ShellStopsAtTheFirstSolidOrTargetAndPassesOtherTriggers) {
    struct Case {
        const char* name;
        std::string others;
        bool nameZoneATarget;
        Logs hits;
        bool removed;
    };
    const std::string zone = R"(, {"name": "Zone", "position": [0, 0, 10], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1}, {"type": "HitLog"}]})";
    // The trigger's edge lies at z 8.5 and the solid's at 9, so the shell meets the trigger first
    // and the solid a step later, yet the node may log the hit just once.
    const std::string unit = R"(, {"name": "Unit", "position": [0, 0, 10], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1.5}, {"type": "SphereCollider", "radius": 1},
        {"type": "HitLog"}]})";
    // Two walls 4 wide at x -1.5 and 1.5 both cover x 0 and stand at the same z, so either may
    // hear the shell; the empty list of hits asks for one log from whichever it is.
    const Case cases[] = {
        {"a wall", Wall("Wall", 10), false, {"Wall hit by Shell for 40"}, true},
        {"a solid with a trigger hears one hit", unit, false, {"Unit hit by Shell for 40"}, true},
        {"a trigger that is no target lets it pass", zone, false, {"Zone hit by Shell for 40"}, false},
        {"a trigger the game names a target", zone, true, {"Zone hit by Shell for 40"}, true},
        {"two walls reached in one step: one hit", Wall("Left", 10, -1.5f) + Wall("Right", 10, 1.5f), false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        WeaponKit::Projectile::IsTarget = nullptr;
        if (c.nameZoneATarget)
            WeaponKit::Projectile::IsTarget = [](const engine::Node& n) { return n.Name() == "Zone"; };
        BootScene(TankScene(R"(, "Ch_Type": "Enemy")", c.others));
        eng->Frame();
        engine::Ref<engine::Node> shell = FireShell();
        eng->Frames(30);
        Logs logs = TakeLogs();
        if (c.hits.empty()) {
            EXPECT_EQ(logs.size(), 1u) << (logs.empty() ? "" : logs[0]);
        } else {
            EXPECT_EQ(logs, c.hits);
        }
        EXPECT_EQ(!shell, c.removed);
        if (!c.removed && shell) {
            EXPECT_GT(Z(shell), 14.0f) << "flew on";
        }
        eng.reset();
    }
    EXPECT_TRUE(Errors().empty());
}

// Swept each step, a shell hits a wall on its path whatever its speed and the wall's thickness, at
// every phase of its steps against the wall.
TEST_F(WeaponKitTest, FastShellsHitThinWallsAtEveryPhaseOfTheirSteps) {
    struct Case {
        float speed, thickness;
    };
    // Steps are speed / 60: at 240 a step is 4 units, while thin wall and shell together span 0.05
    // + 0.5 = 0.55, so checking just the places where steps end would miss many phases. At 30 the
    // step of 0.5 is barely under the 0.51 they span.
    const Case cases[] = {{60, 0.05f}, {240, 2.4f}, {240, 0.05f}, {30, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " units/s against " << c.thickness << " thick");
        const float step = c.speed / 60;
        int hits = 0;
        for (int phase = 0; phase < 16; ++phase) {
            library = engine::SceneLibrary();
            // Moves the wall on by a sixteenth of a step each time, so that it falls at 16 even
            // places within one step; at speed 240, phase 8 puts it at z 12.
            const float z = 10 + step * float(phase) / 16;
            BootScene(TankScene(R"(, "Ch_Type": "Enemy")",
                                R"(, {"name": "Wall", "position": [0, 0, )" + std::to_string(z) +
                                    R"(], "components": [{"type": "BoxCollider", "size": [4, 4, )" +
                                    std::to_string(c.thickness) + R"(]}, {"type": "HitLog"}]})"));
            eng->Frame();
            engine::Ref<engine::Node> shell = FireShell();
            shell->GetComponent<WeaponKit::Projectile>()->speed = c.speed;
            eng->Frames(60);
            Logs logs = TakeLogs();
            // The whole log is compared, so a phase counts only with exactly one hit and nothing
            // else heard.
            hits += logs == Logs{"Wall hit by Shell for 40"};
            eng.reset();
        }
        EXPECT_EQ(hits, 16);
    }
}

TEST_F(WeaponKitTest, ShellIsRemovedInTheFrameItHitsAndNotBefore) {
    // The wall's near face is at z 9.5; the shell's front (radius 0.25) reaches it at z 9.25, the
    // 19th step.
    BootScene(TankScene(R"(, "Ch_Type": "Enemy")", Wall("Wall", 10)));
    eng->Frame();
    engine::Ref<engine::Node> shell = FireShell();
    eng->Frames(18);
    ASSERT_TRUE(shell);
    EXPECT_TRUE(TakeLogs().empty());
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Wall hit by Shell for 40"}));
    EXPECT_FALSE(shell);
}

TEST_F(WeaponKitTest, TargetHearsTheHitWhicheverSideTheContactReachesFirst) {
    // A wall that comes after the shell is told of the contact after it: the shell must still be
    // there to be told about.
    BootScene(TankScene(R"(, "Ch_Type": "Enemy")", Wall("Wall", 10, 0, false)));
    eng->Frame();
    engine::Ref<engine::Node> shell = FireShell();
    eng->Frames(8);
    // The wall sleeps through the boot and wakes when the shell is at z 4, which brings its
    // collider in after the shell's.
    for (const auto& root : eng->Roots())
        if (root->Name() == "Wall") root->SetActive(true);
    eng->Frames(22);
    EXPECT_EQ(TakeLogs(), (Logs{"Wall hit by Shell for 40"}));
    EXPECT_FALSE(shell);
}

TEST_F(WeaponKitTest, ShellNeverHitsItsShooter) {
    struct Case {
        const char* name;
        std::string gunFields;
    };
    const Case cases[] = {
        {"shooter found as the highest node with a collider", R"(, "Ch_Type": "Enemy")"},
        {"shooter named", R"(, "Ch_Type": "Enemy", "shooter": "Players/Tank")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        BootScene(TankScene(c.gunFields, Wall("Wall", 10)));
        // Players, above the tank, has no collider, and Body is beside the gun and not above it,
        // so the climb from the gun settles on Tank.
        EXPECT_EQ(&Gun().ShooterNode(), &NodeAt("Tank"));
        eng->Frame();
        engine::Ref<engine::Node> shell = FireShell();
        EXPECT_TRUE(shell->GetComponent<WeaponKit::Projectile>()->LeavingShooter());
        // Shell and trigger touch until their centres are 2 + 0.25 = 2.25 apart. Four steps reach
        // 2.0 and the fifth 2.5, the first place clear of the tank.
        eng->Frames(5);
        EXPECT_FALSE(shell->GetComponent<WeaponKit::Projectile>()->LeavingShooter()) << "clear of the tank's trigger";
        eng->Frames(25);
        EXPECT_EQ(TakeLogs(), (Logs{"Wall hit by Shell for 40"})) << "neither the tank nor its body heard it";
        eng.reset();
    }
}

TEST_F(WeaponKitTest, ShooterCatchingUpWithItsShellDoesNotStopIt) {
    BootScene(TankScene(R"(, "Ch_Type": "Enemy")"));
    eng->Frame();
    engine::Ref<engine::Node> shell = FireShell();
    eng->Frames(8);
    // The shell, at z 4, has already left the tank. Moving the tank to 0.5 ahead of it brings both
    // back into contact, and the shooter must still not count as something to hit.
    NodeAt("Tank").SetLocalPosition({0, 0, Z(shell) + 0.5f});
    eng->Frames(2);
    ASSERT_TRUE(shell);
    EXPECT_FALSE(shell->GetComponent<WeaponKit::Projectile>()->spent);
}

TEST_F(WeaponKitTest, ShellOutlivesItsShooter) {
    struct Case {
        const char* name;
        int framesBeforeDestroy;
    };
    const Case cases[] = {{"destroyed while the shell is still inside it", 0}, {"destroyed after it left", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        BootScene(TankScene(R"(, "Ch_Type": "Enemy")", Wall("Wall", 10)));
        eng->Frame();
        engine::Ref<engine::Node> shell = FireShell();
        eng->Frames(c.framesBeforeDestroy);
        NodeAt("Tank").Destroy();
        eng->Frames(4);
        ASSERT_TRUE(shell);
        EXPECT_FALSE(shell->GetComponent<WeaponKit::Projectile>()->shooter);
        eng->Frames(26);
        EXPECT_EQ(TakeLogs(), (Logs{"Wall hit by Shell for 40"}));
        EXPECT_FALSE(shell);
        EXPECT_TRUE(Errors().empty());
        eng.reset();
    }
}

TEST_F(WeaponKitTest, PausedGameHoldsGunsAndShells) {
    BootScene(TankScene(R"(, "fireRate": 1, "Ch_Type": "Enemy")", Wall("Wall", 10)));
    eng->Frame();
    engine::Ref<engine::Node> shell = FireShell();
    eng->Frames(6);
    float z = Z(shell);
    double age = shell->GetComponent<WeaponKit::Projectile>()->age;
    float cooldown = Gun().Cooldown();
    // Frames still run at time scale 0 but add no game time, so position, age and cooldown are
    // compared for exact equality.
    eng->clock.SetTimeScale(0);
    eng->Frames(120);
    EXPECT_EQ(Z(shell), z);
    EXPECT_EQ(shell->GetComponent<WeaponKit::Projectile>()->age, age);
    EXPECT_EQ(Gun().Cooldown(), cooldown);
    // Six frames of the one-second interval had passed, so about 0.9 s still holds the gun however
    // many frames go by in the pause.
    EXPECT_FALSE(Gun().Fire());
    EXPECT_EQ(Gun().shots, 1);
    eng->clock.SetTimeScale(1);
    eng->Frame();
    EXPECT_NEAR(Z(shell), z + 0.5f, 1e-4f);
}

TEST_F(WeaponKitTest, ControllerMakesOneLauncherCurrentAndHidesTheOthers) {
    AddScene("Main", R"({"nodes": [
        {"name": "Tank", "components": [{"type": "SphereCollider", "radius": 1},
            {"type": "WeaponKit::WeaponController", "launchers": ["Tank/G0", "Tank/G1", "Tank/G2"], "currentIndex": 1}],
         "children": [
            {"name": "G0", "components": [{"type": "WeaponKit::GunLauncher", "projectile": "Shell", "Ch_Type": "Enemy"}]},
            {"name": "G1", "components": [{"type": "WeaponKit::GunLauncher", "projectile": "Shell", "Ch_Type": "Enemy"}]},
            {"name": "G2", "components": [{"type": "WeaponKit::GunLauncher", "projectile": "Shell", "Ch_Type": "Enemy"}]}]}],
      "templates": {)" + std::string(kShellTemplate) +
                         "}}");
    Boot();
    eng->Frame();
    auto& wc = *NodeAt("Tank").GetComponent<WeaponKit::WeaponController>();
    auto gun = [&](int i) { return wc.launchers[size_t(i)].Get(); };
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s += gun(i)->GetNode().ActiveSelf() ? "1" : "0";
        return s;
    };
    EXPECT_EQ(shown(), "010");
    EXPECT_EQ(&wc.Current(), gun(1));
    EXPECT_TRUE(wc.Launch());
    EXPECT_EQ(gun(1)->shots, 1);
    EXPECT_FALSE(gun(0)->Fire()) << "a launcher not in use does not fire";

    wc.Select(2);
    EXPECT_EQ(shown(), "001");
    // The list has three launchers, 0 to 2. An index past its end gives 0, and so does the
    // negative one below.
    wc.Select(3);
    EXPECT_EQ(wc.currentIndex, 0) << "beyond the list";
    EXPECT_EQ(shown(), "100");
    wc.Select(-1);
    EXPECT_EQ(wc.currentIndex, 0);

    // With hideUnused off, Select shows the chosen node and hides none: G0 stays shown and G2
    // stays hidden. The enabled state of the components then keeps unused guns from firing.
    wc.hideUnused = false;
    wc.Select(1);
    EXPECT_EQ(shown(), "110") << "the one in use is shown; the others are left as they were";
    EXPECT_FALSE(gun(0)->IsEnabled());
    EXPECT_TRUE(gun(1)->IsEnabled());
    eng->Frames(60);
    EXPECT_TRUE(wc.Launch());
    EXPECT_FALSE(gun(0)->Fire());
}

TEST_F(WeaponKitTest, ControllerWithoutLaunchersReportsTheFault) {
    AddScene("Main", R"({"nodes": [{"name": "Tank", "components": [{"type": "WeaponKit::WeaponController"}]}]})");
    Boot();
    auto& wc = *NodeAt("Tank").GetComponent<WeaponKit::WeaponController>();
    // An empty list gets through the boot; the fault comes out when a launch is asked for.
    EXPECT_THROW(wc.Launch(), std::out_of_range);
}

TEST_F(WeaponKitTest, SceneNamingAMissingTemplateDoesNotLoad) {
    AddScene("Main", R"({"nodes": [{"name": "Gun", "components": [
        {"type": "WeaponKit::GunLauncher", "projectile": "Nowhere"}]}]})");
    try {
        Boot();
        // Reached only if the scene loads; FAIL then ends the test, so a missing exception cannot
        // pass unnoticed.
        FAIL() << "loaded";
    } catch (const engine::SceneLoadError& e) {
        ASSERT_EQ(e.errors.size(), 1u);
        EXPECT_EQ(e.errors[0].pointer, "/nodes/0/components/0/projectile");
        EXPECT_NE(e.errors[0].message.find("\"Nowhere\""), std::string::npos) << e.errors[0].message;
    }
}

TEST_F(WeaponKitTest, EveryShotThatGoesOffIsHeardOnTheNearestSourceAboveTheGun) {
    // The source sits on Tank, two levels above the gun, with none on Turret between; finding it
    // takes a climb through the parents.
    BootScene(R"({"nodes": [{"name": "Tank", "components": [{"type": "AudioSource"}, {"type": "SphereCollider"}],
        "children": [{"name": "Turret", "children": [{"name": "Gun", "components": [
          {"type": "WeaponKit::GunLauncher", "projectile": "Shell", "fireRate": 1, "Ch_Type": "Enemy"}]}]}]}],
      "templates": {)" +
              std::string(kShellTemplate) + "}}");
    auto shots = [&] { return std::count(printed.begin(), printed.end(), "[audio] Shot"); };
    eng->Frame();
    EXPECT_TRUE(Gun().Fire());
    EXPECT_EQ(shots(), 0) << "no clip set, no sound";
    Gun().shotSound.asset = &eng->assets.AddClip("Shot", 0.3f);
    // One frame more than the 60 of the interval, so a rounding remainder in the cooldown cannot
    // hold the shot.
    eng->Frames(61);
    EXPECT_TRUE(Gun().Fire());
    EXPECT_EQ(shots(), 1);
    EXPECT_FALSE(Gun().Fire()) << "held by the fire rate";
    EXPECT_EQ(shots(), 1) << "a shot that does not go off is not heard";
    eng->Frames(61);
    EXPECT_TRUE(Gun().Fire());
    EXPECT_EQ(shots(), 2);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
