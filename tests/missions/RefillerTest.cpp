/*
 * Holding the tank slow beside a refill point runs a five-second countdown that ends in a full
 * tank. FuelHandler's Refill() starts it for a given point, then each frame the countdown reads
 * the tank's speed: below 4 it runs, at exactly 4 it holds, and above 4 it is abandoned and reset.
 * Both ways of ending hide the countdown, but only the abandoned one leaves the prompt showing.
 */
#include "missions/Refiller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "missions/FuelHandler.h"
#include "platform/kits/TankKit.h"
#include "tests/support/AllocationCounter.h"

namespace {

const std::string kCountdown = "RefillPoint/Countdown";
const std::string kRefillPoint = R"(, {"name": "RefillPoint", "position": [0, 0, 30], "children": [
    {"name": "Prompt"},
    {"name": "Countdown", "active": false, "components": [{"type": "Text"}, {"type": "Refiller", "RefillObj": "RefillPoint"}]}]})";

class RefillerTest : public combattest::CombatFixture {
   protected:
    // The tank's controller is off, so its speed is whatever the test writes; one can is held and
    // the tank is low.
    void SetUp() override {
        prefs->SetInt("fuel", 1);
        BootMission({.targets = combattest::At("EnemyBase", "B", 0, 40),
                     .tankController = R"(, "enabled": false)",
                     .fuel = R"(, "TotalFuel": 10, "FuelVal": 1)",
                     .roots = kRefillPoint});
        eng->Frame();
        // The alert and the low bar are set by hand, with 0.1 matching 10 units of 100, so that
        // the test can see a finished refill clear both.
        N("Canvas/Dashboard/Bar/AlertMsg").SetActive(true);
        C<engine::Image>("Canvas/Dashboard/Bar/FuelBar").fillAmount = 0.1f;
        FuelHandler::_instance->Refill(&N("RefillPoint"));
    }
    Refiller& Countdown() { return C<Refiller>(kCountdown); }
    void Speed(float s) { C<TankKit::TankController>("Players/Tank").speed = s; }
};

TEST_F(RefillerTest, FiveSecondsBelowSpeedFourFillTheTank) {
    Speed(2);
    eng->Frame();
    // One frame of 1/60 s from 5 leaves 4.983, shown with two decimals.
    EXPECT_EQ(Label(kCountdown), "4.98");
    eng->Frames(59);
    EXPECT_EQ(Label(kCountdown), "4.00");
    // The 60 frames already run count towards the five seconds. The limit of 320 keeps a countdown
    // that never closes from looping forever.
    int frames = 60;
    while (N(kCountdown).ActiveSelf() && frames < 320) eng->Frame(), ++frames;
    // Five seconds of frames, one more when the float sum of steps stays a hair above 0.
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 301);
    EXPECT_EQ(Label(kCountdown), "0");
    EXPECT_FALSE(N(kCountdown).ActiveSelf());
    EXPECT_FALSE(N("RefillPoint/Prompt").ActiveSelf());
    EXPECT_EQ(FuelHandler::_instance->TotalFuel, 100);
    EXPECT_EQ(Fill("Canvas/Dashboard/Bar/FuelBar"), 1);
    EXPECT_FALSE(N("Canvas/Dashboard/Bar/AlertMsg").ActiveSelf());
    EXPECT_EQ(prefs->GetInt("fuel"), 1) << "the can is kept";
}

TEST_F(RefillerTest, OnlyDrivingFasterThanFourAbandonsIt) {
    // One second is used up first, so that the reset to 5 can be told from a countdown that merely
    // stopped.
    Speed(0);
    eng->Frames(60);
    ASSERT_NEAR(Countdown().RefillTime, 4, 1e-3f);
    struct Case {
        float speed;
        bool counts, abandoned;
    };
    // The cases share one countdown, and the abandoning speed comes last because it closes it. At
    // 3.9 the 30 frames take half a second off; at 4 they take nothing.
    for (Case c : {Case{4, false, false}, Case{3.9f, true, false}, Case{4.01f, false, true}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        Speed(c.speed);
        const float before = Countdown().RefillTime;
        const std::string shown = Label(kCountdown);
        eng->Frames(30);
        if (c.abandoned) {
            EXPECT_EQ(Countdown().RefillTime, 5);
            EXPECT_TRUE(N("RefillPoint/Prompt").ActiveSelf());
            EXPECT_FALSE(N(kCountdown).ActiveSelf());
        } else {
            EXPECT_EQ(Countdown().RefillTime < before, c.counts);
            EXPECT_EQ(Label(kCountdown) != shown, c.counts);
            EXPECT_TRUE(N(kCountdown).ActiveSelf());
        }
    }
    EXPECT_LT(FuelHandler::_instance->TotalFuel, 10) << "never refilled, and driving at 4 or more used some";
    // Back at the point, the countdown starts again from 5.
    FuelHandler::_instance->Refill(&N("RefillPoint"));
    Speed(0);
    eng->Frame();
    EXPECT_EQ(Label(kCountdown), "4.98");
}

}  // namespace

namespace {

TEST_F(RefillerTest, ItsCountdownLabelAllocatesNothing) {
    Speed(1);
    // Past the dashboard's first refresh, a delayed call of the engine's.
    eng->Frames(70);
    size_t before = testsupport::Allocations();
    eng->Frames(120);
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    // 190 frames take 3.167 s from 5 and leave 1.833. This also proves that the label was being
    // rewritten during the measured frames, not standing idle.
    EXPECT_EQ(Label(kCountdown), "1.83");
}

}  // namespace
