#include "ads/RewardedHandler.h"

#include <gtest/gtest.h>

#include "missions/FuelHandler.h"
#include "missions/PlayerController.h"
#include "missions/TimeController.h"
#include "platform/engine/Reflection.h"
#include "platform/sdk/AdControls.h"
#include "tests/ads/AdsRun.h"
#include "tests/missions/helpers/SceneFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Shown in place of the offer's own text when no video is ready, and compared character for
// character.
const std::string kNotAvailable =
    "Sorry Video Ad is Not Available Right Now, Check Your Internet Connection And Try Again Later !";
const std::string kPanel = "RewardedVideo/RewardedPanel";

// Tests that loop over cases build a local AdsRun for each one and leave this fixture's run
// unbooted, so that saved values start afresh every time.
class RewardedHandlerTest : public ::testing::Test {
   protected:
    // Sets the kind directly after opening the panel, in place of the game code that would
    // normally choose it.
    void Offer(int kind, const std::string& text = "offer") {
        run.Handler().CheckRewarded(text);
        RewardedHandler::Rwd_Value = kind;
    }
    // Boots the scene with a rewarded video ready.
    void StartReady(const std::string& scene) {
        run.Start(scene);
        run.RewardedReady(true);
        run.Engine().Frame();
    }
    AdsRun run;
};

TEST_F(RewardedHandlerTest, CreatedOnceWithNoRewardKindAndKeptAcrossLoads) {
    // Left over from before the boot on purpose: the value is static, so only the handler's
    // creation can bring it back to 0.
    RewardedHandler::Rwd_Value = 4;
    run.Boot("Main_Menu");
    RewardedHandler* handler = RewardedHandler::_Instance.Get();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(RewardedHandler::Rwd_Value, 0);
    EXPECT_TRUE(handler->GetNode().IsKeptAlive());

    RewardedHandler::Rwd_Value = 5;
    // Neither another mission nor a return to the menu may create a second handler. The kind
    // staying at 5 confirms it, since a new one would have reset it.
    for (const char* scene : {"Mission", "Main_Menu", "AdTest"}) {
        run.Engine().scenes.LoadScene(scene);
        run.Engine().CompletePendingLoad();
        EXPECT_EQ(RewardedHandler::_Instance.Get(), handler) << scene;
    }
    EXPECT_EQ(RewardedHandler::Rwd_Value, 5);
}

TEST_F(RewardedHandlerTest, TheOfferShowsItsTextOnlyWhenAVideoIsReady) {
    run.Start("Main_Menu");
    run.RewardedReady(false);
    run.Handler().CheckRewarded("Watch Video Ad To Get 25 Coins..");
    // The panel opens even without a video, to carry the apology. Only the watch button is held
    // back.
    EXPECT_TRUE(run.Active(kPanel));
    EXPECT_FALSE(run.Active(kPanel + "/WatchVideoBtn"));
    EXPECT_EQ(run.Handler().RwdMsg->text, kNotAvailable);

    run.RewardedReady(true);
    run.Handler().CheckRewarded("Watch Video Ad To Get 25 Coins..");
    EXPECT_TRUE(run.Active(kPanel + "/WatchVideoBtn"));
    EXPECT_EQ(run.Handler().RwdMsg->text, "Watch Video Ad To Get 25 Coins..");
}

