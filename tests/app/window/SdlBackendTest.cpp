#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/window/Recorder.h"
#include "platform/kits/InputKit.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/sdk/AdControls.h"
#include "platform/sdk/AdSdk.h"
#include "tests/app/window/SdlBackendFixture.h"

namespace {

using sdltest::InputProbe;
using sdltest::SdlBackendTest;
using windowtest::Canvas;
using windowtest::ImageOf;
using windowtest::Pinned;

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

// A button looks pressed while the mouse button or a finger that went down on it is held, wherever
// it has moved, and normal once it comes up or focus goes; the press is the click it always was.
TEST_F(SdlBackendTest, AButtonLooksPressedWhileAPointerThatWentDownOnItIsHeld) {
    BootWithButton();
    const engine::Button& btn = *NodeAt("Btn").GetComponent<engine::Button>();
    const int pressed = int(std::lround(btn.pressedColor.r * 255));
    struct Step {
        const char* what;
        std::function<void()> push;
        int pixel;  // the button's grey, in the frame after
        bool clicks;
    };
    const Step steps[] = {
        {"the mouse goes down on it", [&] { PushMouseButton(SDL_MOUSEBUTTONDOWN, 50, 50); }, pressed, true},
        {"held a frame on", [] {}, pressed, false},
        {"let go elsewhere", [&] { PushMouseButton(SDL_MOUSEBUTTONUP, 600, 600); }, 255, false},
        {"down elsewhere", [&] { PushMouseButton(SDL_MOUSEBUTTONDOWN, 600, 600); }, 255, false},
        {"and up on it", [&] { PushMouseButton(SDL_MOUSEBUTTONUP, 50, 50); }, 255, false},
        {"a finger comes down on it", [&] { PushFinger(SDL_FINGERDOWN, 0.05f, 0.1f, 5); }, pressed, false},
        {"and is lifted there", [&] { PushFinger(SDL_FINGERUP, 0.05f, 0.1f, 5); }, 255, true},
        {"the mouse goes down again", [&] { PushMouseButton(SDL_MOUSEBUTTONDOWN, 50, 50); }, pressed, true},
        {"focus goes", [&] { PushWindow(SDL_WINDOWEVENT_FOCUS_LOST); }, 255, false},
    };
    backendOwned->ignoreFocus = true;
    for (const Step& s : steps) {
        s.push();
        eng->Frame();
        std::vector<std::string> logs = TakeLogs();
        EXPECT_EQ(std::count(logs.begin(), logs.end(), "pressed Btn"), s.clicks ? 1 : 0) << s.what;
        EXPECT_TRUE(windowtest::Near(At(Draw(), 100, 100), {s.pixel, s.pixel, s.pixel})) << s.what;
    }
}

// A stick at canvas [100, 400, 300, 600] (centre (200, 500), radius 100) and a button just right
// of it, in a 640×480 window: the canvas is halved and letterboxed 60 pixels down, so canvas
// point (x, y) is window point (x / 2, y / 2 + 60).
class StickWindowTest : public SdlBackendTest {
   protected:
    void BootWithStick(const std::string& moreNodes = "") {
        BootScene(
            WithNodes(
                moreNodes,
                Canvas(
                    Pinned("Stick", "[100, 400, 300, 600]",
                           ImageOf("[0, 0, 0, 0.5]") +
                               R"(, {"type": "InputKit::VirtualStick", "knob": "Canvas/Stick/Knob"})",
                           R"({"name": "Knob", "components": [
                                    {"type": "RectLayout", "anchors": [0.5, 0.5, 0.5, 0.5], "offsets": [-30, -30, 30, 30]},
                                    {"type": "Image", "raycastTarget": false}]})") +
                    ", " +
                    Pinned(
                        "Btn", "[300, 400, 500, 600]",
                        ImageOf("[1, 1, 1]") +
                            R"(, {"type": "Button", "onClick": [{"target": "Probe", "component": "WindowProbe", "op": "Pressed", "args": ["Btn"]}]})"))),
            640, 480);
        backendOwned->recorder = &recorder;
        TakeLogs();
    }
    static std::string WithNodes(const std::string& nodes, std::string scene) {
        return nodes.empty() ? scene : scene.replace(scene.find('[') + 1, 0, nodes + ", ");
    }
    InputKit::VirtualStick& Stick() { return *eng->Find("Stick")->GetComponent<InputKit::VirtualStick>(); }
    float Vertical() const { return eng->input.GetAxis("Vertical"); }
    float Horizontal() const { return eng->input.GetAxis("Horizontal"); }
    static int WindowX(float canvasX) { return int(canvasX / 2); }
    static int WindowY(float canvasY) { return int(canvasY / 2 + 60); }
    void PushMouse(Uint32 type, float canvasX, float canvasY) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = WindowX(canvasX);
            e.motion.y = WindowY(canvasY);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = WindowX(canvasX);
            e.button.y = WindowY(canvasY);
        }
        Push(e);
    }
    void PushStickFinger(Uint32 type, float canvasX, float canvasY, SDL_FingerID id) {
        PushFinger(type, float(WindowX(canvasX)) / 640, float(WindowY(canvasY)) / 480, id);
    }
    // What an axis reads at share s of the radius: past the 0.15 dead zone, stretched to reach 1 at the rim.
    static float Past(float s) { return (s - 0.15f) / 0.85f; }
};

