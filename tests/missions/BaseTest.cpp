/*
 * Fires shells at an enemy base and follows its health bar, its destruction and the ruin it
 * leaves. The fixture builds a level with two bases, and each Hit sends one named shell at a
 * chosen node. Health is held as the bar's fill, so a test can set up a weakened base by writing
 * the fill directly.
 */
#include "missions/Base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "platform/kits/MiniMapKit.h"
#include "state/GlobalClass.h"

namespace {

using combattest::At;

const std::string kBase = "Levels/Level 1/B";

class BaseTest : public combattest::CombatFixture {
   protected:
    void BootTwoBases() {
        // The second base is left untouched, which shows that destroying one does not hide the
        // other's map marker.
        BootMission({.targets = At("EnemyBase", "B", 0, 20) + ", " + At("EnemyBase", "Other", 20, 20),
                     .templates = R"(, "Dud": {"name": "Dud", "components": [
                         {"type": "SphereCollider", "radius": 0.25}, {"type": "WeaponKit::Projectile", "speed": 30}]})"});
        eng->Frame();
    }
    Base& B() { return C<Base>(kBase); }
};

TEST_F(BaseTest, HitsLowerTheBarUntilItExplodesOnce) {
    BootTwoBases();
    struct Step {
        const char* shell;
        float fill;
        bool dead;
    };
    // A full bar of 80 points: two hits of 40 empty it exactly, and an empty bar is a destroyed base.
    const Step steps[] = {
        {"Dud", 1, false}, {"PlayerShell", 0.5f, false}, {"PlayerShell", 0, true}, {"PlayerShell", 0, true}};
    // The fourth shot strikes a base that is already destroyed: the kill count must stay at 1 and
    // the explosion sound must not play again.
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("shot " + std::to_string(i + 1) + " " + steps[i].shell);
        Hit(kBase, steps[i].shell);
        EXPECT_NEAR(Fill(kBase + "/Canvas/Health"), steps[i].fill, 1e-5f);
        EXPECT_EQ(B().isDead, steps[i].dead);
        EXPECT_EQ(GlobalClass::Cur_Enemy, steps[i].dead ? 1 : 0);
    }
    EXPECT_EQ(Count("[audio] Boom"), 1u);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(BaseTest, DestructionShowsTheRuinAndLeavesNoDrop) {
    BootTwoBases();
    // A fifth of the 80 point bar is 16 points, less than one 40 point shell takes, so a single
    // hit is enough.
    C<engine::Image>(kBase + "/Canvas/Health").fillAmount = 0.2f;
    Hit(kBase);
    EXPECT_TRUE(N(kBase + "/Blast").ActiveSelf());
    EXPECT_TRUE(N(kBase + "/Fire").ActiveSelf());
    EXPECT_FALSE(N(kBase + "/Red").ActiveSelf());
    EXPECT_FALSE(N(kBase + "/Canvas").ActiveSelf());
    EXPECT_FALSE(B().IsEnabled());
    EXPECT_FALSE(C<MiniMapKit::MapMarker>(kBase).Shown());
    EXPECT_TRUE(C<MiniMapKit::MapMarker>("Levels/Level 1/Other").Shown());
    // Three seconds are allowed for a late drop to appear before the roots are counted.
    eng->Frames(180);
    EXPECT_EQ(CountRoots("Drop"), 0u);
    EXPECT_TRUE(N(kBase).ActiveSelf()) << "the ruin stays";
}

}  // namespace
