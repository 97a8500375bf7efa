#include "ads/RewardedHandler.h"

#include <gtest/gtest.h>

#include "../missions/helpers/GameRun.h"

namespace {

TEST(RewardedHandlerTest, CreatedOnceWithNoRewardKindAndKeptAcrossLoads) {
    RewardedHandler::Rwd_Value = 4;
    GameRun run;
    run.Boot("Main_Menu");
    RewardedHandler* handler = RewardedHandler::_Instance.Get();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(RewardedHandler::Rwd_Value, 0);
    EXPECT_TRUE(handler->GetNode().IsKeptAlive());

    RewardedHandler::Rwd_Value = 5;
    run.Engine().scenes.LoadScene("Mission");
    run.Engine().CompletePendingLoad();
    run.Engine().scenes.LoadScene("Main_Menu");
    run.Engine().CompletePendingLoad();
    EXPECT_EQ(RewardedHandler::_Instance.Get(), handler);
    EXPECT_EQ(RewardedHandler::Rwd_Value, 5);
}

TEST(RewardedHandlerTest, OfferPrintsItsTextQuoted) {
    GameRun run;
    run.Boot("Main_Menu");
    size_t mark = run.Mark();
    RewardedHandler::_Instance->CheckRewarded("Watch Video Ad To Get 25 Coins..");
    RewardedHandler::_Instance->CheckRewarded("two\nlines");
    const std::vector<std::string> expected{"[ads] RewardedHandler.CheckRewarded \"Watch Video Ad To Get 25 Coins..\"",
                                            "[ads] RewardedHandler.CheckRewarded \"two\\nlines\""};
    EXPECT_EQ(run.Since(mark), expected);
}

}  // namespace
