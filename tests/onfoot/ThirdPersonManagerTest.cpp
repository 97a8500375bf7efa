/*
 * Follows the on-foot manager through its briefing, timed phase, pauses and scene changes, using
 * one generated scene stored under two names. The manager behaves differently by scene name:
 * "ThirdPersonScene" types the briefing and fades before moving on, "Tutorial" does neither. A
 * test registers the scenes with Scenes, boots one with Open, starts the countdown with
 * StartStopPicking(true) and counts frames at sixty to the second. Labels, panels, preferences,
 * the active scene and printed lines show the result.
 */
#include "onfoot/ThirdPersonManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/MediationSettings.h"
#include "tests/ads/AdCalls.h"
#include "tests/missions/helpers/SceneFixture.h"

namespace {

using Lines = std::vector<std::string>;
using adcalls::operator+;

// The manager with its labels, panels and one helicopter per theatre, in a scene of the given name.
std::string ManagerScene(float givenTime, const std::string& msg) {
    // The labels start as "was" and "before", so a cleared label can be told from an untouched
    // one. The message is pasted into the JSON as it is, so it must not contain quotes or
    // backslashes.
    return R"({"nodes": [
        {"name": "Manager", "components": [{"type": "AudioSource"}, {"type": "ThirdPersonManager",
            "Given_Time": )" +
           std::to_string(givenTime) + R"(, "TimerTxt": "UI/Timer", "BtnSound": "Click", "FadeScreen": "UI/Fade",
            "Loading": "UI/Loading", "AlertTxt": "UI/Alert/Text", "AlertMsg": "UI/Alert", "Msg": ")" +
           msg + R"(", "Msg_Txt": "UI/Briefing", "Typing": "Typing", "Helis": ["Heli 0", "Heli 1", "Heli 2"]}]},
        {"name": "Heli 0", "active": false}, {"name": "Heli 1", "active": false}, {"name": "Heli 2", "active": false},
        {"name": "UI", "children": [
            {"name": "Timer", "components": [{"type": "Text", "text": "was"}]},
            {"name": "Briefing", "components": [{"type": "Text", "text": "before"}]},
            {"name": "Alert", "active": false, "children": [
                {"name": "Text", "active": false, "components": [{"type": "Text"}]}]},
            {"name": "Fade", "active": false}, {"name": "Loading", "active": false}]}]})";
}

class ThirdPersonManagerTest : public SceneFixture {
   protected:
    // Both on-foot scenes hold the manager; the scenes they lead to are empty. Made once, at the
    // first opening; every opening boots a fresh engine.
    void Scenes(float givenTime, const std::string& msg = "Go") {
        // Later calls in the same test do nothing, even with other arguments. That lets loops call
        // it in every round without adding the scenes twice.
        if (made) return;
        made = true;
        AddScene("Tutorial", ManagerScene(givenTime, msg));
        AddScene("ThirdPersonScene", ManagerScene(givenTime, msg));
        AddScene("DeserScene", R"({"nodes": []})");
        AddScene("Main_Menu", R"({"nodes": []})");
    }
    // Builds a new engine over the same scene library and preferences, so stored values carry over
    // from one opening to the next while scene state starts fresh. References to the previous
    // manager must not be used afterwards.
    void Open(const std::string& scene) {
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [this](const std::string& line) {
                                      printed.push_back(line);
                                  }});
        eng->assets.AddClip("Click", 0.2f);
        eng->assets.AddClip("Typing", 0.05f);
        eng->Boot(scene);
        Take("");
    }
    bool made = false;
    ThirdPersonManager& Manager() { return *NodeAt("Manager").GetComponent<ThirdPersonManager>(); }
    std::string Label(const std::string& path) { return At(path).GetComponent<engine::Text>()->text; }
    bool Shown(const std::string& path) { return At(path).ActiveSelf(); }
    std::string Scene() { return eng->scenes.ActiveSceneName(); }
    float TimeScale() { return eng->clock.TimeScale(); }
    // The part must appear in order and without gaps: a line printed in between breaks the match.
    static bool Contains(const Lines& lines, const Lines& part) {
        return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
    }
};

