/*
 * Checks how a tank burns fuel, warns, stops and is refilled. Boot builds a small mission from
 * scene text, and the tests then either write the tank's speed themselves or drive it through the
 * input axis. Frames advance the clock at sixty a second, and the effects are read back from the
 * gauge image, the alert node and the controller. The last tests cover the rewarded video,
 * including a reward that arrives after the level was reloaded.
 */
#include "missions/FuelHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/RewardedHandler.h"
#include "helpers/CombatScene.h"
#include "platform/kits/TankKit.h"

namespace {

const std::string kAlert = "Canvas/Dashboard/Bar/AlertMsg";
const std::string kGauge = "Canvas/Dashboard/Bar/FuelBar";
// Starts with a comma because it is spliced in behind the scene's other root nodes.
const std::string kRefillPoint = R"(, {"name": "RefillPoint", "position": [0, 0, 30], "children": [
    {"name": "Prompt"},
    {"name": "Countdown", "active": false, "components": [{"type": "Text"}, {"type": "Refiller", "RefillObj": "RefillPoint"}]}]})";

class FuelHandlerTest : public combattest::CombatFixture {
   protected:
    // With the tank's controller switched off, its speed is whatever the test writes.
    void Boot(const std::string& fuel, bool drivable = false) {
        BootMission({.targets = combattest::At("EnemyBase", "B", 0, 40),
                     .tankController = drivable ? "" : R"(, "enabled": false)",
                     .fuel = fuel,
                     .roots = kRefillPoint});
    }
    // Looked up on each call, so after a reload it reaches the new scene's handler.
    FuelHandler& Fuel() { return *FuelHandler::_instance; }
    TankKit::TankController& Tank() { return C<TankKit::TankController>("Players/Tank"); }
};

