/*
 * Shells are fired at the player's tank in a booted mission, and the tests read what the hits do
 * to the health bar, the rescue offer and the fail panel. A damaging hit looks at the bar first:
 * above zero it takes 0.3; at or below zero it takes nothing and opens the offer, or destroys the
 * tank once healthchance is set. Tests write the bar's fillAmount directly to start near the case
 * they need. The offer and the destruction both stop the game's time.
 */
#include "missions/PlayerController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/RewardedHandler.h"
#include "helpers/CombatScene.h"
#include "platform/engine/Presentation.h"

namespace {

const std::string kTank = "Players/Tank";
const std::string kBar = "Canvas/Dashboard/Bar/HealthBar";
const std::string kLost = "Enemies have destroyed your tank. You Lose, Better Luck Next Time...";
const std::string kFailEvent = "[analytics] progression Fail Level_1Failed";

class PlayerControllerTest : public combattest::CombatFixture {
   protected:
    void SetUp() override {
        // BulletDud has the Bullet tag, a collider and a projectile but no damage part, so a test
        // can tell the tag from the damage. The text starts with a comma because it continues a
        // JSON list of templates.
        BootMission({.targets = combattest::At("EnemyBase", "B", 0, 40),
                     .templates = R"(, "BulletDud": {"name": "BulletDud", "tag": "Bullet", "components": [
                         {"type": "SphereCollider", "radius": 0.25}, {"type": "WeaponKit::Projectile", "speed": 30}]})"});
        eng->Frame();
    }
    Vexa::PlayerController& Tank() { return *Vexa::PlayerController::Instance; }
    float TimeScale() const { return eng->clock.TimeScale(); }
    void HitTank() { Hit(kTank, "Shell"); }
};

TEST_F(PlayerControllerTest, HitsOfThirtyLeaveItAliveUntilAHitOnTheEmptyBarOpensTheOffer) {
    struct Step {
        float fill;
        bool offered;
    };
    // From a full bar three hits leave 0.1, which is still above zero, so the fourth takes its
    // whole 0.3 and leaves -0.2. The fifth finds the bar empty, leaves it at -0.2 and opens the
    // offer.
    const Step steps[] = {{0.7f, false}, {0.4f, false}, {0.1f, false}, {-0.2f, false}, {-0.2f, true}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("hit " + std::to_string(i + 1));
        HitTank();
        EXPECT_NEAR(Fill(kBar), steps[i].fill, 1e-5f);
        EXPECT_EQ(Offers(), steps[i].offered ? 1u : 0u);
        EXPECT_EQ(TimeScale(), steps[i].offered ? 0 : 1);
        EXPECT_FALSE(Tank().isDead);
    }
    EXPECT_EQ(RewardedHandler::Rwd_Value, 6);
    EXPECT_FALSE(N("Canvas/Panels/Fail").ActiveSelf());
}

TEST_F(PlayerControllerTest, AfterTheRescueTheNextHitOnAnEmptyBarDestroysIt) {
    C<engine::Image>(kBar).fillAmount = -0.2f;
    HitTank();
    ASSERT_EQ(Offers(), 1u);
    Tank().HealthReward();
    EXPECT_NEAR(Fill(kBar), 0.4f, 1e-6f);
    EXPECT_TRUE(Tank().healthchance);
    EXPECT_EQ(TimeScale(), 1);

    // From 0.4 two hits give 0.1 and then -0.2; the third meets an empty bar with the rescue
    // already used, so it destroys the tank.
    HitTank();
    HitTank();
    EXPECT_NEAR(Fill(kBar), -0.2f, 1e-5f);
    EXPECT_FALSE(Tank().isDead);
    HitTank();
    EXPECT_TRUE(Tank().isDead);
    EXPECT_EQ(Offers(), 1u) << "the offer comes once a mission";
    EXPECT_EQ(Count("[log] in Fail"), 1u);
    EXPECT_EQ(Label("Canvas/Panels/Fail/FailText"), kLost);
    EXPECT_TRUE(N("Canvas/Panels/Fail").ActiveSelf());
    EXPECT_TRUE(N(kTank + "/Blast").ActiveSelf());
    EXPECT_TRUE(N(kTank + "/Fire").ActiveSelf());
    EXPECT_EQ(Count("[audio] Boom"), 1u);
    EXPECT_EQ(TimeScale(), 0);
}