// A left-button drag that starts on the stick is a touch the stick takes, clicking nothing; a
// click anywhere else is the click it always was, with no touch.
TEST_F(StickWindowTest, AMouseDragThatStartsOnTheStickDrivesIt) {
    BootWithStick();
    PushMouse(SDL_MOUSEBUTTONDOWN, 200, 500);
    eng->Frame();
    EXPECT_EQ(Stick().touchId, 0);
    PushMouse(SDL_MOUSEMOTION, 200, 450);
    eng->Frame();
    EXPECT_NEAR(Vertical(), Past(0.5f), 1e-4f);
    PushMouse(SDL_MOUSEMOTION, 400, 500);
    eng->Frame();
    EXPECT_NEAR(Horizontal(), 1, 1e-4f) << "clamped at the rim";
    EXPECT_NEAR(Vertical(), 0, 1e-4f);
    PushMouse(SDL_MOUSEBUTTONUP, 400, 500);
    eng->Frame();
    EXPECT_EQ(Stick().touchId, -1);
    EXPECT_EQ(Horizontal(), 0);
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{}) << "the drag pressed nothing";

    PushClick(WindowX(400), WindowY(500));
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"pressed Btn"});
    std::string text = recorder.Text();
    for (const char* line :
         {"touch began 200 500 0\n", "touch moved 200 450 0\n", "touch ended 400 500 0\n", "click 400 500\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("click 200 500"), std::string::npos) << text;
    EXPECT_EQ(text.find("touch began 400"), std::string::npos) << "a click off the stick is no touch\n" << text;
    for (const auto& line : printed) EXPECT_EQ(line.find("[click]"), std::string::npos) << line;
}

// Fingers land where the mouse does in a letterboxed window; a finger that began on the stick taps
// nothing when it lifts, even on the button beside it; one that began on the button still taps.
TEST_F(StickWindowTest, AFingerThatBeganOnTheStickIsTheSticks) {
    BootWithStick();
    PushStickFinger(SDL_FINGERDOWN, 200, 450, 5);
    eng->Frame();
    EXPECT_EQ(Stick().touchId, 0);
    EXPECT_NEAR(Vertical(), Past(0.5f), 1e-3f) << "the same point as the mouse's";
    PushStickFinger(SDL_FINGERMOTION, 298, 500, 5);
    eng->Frame();
    PushStickFinger(SDL_FINGERUP, 306, 500, 5);
    eng->Frame();
    EXPECT_EQ(Stick().touchId, -1);
    EXPECT_EQ(Vertical(), 0);
    PushStickFinger(SDL_FINGERDOWN, 298, 500, 6);
    PushStickFinger(SDL_FINGERUP, 306, 500, 6);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{}) << "a finger lifted beside where it came down on the stick";
    PushStickFinger(SDL_FINGERDOWN, 306, 500, 7);
    PushStickFinger(SDL_FINGERUP, 312, 500, 7);
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"pressed Btn"})
        << "a finger that came down on the button taps where it lifts, as it always did";
}

// A touch that comes down on the stick and moves or lifts before the next frame still begins: the
// stick takes it where it has got to, and lets go of it in the frame after.
TEST_F(StickWindowTest, ATouchThatMovesOrLiftsInTheFrameItCameDownStillBegins) {
    BootWithStick();
    auto finger = [&](Uint32 type, float y) { return [=, this] { PushStickFinger(type, 200, y, 4); }; };
    auto mouse = [&](Uint32 type, float y) { return [=, this] { PushMouse(type, 200, y); }; };
    auto none = [] {};
    struct Case {
        const char* what;
        std::function<void()> down, then, later;
        float vertical;
    };
    const Case cases[] = {
        {"a finger moves", finger(SDL_FINGERDOWN, 500), finger(SDL_FINGERMOTION, 450), finger(SDL_FINGERUP, 450),
         Past(0.5f)},
        {"a finger lifts", finger(SDL_FINGERDOWN, 400), finger(SDL_FINGERUP, 400), none, 1},
        {"the mouse drags", mouse(SDL_MOUSEBUTTONDOWN, 500), mouse(SDL_MOUSEMOTION, 450), mouse(SDL_MOUSEBUTTONUP, 450),
         Past(0.5f)},
        {"the mouse lets go", mouse(SDL_MOUSEBUTTONDOWN, 400), mouse(SDL_MOUSEBUTTONUP, 400), none, 1},
    };
    for (const Case& c : cases) {
        c.down();
        c.then();
        eng->Frame();
        EXPECT_EQ(Stick().touchId, 0) << c.what;
        EXPECT_NEAR(Vertical(), c.vertical, 1e-3f) << c.what;
        c.later();
        eng->Frame();
        EXPECT_EQ(Stick().touchId, -1) << c.what;
        EXPECT_EQ(Vertical(), 0) << c.what;
    }
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{});
}

