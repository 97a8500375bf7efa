/*
 * Checks what AdsController::ShowAds does for each placement: the unit it requests, the ad it
 * shows, the lines it logs and the number of ads left alive. The placement tests start an AdsRun,
 * take a mark, call the dispatcher, let frames pass so that requests can load, and compare the
 * output since the mark. The remaining tests cover the enum values, the dispatcher across scene
 * loads and a scene with no adapter.
 */
#include "ads/AdsController.h"

#include <gtest/gtest.h>

#include "tests/ads/AdsRun.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Ads = AdsController::Ads_Type;
using Lines = std::vector<std::string>;
using M = MediationSettings;

TEST(AdsControllerTest, PlacementsKeepTheirValues) {
    const std::pair<Ads, const char*> placements[] = {
        {Ads::Exit, "Exit"},       {Ads::MainMenu, "MainMenu"}, {Ads::Selection, "Selection"}, {Ads::Pause, "Pause"},
        {Ads::Success, "Success"}, {Ads::Fail, "Fail"},         {Ads::Rectangle, "Rectangle"}, {Ads::Banner, "Banner"}};
    // The index doubles as the expected value, so reordering the enumerators fails here even if
    // every name still matches.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(int(placements[i].first), i);
        EXPECT_EQ(engine::EnumName(placements[i].first), placements[i].second);
    }
}

TEST(AdsControllerTest, AnInterstitialMomentShowsWhatIsLoadedThenLoadsItsOwnUnit) {
    struct Case {
        Ads moment;
        const std::string* unit;
        Lines logs;
    };
    // Units are shared: MainMenu and Selection both request the selection unit, Success and Fail
    // both the end-of-play unit. Fail has an empty list because it logs no line of its own.
    for (const Case& c : {Case{Ads::Exit, &M::interOnAppExitAdUnitId, {"show Exit"}},
                          Case{Ads::MainMenu, &M::interOnSelectionAdUnitId, {"show MainMenu"}},
                          Case{Ads::Selection, &M::interOnSelectionAdUnitId, {"show Selection"}},
                          Case{Ads::Pause, &M::interOnPauseAdUnitId, {"show Pause"}},
                          Case{Ads::Success, &M::interOnGpEndAdUnitId, {"show success"}},
                          Case{Ads::Fail, &M::interOnGpEndAdUnitId, {}}}) {
        const char* name = engine::EnumName(c.moment).data();
        AdsRun run;
        run.Start("AdTest");
        // Nothing loaded: nothing shows, and the moment's own unit is asked for.
        size_t mark = run.Mark();
        run.Dispatcher().ShowAds(c.moment);
        // Showing is tried before the new request, so the not-ready line comes first: Exit gives
        // "Interstitial is not ready yet", then "show Exit".
        Lines logs{"Interstitial is not ready yet"};
        logs.insert(logs.end(), c.logs.begin(), c.logs.end());
        EXPECT_EQ(run.Logs(mark), logs) << name;
        ASSERT_TRUE(run.Plugin().interstitial) << name;
        EXPECT_EQ(run.Plugin().interstitial->Unit(), *c.unit) << name;
        EXPECT_FALSE(run.Engine().IsCovered()) << name;

        // Once loaded, the next moment shows it and replaces it.
        run.Engine().Frames(60);
        // Holding the pointer keeps the old ad readable after the adapter has replaced it.
        auto shown = run.Plugin().interstitial;
        mark = run.Mark();
        run.Dispatcher().ShowAds(c.moment);
        EXPECT_EQ(run.Logs(mark), c.logs) << name;
        EXPECT_TRUE(run.Engine().IsCovered()) << name;
        EXPECT_EQ(run.Sdk().FullScreenAd(), shown.get()) << name;
        EXPECT_NE(run.Plugin().interstitial, shown) << name;
        EXPECT_TRUE(shown->IsDestroyed()) << name;
        // The shown ad is already destroyed while it still covers the screen, so only its
        // replacement counts as live.
        EXPECT_EQ(run.LiveOf(AdSdk::Kind::Interstitial), 1u) << name;
    }
}