// Shows that logging a reward and paying it are separate steps. Kind 1 takes the coins from 100 to
// 125 and kind 4 the open level from 20 to 21 in any of these scenes, while 2, 3, 5 and 6 log
// their line in the menu but find no receiver to change anything. Kinds 0 and 7 do not even log.
TEST_F(RewardedHandlerTest, ACompletedVideoGrantsTheKindOfferedWhereItsReceiverExists) {
    struct Case {
        int kind;
        const char* scene;
        const char* log;  // null: none
        int coins, levelOpen;
    };
    // In Main_Menu there is no timer, fuel gauge, mission controller or player tank.
    for (Case c : {Case{1, "Main_Menu", "coin reward", 125, 20}, Case{4, "Main_Menu", nullptr, 100, 21},
                   Case{2, "Main_Menu", "time reward", 100, 20}, Case{3, "Main_Menu", "fuel reward", 100, 20},
                   Case{5, "Main_Menu", "Double Reward...", 100, 20}, Case{6, "Main_Menu", "Health Reward", 100, 20},
                   Case{0, "Main_Menu", nullptr, 100, 20}, Case{7, "Main_Menu", nullptr, 100, 20},
                   Case{1, "AdTest", "coin reward", 125, 20}}) {
        AdsRun r;
        r.Prefs().SetInt("TotalCoin", 100);
        r.Prefs().SetInt("LevelOpen", 20);
        r.Start(c.scene);
        r.RewardedReady(true);
        r.Handler().CheckRewarded("offer");
        // Set by hand so that numbers no panel would offer, 0 and 7, can be tried as well.
        RewardedHandler::Rwd_Value = c.kind;
        auto video = r.Plugin().rewardedAd;
        size_t mark = r.Mark();
        r.Watch();
        EXPECT_EQ(r.Prefs().GetInt("TotalCoin"), c.coins) << c.kind;
        EXPECT_EQ(r.Prefs().GetInt("LevelOpen"), c.levelOpen) << c.kind;
        Lines logs = r.Logs(mark);
        // Removes the adapter's lines, all of which begin with "Handle", and leaves the handler's
        // own reward line.
        std::erase_if(logs, [](const std::string& l) { return l.rfind("Handle", 0) == 0; });
        EXPECT_EQ(logs, c.log ? Lines{c.log} : Lines{}) << c.kind;
        EXPECT_FALSE(r.Active(kPanel)) << c.kind << ": the panel closes";
        EXPECT_NE(r.Plugin().rewardedAd, video) << c.kind << ": the next video is loading";
        EXPECT_EQ(r.Since(0, "[error]"), Lines{}) << c.kind;
        EXPECT_EQ(RewardedHandler::Rwd_Value, c.kind) << "kept after the reward";
    }
}

// The saved coins start empty, so after the win the total is this level's prize alone. Paying it
// once more gives exactly twice that, in the purse and in the text.
TEST_F(RewardedHandlerTest, TheDoubledRewardIsPaidInTheMissionThatOfferedIt) {
    run.Prefs().SetInt("LevelNo", 3);
    StartReady("Mission");
    GamePlayController& gpc = run.Controller();
    gpc.LevWin();
    // The interstitial has to be over before the rewarded video is started.
    run.Engine().Frames(301);  // the end-of-level interstitial
    int paid = run.Prefs().GetInt("TotalCoin");
    gpc.RewardBtnPRessed();
    EXPECT_EQ(RewardedHandler::Rwd_Value, 5);
    run.Watch();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 2 * paid);
    EXPECT_EQ(gpc.successtext->text,
              "Congratulations You Have Completed This Level. You Got " + std::to_string(2 * paid) + " Coins Reward");
}

// Tries both ways of ending early: closing by hand one second into the video, and a video set up
// in advance to be closed before its end.
TEST_F(RewardedHandlerTest, AVideoClosedEarlyGrantsNothingAndLoadsTheNext) {
    run.Prefs().SetInt("TotalCoin", 100);
    StartReady("Main_Menu");
    Offer(1);
    auto video = run.Plugin().rewardedAd;
    run.Handler().WatchVideo();
    run.Engine().Frames(60);
    ASSERT_TRUE(adcontrols::Close());
    run.Engine().Frames(2);
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 100);
    // Only a reward closes the panel, so the player can try again from the same offer.
    EXPECT_TRUE(run.Active(kPanel)) << "the offer stays open";
    EXPECT_NE(run.Plugin().rewardedAd, video);

    ASSERT_EQ(adcontrols::Watch("close"), "");
    // The closed video has been replaced by a new one, which must be made ready before a second
    // offer can show its watch button.
    run.RewardedReady(true);
    run.Handler().CheckRewarded("again");
    run.Watch();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 100) << "a video the player closed before its end";
}