// Focus lost, or the bot taking over, lets go of the stick as it lets go of the keys.
TEST_F(StickWindowTest, FocusLostAndTheBotLetGoOfTheStick) {
    BootWithStick();
    PushMouse(SDL_MOUSEBUTTONDOWN, 200, 400);
    eng->Frame();
    ASSERT_NEAR(Vertical(), 1, 1e-4f);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    eng->Frame();
    EXPECT_EQ(Stick().touchId, -1);
    EXPECT_EQ(Vertical(), 0);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushMouse(SDL_MOUSEBUTTONUP, 200, 400);
    backendOwned->PumpWhilePaused(100);

    PushStickFinger(SDL_FINGERDOWN, 200, 400, 9);
    eng->Frame();
    ASSERT_NEAR(Vertical(), 1, 1e-3f);
    backendOwned->ReleaseAll(eng->input);
    backendOwned->botPlaying = true;
    eng->Frame();
    EXPECT_EQ(Stick().touchId, -1);
    EXPECT_EQ(Vertical(), 0);
    eng->input.SetAxis("Vertical", 0.5f);
    eng->Frames(3);
    EXPECT_EQ(Vertical(), 0.5f) << "the bot's axis is its own";
    EXPECT_TRUE(eng->input.Touches().empty());
    std::string text = recorder.Text();
    EXPECT_NE(text.find("touch ended 200 400 0\n"), std::string::npos) << text;
}

// A finger lifted while a full-screen ad covers the game still lets go of the stick, which the game
// reads once the ad has gone.
TEST_F(StickWindowTest, AFingerLiftedUnderAnAdLetsGoOfTheStick) {
    BootWithStick(R"({"name": "Ads", "components": [{"type": "AdSdk", "loadDelay": 0.05, "interstitialTime": 30}]})");
    auto interstitial = AdSdk::Instance.Get()->CreateInterstitialAd("inter-unit");
    interstitial->LoadAd({});
    eng->Frames(10);
    ASSERT_TRUE(interstitial->IsLoaded());
    PushStickFinger(SDL_FINGERDOWN, 200, 400, 3);
    eng->Frame();
    ASSERT_NEAR(Vertical(), 1, 1e-3f);
    interstitial->Show();
    eng->Frames(2);
    ASSERT_TRUE(eng->IsCovered());
    PushStickFinger(SDL_FINGERUP, 200, 400, 3);
    backendOwned->WhileCovered(*eng);
    adcontrols::Close();
    eng->Frames(3);
    ASSERT_FALSE(eng->IsCovered());
    EXPECT_EQ(Stick().touchId, -1);
    EXPECT_EQ(Vertical(), 0);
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

// The consent screen's links wrap inside their label: a click on the words of either, wherever the
// layout puts them, taps that link.
TEST_F(SdlBackendTest, AClickOnAWrappedLinkOfTheConsentScreenTapsIt) {
    auto read = [](const char* file) {
        std::ifstream in(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes" / file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    BootScene(read("Consent.json"), 1280, 720, engine::json::parse(read("build.json"))["assets"].dump());
    eng->Frame();
    engine::Node* terms = eng->Find("TermsText");
    ASSERT_NE(terms, nullptr) << "the consent panel shows on a first start";
    TakeLogs();
    render::TextLayout layout;
    render::LayOut(render::GlyphAtlas::Default(), terms->GetComponent<engine::LinkText>()->text, 24,
                   *engine::RectOf(*terms), engine::TextAnchor::MiddleCenter, layout);
    ASSERT_EQ(layout.links.size(), 2u);
    ASSERT_GT(layout.lines, 1);
    for (const render::TextLayout::Link& link : layout.links) {
        auto rects = layout.RectsOf(link);
        ASSERT_FALSE(rects.empty()) << link.name;
        const engine::UiRect& r = rects.back();
        PushClick(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
        eng->Frame();
        backendOwned->BetweenFrames();
        EXPECT_EQ(TakeLogs(), std::vector<std::string>{"Click on the " + std::string(link.name)});
    }
}

}  // namespace
