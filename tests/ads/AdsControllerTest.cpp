#include "ads/AdsController.h"

#include <gtest/gtest.h>

#include "../missions/helpers/GameRun.h"

namespace {

using Ads = AdsController::Ads_Type;

TEST(AdsControllerTest, PlacementsKeepTheirValues) {
    const std::pair<Ads, const char*> placements[] = {{Ads::Exit, "Exit"},           {Ads::MainMenu, "MainMenu"},
                                                      {Ads::Selection, "Selection"}, {Ads::Pause, "Pause"},
                                                      {Ads::Success, "Success"},     {Ads::Fail, "Fail"},
                                                      {Ads::Rectangle, "Rectangle"}, {Ads::Banner, "Banner"}};
    GameRun run;
    run.Boot("Main_Menu");
    for (int i = 0; i < 8; ++i) {
        auto [value, name] = placements[i];
        EXPECT_EQ(int(value), i);
        size_t mark = run.Mark();
        AdsController::_Instance->ShowAds(value);
        EXPECT_EQ(run.Since(mark), std::vector<std::string>{std::string("[ads] AdsController.ShowAds ") + name});
    }
}

TEST(AdsControllerTest, DispatcherFromTheBootSceneServesEveryScene) {
    GameRun run;
    run.Boot("Consent");
    AdsController* first = AdsController::_Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetNode().IsKeptAlive());
    run.Engine().scenes.LoadScene("Mission");
    run.Engine().CompletePendingLoad();
    run.Engine().scenes.LoadScene("TankSelection");
    run.Engine().CompletePendingLoad();
    EXPECT_EQ(AdsController::_Instance.Get(), first);
}

}  // namespace