TEST_F(RewardedHandlerTest, AVideoWhoseRewardIsReportedTwiceGrantsOnce) {
    run.Prefs().SetInt("TotalCoin", 100);
    StartReady("Main_Menu");
    Offer(1);
    ASSERT_EQ(adcontrols::Watch("twice"), "");
    run.Watch();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 125);
    EXPECT_EQ(run.Count("[log] coin reward"), 1u);
    // Proves that the second report really arrived. Without it, the single grant would also pass
    // if the SDK had reported only once.
    EXPECT_EQ(run.Count("[log] HandleRewardedAdRewarded event received for 10 coins"), 2u);

    // The kind is kept: the next completed video grants it again.
    run.RewardedReady(true);
    run.Watch();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 150);
}

TEST_F(RewardedHandlerTest, WatchingPlaysTheClickAndTheVideo) {
    StartReady("Main_Menu");
    Offer(1);
    // Gives the button sound a clip with a known name, so that the click can be recognised in the
    // trace.
    run.Handler().BtnPress.asset = &run.Engine().assets.AddClip("ButtonClick", 0.2f);
    size_t mark = run.Mark();
    run.Handler().WatchVideo();
    Lines lines = run.Since(mark);
    ASSERT_GE(lines.size(), 3u);
    // The click must come before any line of the video, and the cover is already up when the call
    // returns.
    EXPECT_EQ(lines[0], "[audio] ButtonClick");
    EXPECT_TRUE(run.Engine().IsCovered());
}

// Declining extra time, fuel or health ends the mission, as play cannot go on without them.
// Declining coins, a level or a doubled reward costs nothing.
TEST_F(RewardedHandlerTest, CancelFailsTheMissionOnlyForTimeFuelAndHealth) {
    struct Case {
        int kind;
        bool fails;
    };
    for (Case c : {Case{1, false}, Case{4, false}, Case{5, false}, Case{2, true}, Case{3, true}, Case{6, true}}) {
        AdsRun r;
        r.Prefs().SetInt("SelectedBaseMission", 1);
        r.Start("DeserScene 1");
        r.Handler().CheckRewarded("offer");
        RewardedHandler::Rwd_Value = c.kind;
        r.Handler().Cancel();
        // Child 1 of the panels is the failure panel and child 0, used in a later test, the
        // success panel.
        engine::Node& fail = r.Controller().allPanels->Child(1);
        EXPECT_EQ(fail.ActiveSelf(), c.fails) << c.kind;
        if (c.fails) {
            EXPECT_EQ(r.Controller().FailText->text, "Better Luck Next Time, Try Again...");
        }
        EXPECT_TRUE(r.Active(kPanel)) << "Cancel itself leaves the offer panel";
        EXPECT_EQ(r.Since(0, "[error]"), Lines{}) << c.kind;
    }
}

TEST_F(RewardedHandlerTest, ExtraTimeIsGrantedToTheMissionTimer) {
    run.Prefs().SetInt("LevelNo", 1);
    run.Prefs().SetInt("GP_Tutorial", 1);
    StartReady("Mission");
    // Less than one frame, which lasts 1/60 or about 0.0167 seconds, so the next frame runs the
    // timer out.
    TimeController::timeToCompleteLevel = 0.01f;
    run.Engine().Frame();
    ASSERT_EQ(RewardedHandler::Rwd_Value, 2) << "the time-out offers the video";
    // Game time stands still while the offer is open, so the video below must play to its end
    // without depending on it.
    ASSERT_EQ(run.Engine().clock.TimeScale(), 0.0f);
    run.Watch();
    EXPECT_EQ(run.Count("[log] time reward"), 1u);
    // The grant leaves 30 seconds and one running frame takes 1/60 off, about 29.983. The
    // tolerance only allows for float rounding.
    EXPECT_NEAR(TimeController::timeToCompleteLevel, 30 - 1.0 / 60, 1e-4) << "30, less the frame after the video";
    EXPECT_TRUE(TimeController::Instance->chancegiven);
    EXPECT_EQ(run.Engine().clock.TimeScale(), 1.0f);
    EXPECT_FALSE(run.Active(kPanel));
}

