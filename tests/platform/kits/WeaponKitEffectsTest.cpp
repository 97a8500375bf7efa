// What a hit looks like: sparks where a shell hits, the flash of what took the hit.

#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "tests/platform/kits/WeaponKitFixture.h"

namespace {

using namespace weaponkittest;

// The shell of TankScene with sparks of its own, played where it hits.
std::string SparkingTankScene(const std::string& others) {
    std::string text = TankScene(R"(, "Ch_Type": "Enemy")", others);
    const std::string plain = R"({"type": "WeaponKit::Projectile", "speed": 30, "lifeTime": 1},)";
    // If the wanted text isn't found, find gives npos and replace throws std::out_of_range, so
    // both searched strings must match the fixture's JSON byte for byte, spaces included.
    text.replace(text.find(plain), plain.size(),
                 R"({"type": "WeaponKit::Projectile", "speed": 30, "lifeTime": 1, "hitEffect": "Shell/Sparks"},)");
    const std::string end = R"({"type": "WeaponKit::Damage", "damage": 40}])";
    // The new children go in after the bracket that closes the shell's components, which keeps
    // them inside the Shell object.
    text.replace(text.find(end), end.size(),
                 end + R"(, "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem",
                     "playOnAwake": false, "burst": 9, "lifetime": 2, "speed": 0}]}])");
    return text;
}

TEST_F(WeaponKitTest, AShellThrowsItsSparksWhereItHitsAndTheyOutliveIt) {
    BootScene(SparkingTankScene(Wall("Wall", 10)));
    eng->Frame();
    engine::Ref<engine::Node> shell = FireShell();
    // Eighteen steps of 0.5 put the shell's centre at z 9.0 and its front at 9.25, short of the
    // wall's face at 9.5; the next step touches.
    eng->Frames(18);
    EXPECT_EQ(eng->particles.Used(), 0u) << "nothing hit yet";
    eng->Frames(2);
    EXPECT_FALSE(shell);
    ASSERT_EQ(eng->particles.Used(), 9u);
    engine::Particle::State s;
    ASSERT_TRUE(eng->particles.Particles()[0].At(eng->clock.Time(), s)) << "still in the air";
    // With speed 0 the sparks stay where they were born, so this reading gives the point of the
    // hit.
    EXPECT_NEAR(s.position.z, 9.5, 0.5) << "at the wall's face";
}

TEST_F(WeaponKitTest, ShellsFlyingOutTheirLifeThrowNoSparks) {
    BootScene(SparkingTankScene(""));
    eng->Frame();
    engine::Ref<engine::Node> shell = FireShell();
    // Seventy frames outlast the 60 of its one-second life, so it goes by age.
    eng->Frames(70);
    EXPECT_FALSE(shell);
    EXPECT_EQ(eng->particles.Used(), 0u);
}

TEST_F(WeaponKitTest, AHitThatTakesHealthFlashesTheNodeThatTookIt) {
    BootScene(TankScene(R"(, "Ch_Type": "Enemy")", R"(, {"name": "Unit", "components": [{"type": "HitFlash"}]})"));
    engine::Node& unit = NodeAt("Unit");
    WeaponKit::Damage damage;
    EXPECT_EQ(unit.GetComponent<engine::HitFlash>()->Strength(), 0);
    damage.PlayHit(unit);
    EXPECT_EQ(unit.GetComponent<engine::HitFlash>()->Strength(), 1);
    // A flash switched off while lit must read 0 after these frames, and the next hit must not
    // light it again.
    unit.GetComponent<engine::HitFlash>()->SetEnabled(false);
    eng->Frames(30);
    damage.PlayHit(unit);
    EXPECT_EQ(unit.GetComponent<engine::HitFlash>()->Strength(), 0) << "a disabled flash stays dark";
}

}  // namespace