TEST_F(FuelHandlerTest, FuelIsUsedOnlyAtSpeedFourOrMore) {
    struct Case {
        float speed;
        float fuelAfter;  // after one second at 0.5 fuel per unit of speed per second
        bool redrawn;
    };
    // At speed 4 one second costs 4 * 0.5 = 2, so 80 becomes 78; at 6 it costs 3. Speed 3.99 sits
    // just under the threshold and costs nothing.
    for (Case c : {Case{0, 80, false}, Case{3.99f, 80, false}, Case{4, 78, true}, Case{6, 77, true}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        library = engine::SceneLibrary();
        Boot(R"(, "TotalFuel": 80, "FuelVal": 0.5)");
        // Half full matches none of the expected levels (0.8, 0.78, 0.77), so an untouched gauge
        // can be told from a redrawn one.
        C<engine::Image>(kGauge).fillAmount = 0.5f;
        Tank().speed = c.speed;
        eng->Frames(60);
        EXPECT_NEAR(Fuel().TotalFuel, c.fuelAfter, 1e-3f);
        EXPECT_NEAR(Fill(kGauge), c.redrawn ? c.fuelAfter / 100 : 0.5f, 1e-5f);
        EXPECT_EQ(Fuel().speed, c.redrawn ? c.speed : 0);
        EXPECT_TRUE(Tank().canControl);
        // The engine goes before the next pass replaces the scene library.
        eng.reset();
    }
}

TEST_F(FuelHandlerTest, TheWarningComesOnTheFirstFrameAtTwentyOrLess) {
    // Speed 6 burns 0.1 a frame, so 20 is reached after about five frames. Rounding may shift that
    // by one, hence the recorded frame instead of a fixed number.
    Boot(R"(, "TotalFuel": 20.5, "FuelVal": 1)");
    Tank().speed = 6;
    int warnedAt = 0, reachedAt = 0;
    for (int frame = 1; frame <= 20 && !warnedAt; ++frame) {
        eng->Frame();
        if (!reachedAt && Fuel().TotalFuel <= 20) reachedAt = frame;
        if (N(kAlert).ActiveSelf()) warnedAt = frame;
    }
    EXPECT_GT(reachedAt, 1);
    EXPECT_EQ(warnedAt, reachedAt);
}

TEST_F(FuelHandlerTest, AnEmptyTankCannotBeDrivenUntilTheFuelVideoFillsIt) {
    Boot(R"(, "TotalFuel": 0.5, "FuelVal": 1)", true);
    eng->input.SetAxis("Vertical", 1);
    eng->Frames(120);
    // The last frame's use can carry the level below zero.
    EXPECT_LE(Fuel().TotalFuel, 0);
    EXPECT_FALSE(Tank().canControl);
    eng->Frames(120);
    EXPECT_EQ(Tank().CurrentSpeed(), 0) << "it rolled to a stop";
    EXPECT_TRUE(N(kAlert).ActiveSelf());
    const float gauge = Fill(kGauge);

    Fuel().RefillReward();
    EXPECT_EQ(Fuel().TotalFuel, 100);
    EXPECT_FALSE(N(kAlert).ActiveSelf());
    EXPECT_EQ(Fill(kGauge), gauge) << "the gauge is redrawn when the tank next drives fast";
    eng->Frame();
    EXPECT_TRUE(Tank().canControl);
    eng->Frames(120);
    EXPECT_GT(Tank().CurrentSpeed(), 4);
    EXPECT_NEAR(Fill(kGauge), Fuel().TotalFuel / 100, 1e-6f);
}

TEST_F(FuelHandlerTest, ARefillPointNeedsACanOrOffersTheFuelVideo) {
    struct Case {
        int cans;
        bool countdown;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{3, true}}) {
        SCOPED_TRACE("cans " + std::to_string(c.cans));
        library = engine::SceneLibrary();
        SetBootScene(adtest::BootScene());
        printed.clear();
        prefs->SetInt("fuel", c.cans);
        Boot(R"(, "TotalFuel": 30)");
        // This static outlives the engine, so a value from the previous pass would hide a missing
        // offer.
        RewardedHandler::Rwd_Value = 0;
        Fuel().Refill(&N("RefillPoint"));
        EXPECT_EQ(N("RefillPoint/Prompt").ActiveSelf(), !c.countdown);
        EXPECT_EQ(N("RefillPoint/Countdown").ActiveSelf(), c.countdown);
        EXPECT_EQ(Offers(), c.countdown ? 0u : 1u);
        EXPECT_EQ(RewardedHandler::Rwd_Value, c.countdown ? 0 : 3);
        EXPECT_EQ(prefs->GetInt("fuel"), c.cans) << "a refill uses no can";
        eng.reset();
    }
}

TEST_F(FuelHandlerTest, TheFuelVideoFillsTheTankThatOfferedItAndItsOfferEndsWithTheMission) {
    prefs->SetInt("fuel", 0);
    Boot(R"(, "TotalFuel": 10)");
    // Raised by hand, so that the reward has an alert to clear.
    N(kAlert).SetActive(true);
    RewardedHandler& handler = *RewardedHandler::_Instance;
    Fuel().Refill(&N("RefillPoint"));
    ASSERT_EQ(RewardedHandler::Rwd_Value, 3);
    handler.Reward();
    EXPECT_EQ(Fuel().TotalFuel, 100);
    EXPECT_FALSE(N(kAlert).ActiveSelf());
    EXPECT_FALSE(handler.RewardedPanel->ActiveSelf());

    Fuel().Refill(&N("RefillPoint"));
    ASSERT_TRUE(handler.RewardedPanel->ActiveSelf());
    eng->scenes.LoadScene("Mission");
    eng->CompletePendingLoad();
    EXPECT_FALSE(handler.RewardedPanel->ActiveSelf()) << "the restarted level has no offer open";
    // No new Refill call is made here: the reward has to find the reloaded scene's handler by
    // itself.
    Fuel().TotalFuel = 10;
    handler.Reward();
    EXPECT_EQ(Fuel().TotalFuel, 100) << "the new level's gauge took over";
}

}  // namespace
