/*
 * Runs a TutorialManager inside a small scene and checks what reaches the player and the stored
 * prefs. A first press starts a two-second wait, after which the message is revealed, the game
 * pauses and the text is typed letter by letter; other tests call the button methods straight on
 * the component. Each test boots through Open, except the one that needs a scene without an audio
 * source and builds its own engine. A frame stands for 1/60 s, so waits are counted in frames.
 */
#include "onfoot/TutorialManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/missions/helpers/SceneFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Panel, marker and controls start inactive and the hand active, the reverse of what Revealed
// looks for, so that check cannot pass by default. The label starts as "old", which tells an
// untouched label from an emptied one.
const char* kTutorialScene = R"({"nodes": [
    {"name": "Tutorial", "components": [{"type": "AudioSource"}, {"type": "TutorialManager",
        "Msg": "Walk on", "Msg_Txt": "UI/Panel/Text", "MsgPanel": "UI/Panel", "HandImg": "UI/Hand",
        "NextPoint": "Marker", "Controls": "UI/Controls", "Btn": "Click", "Typing": "Typing"}]},
    {"name": "Marker", "active": false},
    {"name": "UI", "children": [
        {"name": "Hand"}, {"name": "Controls", "active": false},
        {"name": "Panel", "active": false, "children": [{"name": "Text", "components": [{"type": "Text", "text": "old"}]}]}]}]})";

class TutorialManagerTest : public SceneFixture {
   protected:
    TutorialManagerTest() {
        AddScene("Tutorial", kTutorialScene);
        AddScene("ThirdPersonScene", R"({"nodes": []})");
    }
    void Open() {
        // The clips are added between construction and Boot, so they exist by the time Boot runs
        // Start. Calling Open again replaces the engine, which gives each case of a loop a fresh
        // scene.
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [this](const std::string& line) {
                                      printed.push_back(line);
                                  }});
        eng->assets.AddClip("Click", 0.2f);
        eng->assets.AddClip("Typing", 0.05f);
        eng->Boot("Tutorial");
        // Drops the lines printed by the boot, so later Take calls see just what the test caused.
        Take("");
    }
    TutorialManager& Manager() { return *NodeAt("Tutorial").GetComponent<TutorialManager>(); }
    bool Shown(const std::string& path) { return At(path).ActiveSelf(); }
    std::string Typed() { return At("UI/Panel/Text").GetComponent<engine::Text>()->text; }
    std::string Scene() { return eng->scenes.ActiveSceneName(); }
    float TimeScale() { return eng->clock.TimeScale(); }
    // Whether the reveal came: the panel and marker shown, the hand gone, the game paused.
    bool Revealed() {
        return Shown("UI/Panel") && Shown("Marker") && Shown("UI/Controls") && !Shown("UI/Hand") && TimeScale() == 0.0f;
    }
};

TEST_F(TutorialManagerTest, StartEmptiesBulletsAndMissilesOnly) {
    prefs->SetInt("bullets", 4);
    prefs->SetInt("missile", 5);
    prefs->SetInt("laser", 6);
    Open();
    // The fallback of -1 tells a stored 0 from a missing key: Start has to write the zeros, not
    // remove the entries.
    EXPECT_EQ(prefs->GetInt("bullets", -1), 0);
    EXPECT_EQ(prefs->GetInt("missile", -1), 0);
    EXPECT_EQ(prefs->GetInt("laser"), 6);
    EXPECT_FALSE(Manager().scrolldone);
}

TEST_F(TutorialManagerTest, AFirstTouchOrClickRevealsTheMessageTwoSecondsLaterOnce) {
    struct Case {
        const char* what;
        void (*press)(engine::Input&);
    };
    const Case cases[] = {
        {"touch began", [](engine::Input& in) { in.QueueTouch(engine::TouchPhase::Began, 300, 300, 0); }},
        {"primary mouse button", [](engine::Input& in) { in.QueueMouse(0, true); }},
        {"touch and mouse in one frame",
         [](engine::Input& in) {
             in.QueueTouch(engine::TouchPhase::Began, 300, 300, 0);
             in.QueueMouse(0, true);
         }},
    };
    for (const Case& c : cases) {
        Open();
        eng->Frames(10);
        EXPECT_FALSE(Manager().scrolldone) << c.what;
        c.press(eng->input);
        eng->Frame();
        EXPECT_TRUE(Manager().scrolldone) << c.what;
        // More presses before the reveal schedule nothing more.
        eng->input.QueueTouch(engine::TouchPhase::Ended, 300, 300, 0);
        eng->input.QueueMouse(0, false);
        eng->Frame();
        eng->input.QueueTouch(engine::TouchPhase::Began, 400, 300, 1);
        eng->input.QueueMouse(0, true);
        // The press was seen in one frame and another has passed since, so these 118 make 119
        // frames after the press; the reveal falls on the 120th, which is 2 s.
        eng->Frames(2 * 60 - 2);
        EXPECT_FALSE(Revealed()) << c.what;
        eng->Frame();
        EXPECT_TRUE(Revealed()) << c.what;
        eng->Frames(5 * 60);
        EXPECT_EQ(Typed(), "Walk on") << c.what;
        // The space counts too: "Walk on" is 7 characters and gives 7 sounds. A second scheduled
        // reveal would type the text again and raise the count.
        EXPECT_EQ(Take("[audio] Typing").size(), 7u) << c.what << ": typed once, one sound a character";
    }
}

