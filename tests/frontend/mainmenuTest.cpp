/*
 * Plays the main menu scene through the run helper and compares what it leaves behind: labels,
 * active panels and the printed output lines. Each test gets a fresh run whose store is filled
 * before the scene starts, then acts by keys, taps and frames. Checks on output either count a
 * line over the whole run or take a mark first and look only at what came after it.
 */
#include "frontend/mainmenu.h"

#include <gtest/gtest.h>

#include "helpers/FrontRun.h"
#include "platform/engine/Input.h"
#include "tests/ads/AdCalls.h"

namespace {

const std::string kExit = "Canvas/ExitPanel";
const std::string kExitAd = "[log] show Exit";

using adcalls::operator+;
using M = MediationSettings;

// The ad calls after the scene's load line, without the native ad panel's.
std::vector<std::string> SceneAdCalls(const std::vector<std::string>& lines, const std::string& scene) {
    // Searches for the first load of the scene. If that line was never printed, the range is empty
    // and so is the result, which then fails against any expected list that isn't empty.
    std::vector<std::string> after(std::find(lines.begin(), lines.end(), "[scene] " + scene), lines.end());
    std::vector<std::string> calls = adcalls::OnlyAds(after);
    std::erase_if(calls, [](const std::string& l) { return l.find("AdSdk adloader") != std::string::npos; });
    return calls;
}

class mainmenuTest : public ::testing::Test {
   protected:
    // The store has to be filled before Start, because the coin label takes its amount once, while
    // the menu opens.
    void SetUp() override {
        run.Prefs().SetInt("TermsShown", 1);
        run.Prefs().SetInt("TotalCoin", 1234);
        run.Start("Main_Menu");
    }
    mainmenu& Menu() { return run.Get<mainmenu>("MenuController"); }
    // Two frames let both the press and its release reach the menu; the question opens on the
    // release.
    void PressBack(const char* key = engine::kBackKey) {
        run.Engine().input.QueueKeyPress(key);
        run.Frames(2);
    }
    FrontRun run;
};

TEST_F(mainmenuTest, OpensWithTheBalanceTheBannerAndTheExitInterstitialLoading) {
    EXPECT_EQ(SceneAdCalls(run.Since(0), "Main_Menu"), adcalls::RequestInterstitial(M::interOnAppExitAdUnitId, false) +
                                                           adcalls::RequestBanner(false) + adcalls::Banner(true));
    EXPECT_EQ(run.Text("Canvas/MainPanel/CoinsBtn/Amount"), "1234");
    // Written once: the label does not follow the store.
    run.Prefs().SetInt("TotalCoin", 5);
    run.Frames(2);
    EXPECT_EQ(run.Text("Canvas/MainPanel/CoinsBtn/Amount"), "1234");
    EXPECT_FALSE(Menu().isExit);
}

TEST_F(mainmenuTest, StartsTheClockWhateverTheLastSceneLeftIt) {
    // Loading again in the same engine, rather than starting a new run, carries the stopped clock
    // into the menu's opening.
    run.Engine().clock.SetTimeScale(0);
    run.Load("Main_Menu");
    EXPECT_EQ(run.Engine().clock.TimeScale(), 1);
}

TEST_F(mainmenuTest, TheBackKeyTwiceOpensTheExitQuestionOnceAndNoLetsItOpenAgain) {
    PressBack();
    EXPECT_TRUE(run.Active(kExit));
    EXPECT_TRUE(Menu().isExit);
    // With the question already open, a second press must not show the ad again, so the count
    // stays at 1. After No has closed it, the next press brings the count to 2.
    PressBack();
    EXPECT_EQ(run.Count(kExitAd), 1u);

    run.Tap(kExit + "/Box/NoBtn");
    EXPECT_FALSE(run.Active(kExit));
    EXPECT_FALSE(Menu().isExit);
    PressBack();
    EXPECT_TRUE(run.Active(kExit));
    EXPECT_EQ(run.Count(kExitAd), 2u);
}

// The menu reads the back key by its name; the key is the same whichever way it is named.
TEST_F(mainmenuTest, TheBackKeyByItsCodeOpensTheQuestionToo) {
    PressBack("27");
    EXPECT_TRUE(run.Active(kExit));
    EXPECT_EQ(run.Count(kExitAd), 1u);
}

TEST_F(mainmenuTest, TheQuestionOpensWhenTheKeyIsReleasedNotWhenItGoesDown) {
    run.Engine().input.QueueKey(engine::kBackKey, true);
    run.Frames(3);
    EXPECT_FALSE(run.Active(kExit));
    run.Engine().input.QueueKey(engine::kBackKey, false);
    run.Frames(1);
    EXPECT_TRUE(run.Active(kExit));
    EXPECT_EQ(run.Count(kExitAd), 1u);
}

TEST_F(mainmenuTest, QuitEndsTheApplication) {
    PressBack();
    run.Tap(kExit + "/Box/QuitBtn");
    EXPECT_TRUE(run.Engine().app.QuitRequested());
    EXPECT_EQ(run.Count("[quit]"), 1u);
}

TEST_F(mainmenuTest, PlayClicksAndShowsTheModePanelMoreGamesOpensItsPage) {
    size_t mark = run.Mark();
    run.Tap("Canvas/MainPanel/PlayBtn");
    EXPECT_EQ(run.Since(mark, "[audio]"), std::vector<std::string>{"[audio] Click"});
    EXPECT_FALSE(run.Active("Canvas/MainPanel"));
    EXPECT_TRUE(run.Active("Canvas/ModePanel"));

    // Going back first matters: the Play button hid the main panel, and Tap reports a failure for
    // a press that does nothing.
    run.Tap("Canvas/ModePanel/BackBtn");
    mark = run.Mark();
    run.Tap("Canvas/MainPanel/MoreAppsBtn");
    EXPECT_EQ(run.Since(mark, "[url]"), std::vector<std::string>{"[url] https://steeldune.example/more-games"});
}

}  // namespace
