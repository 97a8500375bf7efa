#include "missions/EnemyCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "missions/Base.h"
#include "platform/sdk/AdControls.h"
#include "state/GlobalClass.h"

namespace {

using combattest::At;

const std::string kSuccess = "Canvas/Panels/Success";
const std::string kWon = "[analytics] progression Complete Level_1_Completed";

class EnemyCounterTest : public combattest::CombatFixture {};

TEST_F(EnemyCounterTest, TheWinComesThreeSecondsAfterTheLastTarget) {
    GlobalClass::Cur_Enemy = 7;  // left over from another mission
    prefs->SetInt("LevelNo", 1);
    BootMission({.targets = At("Unit", "U", 0, 20) + ", " + At("EnemyBase", "B", 20, 20)});
    EXPECT_EQ(GlobalClass::Cur_Enemy, 0);
    EXPECT_EQ(GlobalClass::TotalEnemies, 2);
    EXPECT_EQ(EnemyCounter::Instance->Level, 1);
    eng->Frame();

    C<engine::Image>("Levels/Level 1/U/Canvas/Health").fillAmount = 0.1f;
    Hit("Levels/Level 1/U");
    // Four seconds are longer than the wait before a win, so a win wrongly started by the first
    // kill would have shown by now.
    eng->Frames(240);
    EXPECT_EQ(GlobalClass::Cur_Enemy, 1);
    EXPECT_FALSE(N(kSuccess).ActiveSelf()) << "one target is left";

    C<engine::Image>("Levels/Level 1/B/Canvas/Health").fillAmount = 0.1f;
    ShootAt("Levels/Level 1/B");
    // Running single frames stops at the frame of the last kill, from which the 179 and the one
    // after are counted. The limit of 60 keeps a miss from looping forever.
    int frames = 0;
    while (!C<Base>("Levels/Level 1/B").isDead && frames < 60) eng->Frame(), ++frames;
    ASSERT_EQ(GlobalClass::Cur_Enemy, 2);
    eng->Frames(179);
    EXPECT_FALSE(N(kSuccess).ActiveSelf()) << "179 frames after the last target";
    EXPECT_EQ(Count(kWon), 0u);
    eng->Frame();
    EXPECT_TRUE(N(kSuccess).ActiveSelf()) << "3 seconds after it";
    EXPECT_EQ(Count(kWon), 1u);
    EXPECT_EQ(eng->clock.TimeScale(), 0);
}

TEST_F(EnemyCounterTest, OnlyTheCountThatReachesTheTotalWins) {
    BootMission({.targets = At("EnemyBase", "B", 0, 20) + ", " + At("EnemyBase", "B2", 20, 20)});
    eng->Frame();
    struct Step {
        int count;
        bool winScheduled;
    };
    EnemyCounter& counter = *EnemyCounter::Instance;
    // Past the total nothing more is scheduled: a wrong count never wins twice.
    for (Step s : {Step{1, false}, Step{2, true}, Step{3, false}, Step{4, false}}) {
        size_t before = Count(kWon);
        counter.checkEnemyCount();
        EXPECT_EQ(GlobalClass::Cur_Enemy, s.count);
        eng->Frames(180);
        EXPECT_EQ(Count(kWon) - before, s.winScheduled ? 1u : 0u) << "count " << s.count;
        // The win's interstitial would hold every delayed call, and its pause the clock, past the
        // next step's frames: a later win would then come too late to be seen.
        adcontrols::Close();
        eng->clock.SetTimeScale(1);
    }
    eng->Frames(600);
    EXPECT_EQ(Count(kWon), 1u);
}

}  // namespace
