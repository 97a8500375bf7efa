/*
 * Drives the coin panel through real scenes, with the stored TotalCoin as the state shared by
 * panel and reward. The label follows that number frame by frame, and the free-coins button leads
 * through the rewarded video handler to a payment of 25.
 */
#include "ads/CoinPanel.h"

#include <gtest/gtest.h>

#include "tests/ads/AdsRun.h"

namespace {

TEST(CoinPanelTest, ShowsTheBalanceEveryFrameAndSurvivesLoads) {
    AdsRun run;
    run.Prefs().SetInt("TotalCoin", 340);
    run.Boot("Main_Menu");
    CoinPanel* panel = CoinPanel::Instance.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetNode().IsKeptAlive());
    run.Engine().Frame();
    EXPECT_EQ(panel->TotalCash->text, "340");
    // Changed before the load, so reading -7 afterwards shows the surviving panel still follows
    // the stored number.
    run.Prefs().SetInt("TotalCoin", -7);
    run.Engine().scenes.LoadScene("AdTest");
    run.Engine().CompletePendingLoad();
    run.Engine().Frame();
    EXPECT_EQ(CoinPanel::Instance.Get(), panel);
    EXPECT_EQ(panel->TotalCash->text, "-7");
}

TEST(CoinPanelTest, FreeCoinsOffersTheCoinVideo) {
    AdsRun run;
    run.Prefs().SetInt("TotalCoin", 100);
    run.Start("Main_Menu");
    CoinPanel& panel = *CoinPanel::Instance;
    panel.OpenStore();
    EXPECT_TRUE(panel.StorePanel->ActiveSelf());
    run.RewardedReady(true);
    ASSERT_TRUE(run.At("CoinPanel/StorePanel/FreeCoinsBtn").GetComponent<engine::Button>()->Press());
    EXPECT_EQ(RewardedHandler::Rwd_Value, 1);
    EXPECT_EQ(run.Handler().RwdMsg->text, "Watch Video Ad To Get 25 Coins..");
    run.Watch();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 125);
    // The label is refreshed per frame, so it gets one more frame after the payment.
    run.Engine().Frame();
    EXPECT_EQ(panel.TotalCash->text, "125");
    ASSERT_TRUE(run.At("CoinPanel/StorePanel/CloseBtn").GetComponent<engine::Button>()->Press());
    EXPECT_FALSE(panel.StorePanel->ActiveSelf());
}

}  // namespace
