#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/window/SdlBackendFixture.h"

namespace {

using sdltest::SdlBackendTest;
using windowtest::Canvas;
using windowtest::ImageOf;
using windowtest::Pinned;

// A held key is one key the game reads by its name or its code, and the axis it drives; focus lost
// lets go of it and pauses the window until focus comes back; a script run is never paused.
TEST_F(SdlBackendTest, KeysDriveTheGameAndFocusLostPausesAndLetsGo) {
    BootWithButton();
    PushKey(SDLK_w, true);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"V=1 W=1 119=1"});
    EXPECT_FALSE(backendOwned->Paused());

    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    eng->Frame();
    EXPECT_TRUE(backendOwned->Paused());
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"V=0 W=0 119=0"}) << "the keys are let go when focus goes";
    EXPECT_FLOAT_EQ(eng->clock.TimeScale(), 1) << "the game's own time scale is untouched";

    backendOwned->ignoreFocus = true;
    EXPECT_FALSE(backendOwned->Paused()) << "a script plays on whatever has focus";
    backendOwned->ignoreFocus = false;
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    backendOwned->PumpWhilePaused(100);
    EXPECT_FALSE(backendOwned->Paused());

    PushWindow(SDL_WINDOWEVENT_CLOSE);
    eng->Frame();
    EXPECT_TRUE(eng->app.QuitRequested()) << "closing the window quits as Application.Quit does";
    std::string text = recorder.Text();
    for (const char* line : {"key down W\n", "axis Vertical 1\n", "key up W\n", "axis Vertical 0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("119"), std::string::npos) << "the key is recorded once, by its name:\n" << text;
}

// A key that taps a button clicks the centre of the first node of that name on screen.
TEST_F(SdlBackendTest, AKeyTapsItsButtonWhereItIsOnScreen) {
    BootScene(Canvas(Pinned(
        "PauseBtn", "[1000, 100, 1100, 150]",
        ImageOf("[1, 1, 1]") +
            R"(, {"type": "Button", "onClick": [{"target": "Probe", "component": "WindowProbe", "op": "Pressed", "args": ["pause"]}]})")));
    backendOwned->recorder = &recorder;
    TakeLogs();
    PushKey(SDLK_p, true);
    PushKey(SDLK_p, false);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"pressed pause"});
    EXPECT_NE(recorder.Text().find("click 1050 125\n"), std::string::npos) << recorder.Text();
    eng->Find("Canvas")->FindChild("PauseBtn")->SetActive(false);
    PushKey(SDLK_p, true);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{}) << "no pause button on screen: nothing";
}

}  // namespace