TEST_F(RewardedHandlerTest, InMissionADeclinedOfferFailsThroughTheShootingController) {
    run.Prefs().SetInt("LevelNo", 1);
    run.Start("Mission");
    Offer(2);
    run.Handler().Cancel();
    EXPECT_TRUE(run.Controller().allPanels->Child(1).ActiveSelf());
    EXPECT_EQ(run.Controller().FailText->text, "Better Luck Next Time, Try Again...");
    // The panel and its text look the same whichever controller fails the mission, so the absence
    // of this line is what tells them apart.
    EXPECT_EQ(run.Count("[log] in Fail"), 0u) << "not the mission controller's failure";
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

TEST_F(RewardedHandlerTest, TheCancelButtonAlsoClosesThePanel) {
    run.Prefs().SetInt("LevelNo", 2);
    run.Start("Mission");
    run.Controller().LevWin();
    engine::Node& success = run.Controller().allPanels->Child(0);
    Offer(5);
    // Presses the real button, because Cancel alone leaves the panel open: closing it is something
    // the button does in addition.
    ASSERT_TRUE(run.At(kPanel + "/CancelBtn").GetComponent<engine::Button>()->Press());
    EXPECT_FALSE(run.Active(kPanel));
    EXPECT_TRUE(success.ActiveSelf()) << "cancelling the doubled reward leaves the success panel";
}

// The player leaves while the video is still playing. The payout then finds the mission's receiver
// gone and must neither pay into the menu nor raise an error.
TEST_F(RewardedHandlerTest, ARewardThatArrivesAfterItsSceneIsGoneGrantsNothing) {
    run.Prefs().SetInt("LevelNo", 4);
    StartReady("Mission");
    run.Controller().LevWin();
    run.Engine().Frames(301);
    int coins = run.Prefs().GetInt("TotalCoin");
    run.Controller().RewardBtnPRessed();
    run.Handler().WatchVideo();
    // Half a second, so the video has begun but is far from its reward when the scene changes.
    run.Engine().Frames(30);
    run.Engine().scenes.LoadScene("Main_Menu");
    run.Engine().CompletePendingLoad();
    run.Engine().Frames(300);
    // The reward did arrive and was logged, so the unchanged coins mean that nobody took it and
    // not that the video failed.
    EXPECT_EQ(run.Count("[log] Double Reward..."), 1u);
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), coins);
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

TEST_F(RewardedHandlerTest, ListensToTheAdapterOnlyWhileEnabled) {
    run.Prefs().SetInt("TotalCoin", 100);
    StartReady("Main_Menu");
    Offer(1);
    run.Handler().SetEnabled(false);
    // The video still plays, since the call goes straight to the handler. Only the completion goes
    // unheard.
    run.Watch();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 100);
    run.Handler().SetEnabled(true);
    // The first video has been used up, so its successor must be ready before the second watch can
    // pay.
    run.RewardedReady(true);
    run.Watch();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 125);
}

// Time, fuel, double reward and health are bound to the mission on screen, so their panel must not
// stay open over the next scene. Loading the same scene again counts as an ending too.
TEST_F(RewardedHandlerTest, AMissionsOfferClosesWhenItsSceneEnds) {
    struct Case {
        int kind;
        const char* scene;
        const char* next;  // home, the same level again, or the next level
        bool closes;
    };
    for (Case c : {Case{2, "Mission", "Main_Menu", true}, Case{3, "Mission", "Mission", true},
                   Case{5, "Mission", "Main_Menu", true}, Case{6, "DeserScene 1", "DeserScene 1", true},
                   Case{3, "DeserScene 1", "Main_Menu", true},
                   // The coin panel's offer belongs to no mission.
                   Case{1, "Mission", "Main_Menu", false}}) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.scene + " -> " + c.next);
        AdsRun r;
        r.Prefs().SetInt("LevelNo", 2);
        r.Start(c.scene);
        r.Handler().CheckRewarded("offer");
        RewardedHandler::Rwd_Value = c.kind;
        r.Engine().scenes.LoadScene(c.next);
        r.Engine().CompletePendingLoad();
        r.Engine().Frames(2);
        EXPECT_EQ(r.Active(kPanel), !c.closes);
        EXPECT_EQ(RewardedHandler::Rwd_Value, c.kind) << "the kind is kept";
        EXPECT_EQ(r.Since(0, "[error]"), Lines{});
    }
}