TEST_F(TutorialManagerTest, ATouchFirstSeenMovingOrAnotherMouseButtonStartsNothing) {
    Open();
    eng->input.QueueTouch(engine::TouchPhase::Moved, 300, 300, 0);
    eng->input.QueueMouse(1, true);
    // Three seconds outlast the two-second delay, so a reveal started by either input would have
    // shown by then.
    eng->Frames(3 * 60);
    EXPECT_FALSE(Manager().scrolldone);
    EXPECT_TRUE(Shown("UI/Hand"));
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(TutorialManagerTest, TheMessageTypesInRealTimeWhileTheGameIsPaused) {
    Open();
    Manager().SetMsg("abcdefghij");
    Manager().ShowMsg();
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(Typed(), "a");
    // A letter takes 3 frames, or 0.05 s, although scaled time stands still. The first appears at
    // once, so ten letters need 27 frames, and the 36 run here cover them.
    eng->Frames(3);
    EXPECT_EQ(Typed(), "ab");
    eng->Frames(3);
    EXPECT_EQ(Typed(), "abc");
    eng->Frames(30);
    EXPECT_EQ(Typed(), "abcdefghij");
    EXPECT_EQ(Manager().str, "abcdefghij");
}

TEST_F(TutorialManagerTest, CrossMidwayKeepsThePartialTextAndEndsTheTyping) {
    Open();
    Manager().ShowMsg();
    eng->Frames(6);
    // Removes the typing sounds heard so far, so that the list below can hold the click alone.
    Take("");
    Manager().Cross();
    const std::string partial = Typed();
    EXPECT_EQ(partial, "Wal");
    eng->Frames(60);
    EXPECT_EQ(Typed(), partial);
    EXPECT_EQ(Take("[audio]"), Lines{"[audio] Click"}) << "no typing sound after the cross";
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(TutorialManagerTest, AnEmptyMessageLeavesTheLabel) {
    Open();
    Manager().SetMsg("");
    Manager().ShowMsg();
    eng->Frames(10);
    EXPECT_EQ(Typed(), "old");
}

TEST_F(TutorialManagerTest, OkGoesToTheMissionWithoutMarkingTheTutorialDone) {
    Open();
    Manager().Ok();
    EXPECT_EQ(Take("[audio]"), Lines{"[audio] Click"});
    eng->Frame();
    EXPECT_EQ(Scene(), "ThirdPersonScene");
    EXPECT_EQ(prefs->GetInt("tutorial"), 0);
}

TEST_F(TutorialManagerTest, RestartReloadsTheTutorialAndTutorialEndMarksItDone) {
    Open();
    Manager().TutorialEnd();
    EXPECT_EQ(prefs->GetInt("tutorial"), 1);
    Manager().Restart();
    eng->Frame();
    EXPECT_EQ(Take("[scene]"), Lines{"[scene] Tutorial"});
    EXPECT_FALSE(Manager().scrolldone);
}

TEST_F(TutorialManagerTest, AButtonWithoutAnAudioSourceIsReportedAndLeavesTheRestDone) {
    AddScene("Silent", R"({"nodes": [{"name": "Tutorial", "components": [{"type": "TutorialManager"}]}]})");
    eng = std::make_unique<engine::Engine>(engine::EngineOptions{
        .scenes = &library, .prefs = prefs.get(), .output = [this](const std::string& l) { printed.push_back(l); }});
    eng->Boot("Silent");
    // A paused clock makes the effect of Cross visible: it has to bring the scale back to 1 before
    // the missing AudioSource raises the error that Guard prints.
    eng->clock.SetTimeScale(0);
    eng->Guard("TutorialManager", "Cross", [&] { Manager().Cross(); });
    EXPECT_EQ(Errors(), (Lines{"[error] TutorialManager.Cross: \"Tutorial\" has no AudioSource"}));
    EXPECT_EQ(TimeScale(), 1.0f);
}

}  // namespace
