/*
 * Plays the menu and mission scenes through FrontRun and checks which analytics events come out.
 * Each test starts its own run, drives it with taps, waits and direct controller calls, then reads
 * the list kept by AnalyticsService::Instance. The lists are compared whole and in order, so an
 * extra, missing or reordered event fails the test.
 */
#include "state/Analytic_Handler.h"

#include <gtest/gtest.h>

#include "missions/GamePlayController.h"
#include "platform/sdk/AnalyticsService.h"
#include "tests/frontend/helpers/FrontRun.h"

namespace {

using Event = AnalyticsService::Event;
using Kind = AnalyticsService::Kind;
using Status = AnalyticsService::ProgressionStatus;

const std::vector<Event>& Events() { return AnalyticsService::Instance->Events(); }

TEST(Analytic_HandlerTest, ADesignButtonSendsExactlyOneEventOfItsName) {
    FrontRun run;
    run.Start("Main_Menu");
    run.Get<Analytic_Handler>("DesignEvents").AnalyticType("Shop \"Opened\"");
    // The whole list is compared, so starting the scene must send nothing by itself. The quotes
    // inside the name must arrive unchanged.
    EXPECT_EQ(Events(), (std::vector<Event>{{Kind::Design, Status::Start, "Shop \"Opened\""}}));
    run.Tap("Canvas/MainPanel/PlayBtn");
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events().back(), (Event{Kind::Design, Status::Start, "MainMenu_Play"}));
    EXPECT_EQ(run.Count("[analytics] design MainMenu_Play"), 1u);
}

// Choosing level 4 in the menu starts it; winning it completes it. Failing level 12 fails it.
TEST(Analytic_HandlerTest, APlayedLevelReportsItsStartAndItsEnd) {
    FrontRun run;
    run.Prefs().SetInt("LevelOpen", 12);
    run.Start("Main_Menu");
    run.Tap("Canvas/MainPanel/PlayBtn");
    run.Frames(1);
    run.Tap("Canvas/ModePanel/NextBtn");
    run.Frames(1);
    run.Tap("Canvas/LevelPanel/Levels/Level 4");
    run.Tap("Canvas/LevelPanel/NextBtn");
    run.Wait(3);
    run.Frames(1);
    run.Tap("Canvas/SelectBtn");
    run.Wait(2);
    ASSERT_EQ(run.Scene(), "Mission");
    GamePlayController::Instance->LevWin();

    // This mission is loaded directly, without the menu. The expected list holds no start event
    // for level 12, so loading the scene alone must not report one.
    run.Prefs().SetInt("LevelNo", 12);
    run.Load("Mission");
    GamePlayController::Instance->Failed("Time's Up Better Luck Next Time...");

    std::vector<Event> progression;
    // The menu taps send design events too, such as MainMenu_Play, so only progression events are
    // kept.
    for (const auto& e : Events())
        if (e.kind == Kind::Progression) progression.push_back(e);
    EXPECT_EQ(progression, (std::vector<Event>{{Kind::Progression, Status::Start, "Level_4_Started"},
                                               {Kind::Progression, Status::Complete, "Level_4_Completed"},
                                               {Kind::Progression, Status::Fail, "Level_12Failed"}}));
}

}  // namespace
