#include <gtest/gtest.h>

#include "app/window/Recorder.h"
#include "platform/sdk/AdSdk.h"
#include "tests/app/window/WindowFixture.h"

namespace {

using windowtest::Canvas;
using windowtest::ImageOf;
using windowtest::Pinned;

// What the game reads of the keys and axes, each frame.
class InputProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<InputProbe>&) {}

   protected:
    void Update() override {
        const engine::Input& in = GetInput();
        std::string line = "V=" + std::to_string(int(in.GetAxis("Vertical"))) + " W=" + (in.GetKey("W") ? "1" : "0") +
                           " 119=" + (in.GetKey("119") ? "1" : "0");
        for (const auto& t : in.Touches()) line += " touch" + std::to_string(t.id) + "=" + std::to_string(int(t.phase));
        Log(line);
    }
};

class SdlBackendTest : public windowtest::WindowFixture {
   protected:
    SdlBackendTest() { engine::TypeRegistry::Global().Register<InputProbe>("InputProbe"); }

    void BootWithButton() {
        BootScene(
            Canvas(
                Pinned(
                    "Btn", "[0, 0, 200, 200]",
                    ImageOf("[1, 1, 1]") +
                        R"(, {"type": "Button", "onClick": [{"target": "Probe", "component": "WindowProbe", "op": "Pressed", "args": ["Btn"]}]})") +
                R"(, {"name": "Reader", "components": [{"type": "InputProbe"}]})"),
            1280, 720);
        backendOwned->recorder = &recorder;
        TakeLogs();
    }

    void Push(SDL_Event e) {
        e.window.windowID = SDL_GetWindowID(window->sdlWindow);
        SDL_PushEvent(&e);
    }
    void PushWindow(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = Uint8(what);
        Push(e);
    }
    void PushFinger(Uint32 type, float x, float y, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }

    window::Recorder recorder{1, "Mission"};
};

// A held key is the key codes the game reads and the axis it drives; focus lost lets go of it and
// pauses the window until focus comes back; a script run is never paused.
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
    for (const char* line : {"key down W\n", "key down 119\n", "axis Vertical 1\n", "key up W\n", "axis Vertical 0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

// Fingers are touches with ids from 0; a finger lifted where it came down taps, one dragged away does not.
TEST_F(SdlBackendTest, FingersAreTouchesAndATapPresses) {
    BootWithButton();
    // Normalised to the window: (0.05, 0.1) is canvas point (64, 72), on the button.
    PushFinger(SDL_FINGERDOWN, 0.05f, 0.1f, 77);
    eng->Frame();
    PushFinger(SDL_FINGERUP, 0.05f, 0.1f, 77);
    eng->Frame();
    EXPECT_EQ(TakeLogs(),
              (std::vector<std::string>{"V=0 W=0 119=0 touch0=0", "pressed Btn", "V=0 W=0 119=0 touch0=3"}));

    PushFinger(SDL_FINGERDOWN, 0.05f, 0.1f, 78);
    PushFinger(SDL_FINGERDOWN, 0.5f, 0.5f, 79);
    eng->Frame();
    PushFinger(SDL_FINGERMOTION, 0.4f, 0.5f, 78);
    PushFinger(SDL_FINGERUP, 0.4f, 0.5f, 78);
    eng->Frame();
    std::vector<std::string> logs = TakeLogs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("touch0=0 touch1=0"), std::string::npos) << logs[0];
    EXPECT_EQ(std::find(logs.begin(), logs.end(), "pressed Btn"), logs.end()) << "a drag is no tap";
    EXPECT_NE(recorder.Text().find("touch began 64 72 0\n"), std::string::npos) << recorder.Text();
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

namespace {

using windowtest::Near;
using windowtest::Rgb;

// The ad stand-in's views draw as marked test ads over the scene: the banner across the top, the
// rectangle top right, the interstitial over everything with a close button that a tap presses.
TEST_F(SdlBackendTest, AdViewsDrawOverTheSceneAndTheCloseButtonCloses) {
    BootScene(R"({"nodes": [{"name": ")" + std::string("Ads") + R"(", "components": [
                   {"type": "AdSdk", "loadDelay": 0.05, "interstitialTime": 30}]},
                 {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                   {"name": "Panel", "components": [{"type": "Image", "color": [0, 0, 1]}]}]}]})",
              640, 360);
    backendOwned->recorder = &recorder;
    AdSdk& sdk = *AdSdk::Instance.Get();
    auto banner = sdk.CreateBannerView("banner-unit", AdSdk::AdSize::SmartBanner, AdSdk::AdPosition::Top);
    auto rectangle = sdk.CreateBannerView("rect-unit", AdSdk::AdSize::MediumRectangle, AdSdk::AdPosition::TopRight);
    auto interstitial = sdk.CreateInterstitialAd("inter-unit");
    for (auto* ad : {banner.get(), rectangle.get()}) ad->LoadAd({});
    interstitial->LoadAd({});
    eng->Frames(10);
    window::Pixels p = Draw();
    Rgb ad{246, 240, 214}, blue{0, 0, 255};
    // At 640×360 the reference screen is halved: the banner is 45 pixels high, the rectangle 150×125.
    EXPECT_TRUE(Near(At(p, 100, 20), ad)) << "the banner: " << At(p, 100, 20);
    EXPECT_TRUE(Near(At(p, 600, 100), ad)) << "the rectangle: " << At(p, 600, 100);
    EXPECT_TRUE(Near(At(p, 100, 200), blue)) << "the scene beside them: " << At(p, 100, 200);

    ASSERT_TRUE(interstitial->IsLoaded());
    interstitial->Show();
    eng->Frames(2);
    ASSERT_TRUE(eng->IsCovered());
    backendOwned->drawThisFrame = true;
    backendOwned->WhileCovered(*eng);
    p = Draw();
    EXPECT_TRUE(Near(At(p, 100, 200), {18, 20, 26}, 10)) << "the interstitial covers the screen: " << At(p, 100, 200);
    EXPECT_TRUE(Near(At(p, 598, 13), {220, 220, 220})) << "its close button: " << At(p, 598, 13);

    PushClick(100, 200);
    backendOwned->WhileCovered(*eng);
    EXPECT_TRUE(eng->IsCovered()) << "a tap beside the close button lands on the ad";
    PushClick(610, 28);
    backendOwned->WhileCovered(*eng);
    EXPECT_FALSE(eng->IsCovered()) << "the close button closes it";
    EXPECT_NE(recorder.Text().find("ads close\n"), std::string::npos) << recorder.Text();
}

}  // namespace
