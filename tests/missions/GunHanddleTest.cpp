/*
 * Boots a small mission and drives GunHanddle through its calls and through engine frames, then
 * compares what comes out: the stored count, the launcher, the dashboard label, the warning
 * message and the log. Tests put their counts into prefs before booting and reach the gun system
 * and its launchers by node path. The last test instead counts allocations over a stretch of play.
 */
#include "missions/GunHanddle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "missions/FuelHandler.h"
#include "platform/kits/PathFollowerKit.h"
#include "tests/support/AllocationCounter.h"

namespace {

const std::string kGuns = "Players/Tank/Turret/Guns/";
const std::string kWarning = "Canvas/Dashboard/Bar/WarningMsg";
const std::string kLabel = "Canvas/Dashboard/Bar/BulletValue";

class GunHanddleTest : public combattest::CombatFixture {
   protected:
    // The extra frame matters to the label test, which reads "7" right after this without running
    // a frame of its own.
    void Boot() {
        BootMission({.targets = combattest::At("EnemyBase", "B", 0, 40)});
        eng->Frame();
    }
    GunHanddle& Guns() { return C<GunHanddle>("GunSystem"); }
    WeaponKit::GunLauncher& Launcher(const std::string& name) { return C<WeaponKit::GunLauncher>(kGuns + name); }
};

TEST_F(GunHanddleTest, ThreeStoredShotsOnALimitedGunThenWarnings) {
    prefs->SetInt("bullets", 3);
    Boot();
    Launcher("Bullets").unlimitedAmmo = false;
    struct Press {
        bool fired;
        int stored;
        bool warns;
    };
    // Starting from 3, the third press still fires but leaves 0, so it already warns; the fourth
    // has nothing to fire and warns again.
    const Press presses[] = {{true, 2, false}, {true, 1, false}, {true, 0, true}, {false, 0, true}};
    size_t warnings = 0;
    for (size_t i = 0; i < std::size(presses); ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        // Hidden again before each press, so that the check below sees this press's warning and
        // not one left from the last.
        N(kWarning).SetActive(false);
        Guns().Fire();
        EXPECT_EQ(Launcher("Bullets").lastShotFired, presses[i].fired);
        EXPECT_EQ(prefs->GetInt("bullets"), presses[i].stored);
        // A bool adds 0 or 1. The log and audio counts run over the whole test, so the expected
        // total is 0, 0, 1, 2.
        warnings += presses[i].warns;
        EXPECT_EQ(Count("[log] Ammo End"), warnings);
        EXPECT_EQ(Count("[audio] AmmoEnd"), warnings);
        EXPECT_EQ(N(kWarning).ActiveSelf(), presses[i].warns);
        eng->Frames(6);
    }
}

TEST_F(GunHanddleTest, AnUnlimitedGunNeverWarns) {
    struct Case {
        int stored;
        int storedAfter;
    };
    // It still spends the store while there is some, as every player gun does.
    for (Case c : {Case{0, 0}, Case{2, 0}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        // Boot runs once per case inside one test, so each case needs a fresh scene library here
        // and the old engine and output dropped at its end.
        library = engine::SceneLibrary();
        prefs->SetInt("bullets", c.stored);
        Boot();
        for (int i = 0; i < 5; ++i) {
            Guns().Fire();
            EXPECT_TRUE(Launcher("Bullets").lastShotFired) << "shot " << i + 1;
            eng->Frames(6);
        }
        // With 2 stored, five shots end at 0 and not at -3: the last three fire without taking
        // from the store.
        EXPECT_EQ(prefs->GetInt("bullets"), c.storedAfter);
        EXPECT_EQ(Count("[log] Ammo End"), 0u);
        EXPECT_FALSE(N(kWarning).ActiveSelf());
        eng.reset();
        printed.clear();
    }
}

TEST_F(GunHanddleTest, TheLabelFollowsTheCurrentLauncher) {
    prefs->SetInt("bullets", 7);
    prefs->SetInt("missile", 2);
    Boot();
    EXPECT_EQ(Label(kLabel), "7");
    struct Case {
        const char* how;
        int index;  // -1: SelectGun with weaponvalue 1
        const char* shown;
        int current;
    };
    // The cases share one mission, so each starts from the gun the last one left: 0 to 1, back to
    // 0, still 0, then 1.
    for (Case c : {Case{"switch to 1", 1, "2", 1}, Case{"past the end", 2, "7", 0}, Case{"below 0", -1000, "7", 0},
                   Case{"select weaponvalue", -1, "2", 1}}) {
        SCOPED_TRACE(c.how);
        // Because -1 is the marker for SelectGun, an index below 0 has to be tested with another
        // number, here -1000.
        if (c.index == -1) {
            Guns().weaponvalue = 1;
            Guns().SelectGun();
        } else {
            Guns().SwitchWeapon(c.index);
        }
        eng->Frame();
        EXPECT_EQ(Label(kLabel), c.shown);
        EXPECT_EQ(C<WeaponKit::WeaponController>("Players/Tank/Turret/Guns").currentIndex, c.current);
        EXPECT_EQ(N(kGuns + "Missile").ActiveSelf(), c.current == 1) << "only the gun in use is shown";
    }
    // A pick-up reaches the gun at once, and the label a frame later when the gun updates after it.
    prefs->SetInt("missile", 9);
    eng->Frame();
    EXPECT_EQ(Launcher("Missile").ammoCount, 9);
    eng->Frame();
    EXPECT_EQ(Label(kLabel), "9");
}

TEST_F(GunHanddleTest, ATankWithoutAGunListEntryIsAClearError) {
    prefs->SetInt("SelectedTank", 0);
    Boot();
    // Set after booting with tank 0, so only the running update meets the bad index; a list of one
    // entry has just index 0.
    Guns().selectedtank = 3;
    eng->Frame();
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), "[error] GunHanddle.Update: weapon has no entry 3 (it has 1)");
}

}  // namespace

namespace {

TEST_F(GunHanddleTest, ItsLabelWrittenEveryFrameAllocatesNothing) {
    prefs->SetInt("bullets", 123456);
    // A patrol out of range and a tank driving on its fuel: every per-frame rule of a mission in play
    // runs, and no frame creates or destroys a node.
    BootMission({.targets = combattest::At("Unit", "U", 0, 60) + ", " + combattest::At("Unit", "U2", 30, 60),
                 .fuel = R"(, "TotalFuel": 100, "FuelVal": 0.1)"});
    C<PathFollowerKit::PathFollower>("Levels/Level 1/U").speed = 3;
    eng->input.SetAxis("Vertical", 1);
    eng->Frames(120);
    // Counting starts after 120 frames of play, so allocations made while things settle are left
    // out.
    size_t before = testsupport::Allocations();
    eng->Frames(120);
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    EXPECT_EQ(Label(kLabel), "123456");
    // Burnt fuel shows that the tank really drove, so the zero above does not come from an idle
    // scene.
    EXPECT_LT(C<FuelHandler>("FuelSystem").TotalFuel, 100);
}

}  // namespace