TEST(AdsControllerTest, TheSecondMomentShowsWhatTheFirstRequestedOnceItHasLoaded) {
    AdsRun run;
    run.Start("AdTest");
    run.Dispatcher().ShowAds(Ads::Selection);
    // Thirty frames are too few for the load, so Success finds nothing to show and replaces the
    // Selection request with its own unit.
    run.Engine().Frames(30);
    run.Dispatcher().ShowAds(Ads::Success);
    EXPECT_EQ(run.Sdk().FullScreenAd(), nullptr) << "the Selection interstitial has not loaded yet";
    EXPECT_EQ(run.Plugin().interstitial->Unit(), M::interOnGpEndAdUnitId);

    run.Engine().Frames(60);
    run.Dispatcher().ShowAds(Ads::Fail);
    ASSERT_NE(run.Sdk().FullScreenAd(), nullptr);
    EXPECT_EQ(run.Sdk().FullScreenAd()->Unit(), M::interOnGpEndAdUnitId) << "what Success requested";
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

TEST(AdsControllerTest, OneRectangleAndOneBannerAtATime) {
    AdsRun run;
    run.Start("AdTest");
    size_t mark = run.Mark();
    run.Dispatcher().ShowAds(Ads::Banner);
    // The second call logs its lines again but replaces the first banner, which leaves one alive.
    run.Dispatcher().ShowAds(Ads::Banner);
    EXPECT_EQ(run.Logs(mark), (Lines{"Show Banner", "**************Baner Loaded*************", "Show Banner",
                                     "**************Baner Loaded*************"}));
    EXPECT_EQ(run.LiveOf(AdSdk::Kind::Banner), 1u);
    run.Engine().Frames(60);
    EXPECT_TRUE(run.Plugin().bannerView->OnScreen());
    EXPECT_EQ(run.Plugin().bannerView->Unit(), M::bannerAdUnitId);

    mark = run.Mark();
    run.Dispatcher().ShowAds(Ads::Rectangle);
    // A repeated rectangle replaces the earlier one, while the banner is merely hidden and stays
    // alive, so one of each remains.
    run.Dispatcher().ShowAds(Ads::Rectangle);
    EXPECT_EQ(run.Logs(mark), (Lines{"show rectangle", "show rectangle"}));
    EXPECT_EQ(run.LiveOf(AdSdk::Kind::Rectangle), 1u);
    EXPECT_EQ(run.LiveOf(AdSdk::Kind::Banner), 1u) << "hidden, not destroyed";
    EXPECT_FALSE(run.Plugin().bannerView->IsVisible());
    const auto& rect = *run.Plugin().rectangleAdBannerView;
    EXPECT_EQ(rect.Unit(), M::rectangleAdUnitId);
    EXPECT_EQ(rect.Position(), AdSdk::AdPosition::TopRight);
    EXPECT_EQ(rect.Size(), AdSdk::AdSize::MediumRectangle);
    EXPECT_TRUE(rect.IsVisible());
}

TEST(AdsControllerTest, ValuesOutsideThePlacementsDoNothing) {
    // 8 is the first value after Banner, which is 7; the others lie below zero, far above the
    // range and at the lowest int.
    for (int value : {8, -1, 100, INT32_MIN}) {
        AdsRun run;
        run.Start("AdTest");
        size_t mark = run.Mark();
        run.Dispatcher().ShowAds(Ads(value));
        // Frames run before the comparison so that a late line would be caught too.
        run.Engine().Frames(120);
        EXPECT_EQ(run.Since(mark), Lines{}) << value;
    }
}

TEST(AdsControllerTest, DispatcherFromTheBootSceneServesEveryScene) {
    AdsRun run;
    run.Boot("Consent");
    AdsController* first = AdsController::_Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetNode().IsKeptAlive());
    // Main_Menu comes twice to cover reloading the scene that is already open.
    for (const char* scene : {"Mission", "TankSelection", "Main_Menu", "Main_Menu"}) {
        run.Engine().scenes.LoadScene(scene);
        run.Engine().CompletePendingLoad();
        EXPECT_EQ(AdsController::_Instance.Get(), first) << scene;
    }
}

// A boot scene with the dispatcher and the SDK but no adapter.
class NoAdapterTest : public enginetest::EngineFixture {};

TEST_F(NoAdapterTest, WithoutAnAdapterAPlacementDoesNothing) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    SetBootScene(R"({"nodes": [{"name": "AdSdk", "components": [{"type": "AdSdk"}]},
                               {"name": "Ads", "components": [{"type": "AdsController"}]}]})");
    AddScene("A", R"({"nodes": []})");
    Boot();
    // The total of printed lines is compared, so even a lone "show Exit" would fail the test.
    size_t before = printed.size();
    for (Ads a : {Ads::Exit, Ads::Success, Ads::Fail, Ads::Rectangle, Ads::Banner})
        AdsController::_Instance->ShowAds(a);
    eng->Frames(120);
    EXPECT_EQ(printed.size(), before);
}

}  // namespace