TEST_F(PlayerControllerTest, OnlyABulletThatCarriesDamageHurts) {
    struct Case {
        const char* shell;
        float fill;
    };
    for (Case c : {Case{"PlayerShell", 1}, Case{"BulletDud", 1}, Case{"Shell", 0.7f}}) {
        SCOPED_TRACE(c.shell);
        // Refilled for each shell, so a fill below 1 is that shell's own doing.
        C<engine::Image>(kBar).fillAmount = 1;
        Hit(kTank, c.shell);
        EXPECT_NEAR(Fill(kBar), c.fill, 1e-5f);
    }
    C<engine::Image>(kBar).fillAmount = 0;
    Hit(kTank, "BulletDud");
    EXPECT_EQ(Offers(), 0u) << "not even on an empty bar";
}

TEST_F(PlayerControllerTest, AHitThatExactlyEmptiesTheBarLeavesTheNextHitToDecide) {
    C<engine::Image>(kBar).fillAmount = 0.3f;
    HitTank();
    // The bar is checked before the 0.3 comes off, so the hit that brings it to 0 neither opens
    // the offer nor stops time.
    EXPECT_EQ(Fill(kBar), 0);
    EXPECT_EQ(Offers(), 0u);
    EXPECT_EQ(TimeScale(), 1);
    HitTank();
    EXPECT_EQ(Offers(), 1u);
}

TEST_F(PlayerControllerTest, ADeadTankTakesNoMoreHits) {
    C<engine::Image>(kBar).fillAmount = 0;
    // Marks the rescue as used, so the first shell on the empty bar destroys the tank instead of
    // opening the offer.
    Tank().healthchance = true;
    // Two shots land in the same step: the first destroys it, the second finds a wreck.
    engine::Ref<engine::Node> a = ShootAt(kTank, "Shell", 4, -0.5f);
    engine::Ref<engine::Node> b = ShootAt(kTank, "Shell", 4, 0.5f);
    for (int i = 0; i < 30 && (a || b); ++i) eng->Frame();
    // Both shells must be gone within the 30 frames, or the counts below would not cover the
    // second one.
    ASSERT_FALSE(a || b);
    EXPECT_TRUE(Tank().isDead);
    // And later, with the game running again.
    eng->clock.SetTimeScale(1);
    HitTank();
    EXPECT_EQ(Count("[log] in Fail"), 1u);
    EXPECT_EQ(Count(kFailEvent), 1u);
    EXPECT_EQ(Count("[audio] Boom"), 1u);
    EXPECT_EQ(Offers(), 0u);
}

TEST_F(PlayerControllerTest, TheHealthVideoRescuesTheTankThatOfferedIt) {
    C<engine::Image>(kBar).fillAmount = -0.2f;
    HitTank();
    ASSERT_EQ(RewardedHandler::Rwd_Value, 6);
    // Rwd_Value 6 selects the health reward here: the results are those of a direct HealthReward
    // call.
    RewardedHandler::_Instance->Reward();
    EXPECT_NEAR(Fill(kBar), 0.4f, 1e-6f);
    EXPECT_TRUE(Tank().healthchance);
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_FALSE(RewardedHandler::_Instance->RewardedPanel->ActiveSelf());
}

}  // namespace

namespace {

// A hit that takes health flashes the tank (and, through its flash, shakes the view); one on the
// empty bar, which only opens the offer, does not.
TEST_F(PlayerControllerTest, AHitThatTakesHealthFlashesTheTank) {
    auto& flash = N(kTank).AddComponent<engine::HitFlash>();
    HitTank();
    EXPECT_EQ(flash.Strength(), 1);
    eng->Frames(30);
    EXPECT_EQ(flash.Strength(), 0);
    C<engine::Image>(kBar).fillAmount = 0;
    HitTank();
    EXPECT_EQ(flash.Strength(), 0) << "no health taken";
}

}  // namespace