TEST_F(ThirdPersonManagerTest, StartEmptiesTheSuppliesShowsTheTheatresHelicopterAndRunsTheClock) {
    struct Case {
        int mode;
        int shown;  // -1: none
    };
    // Modes 3 and -1 have no entry in the list of three helicopters; they show none and must not
    // raise an error.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, -1}, Case{-1, -1}}) {
        Scenes(30);
        for (const char* key : {"bullets", "missile", "laser", "minirocket", "guidedmissile", "fuel"})
            prefs->SetInt(key, 7);
        prefs->SetInt("Mode", c.mode);
        Open("ThirdPersonScene");
        // Each supply was stored as 7, so 0 must come from the start. The default of -1 keeps a
        // removed key from passing as an emptied one.
        for (const char* key : {"bullets", "missile", "laser", "minirocket", "guidedmissile", "fuel"})
            EXPECT_EQ(prefs->GetInt(key, -1), 0) << key;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown("Heli " + std::to_string(i)), i == c.shown) << "mode " << c.mode;
        EXPECT_EQ(Label("UI/Timer"), "");
        EXPECT_EQ(TimeScale(), 1.0f) << "the briefing types while the game runs";
        EXPECT_EQ(Errors(), Lines{});
    }
}

TEST_F(ThirdPersonManagerTest, CreationAsksForTheBannerAndStartPreparesTheLocationInterstitial) {
    Scenes(30);
    Open("ThirdPersonScene");
    // Open has already taken the boot output, so this reads the full record in printed.
    Lines lines = adcalls::OnlyAds(printed);
    // Cuts everything before the banner line, so the location request counts only if it comes
    // after the banner. Without a banner line nothing is left and both checks fail.
    lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "[log] Show Banner"));
    EXPECT_TRUE(Contains(lines, Lines{"[log] Show Banner"})) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, adcalls::RequestLocationInterstitial())) << ::testing::PrintToString(lines);
}

TEST_F(ThirdPersonManagerTest, TheBriefingTypesACharacterEveryTwentiethOfARealSecondWhilePaused) {
    const std::string msg = "Reach the landing pad before time is up!";  // 40 characters
    ASSERT_EQ(msg.size(), 39u + 1u);
    Scenes(30, msg);
    Open("ThirdPersonScene");
    // The start's time scale of 1 came after ShowMsg: pause it to see the typing go on.
    eng->clock.SetTimeScale(0);
    // The first character is there right after opening, before any further frame.
    EXPECT_EQ(Label("UI/Briefing"), "R");
    // One second at a twentieth each adds 20 characters to the first, so 21 are expected, with one
    // either way for rounding.
    eng->Frames(60);
    const std::string afterOne = Label("UI/Briefing");
    EXPECT_EQ(afterOne, msg.substr(0, afterOne.size()));
    EXPECT_GE(afterOne.size(), 20u);
    EXPECT_LE(afterOne.size(), 22u);
    // 40 characters need 39 waits, or 1.95 seconds; the 150 frames run so far are 2.5.
    eng->Frames(90);
    EXPECT_EQ(Label("UI/Briefing"), msg);
    // The sound of the first character was printed while booting and dropped by Open, so 39 lines
    // are left for 40 characters.
    EXPECT_EQ(Take("[audio] Typing").size() + 1, msg.size()) << "one typing sound per character";
    EXPECT_EQ(Manager().str, msg);
}