TEST_F(RewardedHandlerTest, DecliningWhereNoMissionIsFailsNothing) {
    // The three kinds that would fail a mission, tried where there is none to fail.
    for (int kind : {2, 3, 6}) {
        AdsRun r;
        r.Start("Main_Menu");
        r.Handler().CheckRewarded("offer");
        RewardedHandler::Rwd_Value = kind;
        size_t mark = r.Mark();
        r.Handler().Cancel();
        r.Engine().Frames(2);
        // Nothing may be written at all, neither a failure nor an error about a missing
        // controller.
        EXPECT_EQ(r.Since(mark), Lines{}) << kind;
        EXPECT_EQ(RewardedHandler::Rwd_Value, kind);
    }
}

// Stands in for a mission controller: signs in as the given failer when it wakes.
class FailerProbe : public engine::Component {
   public:
    // Lets the scene text choose the role, so one class can play either controller.
    static void Describe(engine::ClassBuilder<FailerProbe>& c) { c.Configured("shooting", &FailerProbe::shooting); }
    bool shooting = false;
    void Fail() { Log(GetNode().Name() + " fails"); }
    void FailWith(std::string msg) { Log(GetNode().Name() + " fails: " + msg); }

   protected:
    // Signs in on waking, so the configured flag must already be in place by then. The two roles
    // use different signatures because only the tank's failure is given a text.
    void Awake() override {
        if (shooting)
            RewardedHandler::FailsMission(MissionFailer::Shooting, *this, &FailerProbe::Fail);
        else
            RewardedHandler::FailsMission(MissionFailer::Tank, *this, &FailerProbe::FailWith);
    }
    // Signs out on the way, so that a later scene cannot reach a controller that is gone.
    void OnDestroy() override { RewardedHandler::Leave(*this); }
};

class RewardedHandlerDeclineTest : public SceneFixture {
   protected:
    RewardedHandlerDeclineTest() { engine::TypeRegistry::Global().Register<FailerProbe>("RewardedHandlerTestFailer"); }
    // Writes a scene holding either controller, both or neither. The comma is added only when a
    // node comes before the tank's, so Scene(false, true) still gives valid JSON with one node.
    static std::string Scene(bool shooting, bool tank) {
        std::string nodes;
        if (shooting)
            nodes += R"({"name": "Shooting", "components": [{"type": "RewardedHandlerTestFailer", "shooting": true}]})";
        if (tank)
            nodes += std::string(shooting ? ", " : "") +
                     R"({"name": "Tank", "components": [{"type": "RewardedHandlerTestFailer"}]})";
        return R"({"nodes": [)" + nodes + "]}";
    }
};

// "Mission" fails through the shooting controller alone; every other scene through the tank's.
TEST_F(RewardedHandlerDeclineTest, TheSceneNameChoosesWhoFailsTheMission) {
    // The cases with a single controller matter most: when the one that the scene name calls for
    // is missing, the other must not step in, and nothing is printed.
    struct Case {
        const char* scene;
        bool shooting, tank;
        Lines printed;
    };
    const Case cases[] = {
        {"Mission", true, true, {"[log] Shooting fails"}},
        {"Mission", false, true, {}},
        {"Mission", true, false, {"[log] Shooting fails"}},
        {"DeserScene 1", true, true, {"[log] Tank fails: Better Luck Next Time, Try Again..."}},
        {"DeserScene 1", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.shooting ? " shooting" : "") + (c.tank ? " tank" : ""));
        // Empties the scenes left by the case before, as the same scene name returns with other
        // contents. The boot scene goes with them and has to be set again.
        library = engine::SceneLibrary();
        SetBootScene(adtest::BootScene());
        AddScene(c.scene, Scene(c.shooting, c.tank));
        Boot(c.scene);
        // Discards what the boot wrote, so that only the cancels are compared.
        Take("");
        // Kinds 1, 4 and 5 come first and must stay silent, so the one expected line can only come
        // from kind 2.
        for (int kind : {1, 4, 5, 2}) {
            RewardedHandler::Rwd_Value = kind;
            RewardedHandler::_Instance->Cancel();
        }
        EXPECT_EQ(Take(""), c.printed) << "once, for kind 2 only, and no fault";
        // Ends the engine within the loop, so that the next case boots a new one with its own
        // handler and controllers.
        eng.reset();
    }
}

}  // namespace