TEST_F(ThirdPersonManagerTest, TheTutorialTypesNoBriefing) {
    Scenes(30);
    // The scene's content is the same as in the briefing tests; the name alone makes the
    // difference.
    Open("Tutorial");
    eng->Frames(30);
    EXPECT_EQ(Label("UI/Briefing"), "before");
    EXPECT_EQ(Take("[audio] Typing"), Lines{});
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(ThirdPersonManagerTest, AnEmptyBriefingLeavesTheLabelAsItWas) {
    Scenes(30, "");
    Open("ThirdPersonScene");
    eng->Frames(30);
    EXPECT_EQ(Label("UI/Briefing"), "before");
    EXPECT_EQ(Take("[audio] Typing"), Lines{});
}

TEST_F(ThirdPersonManagerTest, ATimedPhaseCountsDownAlertsFromFifteenAndFadesIntoTheDesertSceneOnce) {
    Scenes(20);
    Open("ThirdPersonScene");
    Manager().Ok();
    eng->Frames(30);
    EXPECT_EQ(Label("UI/Timer"), "") << "nothing counts before the phase starts";
    Manager().StartStopPicking(true);
    std::vector<std::string> labels;
    int frames = 0;
    // The limit of 21 seconds ends the loop even if the fade never appears.
    for (; frames < 21 * 60 && !Shown("UI/Fade"); ++frames) {
        eng->Frame();
        // Records a label only when it changes, giving one entry per second shown. The time is
        // rounded up: after the first frame about 19.98 seconds are left and the label reads 20.
        if (labels.empty() || labels.back() != Label("UI/Timer")) labels.push_back(Label("UI/Timer"));
    }
    std::vector<std::string> expected;
    for (int s = 20; s >= 1; --s) expected.push_back(std::to_string(s));
    expected.push_back("");
    EXPECT_EQ(labels, expected);
    // 20 seconds are 1200 frames; the margin of two allows for rounding while many small frame
    // times are subtracted.
    EXPECT_NEAR(frames, 20 * 60, 2);
    EXPECT_FALSE(Shown("UI/Alert")) << "hidden once the time is used up";
    EXPECT_FALSE(Shown("UI/Alert/Text"));
    EXPECT_EQ(prefs->GetInt("tutorial"), 1);
    EXPECT_FALSE(Shown("UI/Loading"));
    // The fade lasts four seconds, 240 frames: the old scene is still active after 239 and the
    // last one changes it.
    eng->Frames(4 * 60 - 1);
    EXPECT_EQ(Scene(), "ThirdPersonScene");
    eng->Frame();
    EXPECT_EQ(Scene(), "DeserScene");
    EXPECT_EQ(Take("[scene]"), Lines{"[scene] DeserScene"}) << "it moves on once";
}

TEST_F(ThirdPersonManagerTest, TheAlertShowsTheSameNumberFromFifteenSeconds) {
    Scenes(17);
    Open("ThirdPersonScene");
    Manager().StartStopPicking(true);
    eng->Frames(60);
    EXPECT_FALSE(Shown("UI/Alert"));
    // After 121 frames about 14.98 seconds of the 17 are left, just past the limit. The label
    // still rounds up to 15.
    eng->Frames(61);
    EXPECT_TRUE(Shown("UI/Alert"));
    EXPECT_TRUE(Shown("UI/Alert/Text"));
    EXPECT_EQ(Label("UI/Alert/Text"), Label("UI/Timer"));
    EXPECT_EQ(Label("UI/Timer"), "15");
}

TEST_F(ThirdPersonManagerTest, InTheTutorialAnEmptyTimeLoadsTheMissionAtTheNextFrame) {
    Scenes(0);
    Open("Tutorial");
    eng->Frames(10);
    EXPECT_EQ(Scene(), "Tutorial") << "with the phase not started nothing moves on";
    // With no time to use up, starting the phase is all that was missing, and the tutorial moves
    // on without the four-second fade.
    Manager().StartStopPicking(true);
    eng->Frame();
    EXPECT_EQ(Scene(), "ThirdPersonScene");
    EXPECT_EQ(prefs->GetInt("tutorial"), 1);
}

TEST_F(ThirdPersonManagerTest, ReachingFreezesTheLabelAndHidesTheAlertUntilItIsTakenBack) {
    Scenes(16);
    Open("ThirdPersonScene");
    Manager().StartStopPicking(true);
    // 2.5 seconds leave 13.5 of the 16, so the alert is already up when the goal is reached.
    eng->Frames(150);
    ASSERT_TRUE(Shown("UI/Alert"));
    const std::string frozen = Label("UI/Timer");
    Manager().Reached(true);
    // Far longer than the time left, so a countdown still running would have ended the phase and
    // stored the tutorial as done.
    eng->Frames(30 * 60);
    EXPECT_EQ(Label("UI/Timer"), frozen);
    EXPECT_FALSE(Shown("UI/Alert"));
    EXPECT_EQ(Scene(), "ThirdPersonScene");
    EXPECT_EQ(prefs->GetInt("tutorial"), 0);
    Manager().Reached(false);
    // The 13.5 seconds left run out within these 15. The fade has then lasted about 1.5 of its
    // four seconds, so it is showing but the scene has not changed.
    eng->Frames(15 * 60);
    EXPECT_EQ(Scene(), "ThirdPersonScene");
    EXPECT_TRUE(Shown("UI/Fade")) << "the countdown ran on and used the time up";
}

TEST_F(ThirdPersonManagerTest, OkStopsTheTypingAndAMoveUnderWay) {
    Scenes(30, "A long briefing message");
    Open("ThirdPersonScene");
    // Stops the briefing part way, so the label can show whether typing goes on after Ok.
    eng->Frames(3);
    Manager().MoveToNextScene("DeserScene");
    Manager().Ok();
    const std::string typed = Label("UI/Briefing");
    // Six seconds are longer than the four-second move, so a move that was not cancelled would
    // have changed the scene.
    eng->Frames(6 * 60);
    EXPECT_EQ(Label("UI/Briefing"), typed);
    EXPECT_TRUE(Shown("UI/Fade")) << "the fade stays on";
    EXPECT_EQ(Scene(), "ThirdPersonScene");
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(Take("[audio] Click"), Lines{"[audio] Click"});
}

TEST_F(ThirdPersonManagerTest, APauseHoldsTheMoveAndTheCountdown) {
    Scenes(30);
    Open("ThirdPersonScene");
    Manager().StartStopPicking(true);
    eng->Frames(60);
    Manager().MoveToNextScene("Main_Menu");
    Manager().Pause(0);
    const std::string label = Label("UI/Timer");
    // Ten seconds at scale 0 must use up neither the move's four seconds nor the countdown.
    eng->Frames(10 * 60);
    EXPECT_EQ(Scene(), "ThirdPersonScene");
    EXPECT_EQ(Label("UI/Timer"), label);
    Manager().Pause(1);
    // The whole delay has to run after resuming, since the pause came before any of it had passed;
    // one extra frame is allowed for the load.
    eng->Frames(4 * 60 + 1);
    EXPECT_EQ(Scene(), "Main_Menu");
}

TEST_F(ThirdPersonManagerTest, PauseAndResumeAskForTheirAdvertising) {
    Scenes(30);
    Open("ThirdPersonScene");
    // Two seconds give the interstitial requested at the start time to load before the pause asks
    // to show it.
    eng->Frames(120);
    Take("");
    Manager().Pause(0);
    Lines paused = adcalls::OnlyAds(Take(""));
    EXPECT_TRUE(Contains(paused, adcalls::ShowLocationInterstitial())) << ::testing::PrintToString(paused);
    EXPECT_TRUE(Contains(paused, Lines{"[log] show rectangle"})) << ::testing::PrintToString(paused);
    EXPECT_EQ(TimeScale(), 0.0f);
    Manager().Pause(1);
    Lines resumed = adcalls::OnlyAds(Take(""));
    EXPECT_TRUE(Contains(resumed, adcalls::HideRectangleAd() + Lines{"[log] Show Banner"}))
        << ::testing::PrintToString(resumed);
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(ThirdPersonManagerTest, TheSceneButtonsLoadWhereTheySayWithTheirClickAndAds) {
    struct Case {
        const char* what;
        void (*press)(ThirdPersonManager&);
        const char* scene;
        bool failPlacement, hidesRectangle;
    };
    const Case cases[] = {
        {"Restart", [](ThirdPersonManager& m) { m.Restart(); }, "ThirdPersonScene", true, false},
        {"PauseRestart", [](ThirdPersonManager& m) { m.PauseRestart(); }, "ThirdPersonScene", false, true},
        {"Home", [](ThirdPersonManager& m) { m.Home("Main_Menu"); }, "Main_Menu", false, false},
        {"Pause_Home", [](ThirdPersonManager& m) { m.Pause_Home("Main_Menu"); }, "Main_Menu", false, true},
    };
    for (const Case& c : cases) {
        Scenes(30);
        Open("ThirdPersonScene");
        eng->Frames(120);
        // The buttons are pressed from a paused game with the rectangle already asked for, so
        // hiding it has something to act on. The Take after it leaves only the button's own
        // output.
        Manager().Pause(0);
        Take("");
        c.press(Manager());
        // One frame is enough although the clock was stopped: these buttons skip the fade and its
        // delay.
        eng->Frame();
        const Lines lines = Take("");
        EXPECT_EQ(Scene(), c.scene) << c.what;
        EXPECT_TRUE(Contains(lines, Lines{"[audio] Click"})) << c.what;
        const Lines fail{"[sdk] AdSdk interstitial Create \"" + MediationSettings::interOnGpEndAdUnitId + "\""};
        // Compared with the flag in both directions, so the placement must appear for Restart and
        // be absent for the other three.
        EXPECT_EQ(Contains(adcalls::Of(lines), fail), c.failPlacement) << c.what << ::testing::PrintToString(lines);
        EXPECT_EQ(Contains(adcalls::Of(lines), adcalls::HideRectangleAd()), c.hidesRectangle) << c.what;
    }
}

}  // namespace
