#include "platform/kits/InputKit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/TankKit.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::TouchPhase;

// A 200-pixel stick centred on canvas point (200, 500), so its radius is 100, with a 60-pixel knob
// at its centre; a panel that can cover it, and a button beside it. More stick fields may follow.
std::string StickScene(const std::string& stickFields = "", const std::string& canvasFields = "",
                       const std::string& rect = "[100, 400, 300, 600]") {
    return R"({"nodes": [
      {"name": "Probe", "components": [{"type": "StickProbe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas")" +
           canvasFields + R"(}], "children": [
        {"name": "Stick", "components": [
          {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": )" +
           rect + R"(},
          {"type": "Image", "color": [0, 0, 0, 0.5]},
          {"type": "InputKit::VirtualStick", "knob": "Canvas/Stick/Knob")" +
           stickFields + R"(}],
         "children": [{"name": "Knob", "components": [
           {"type": "RectLayout", "anchors": [0.5, 0.5, 0.5, 0.5], "offsets": [-30, -30, 30, 30]},
           {"type": "Image", "raycastTarget": false}]}]},
        {"name": "Beside", "components": [
          {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [300, 400, 400, 600]},
          {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Probe", "component": "StickProbe", "op": "Pressed"}]}]},
        {"name": "Panel", "active": false, "components": [{"type": "RectLayout"}, {"type": "Image"}]}]}]})";
}

class StickProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<StickProbe>& c) { c.Op("Pressed", &StickProbe::Pressed); }
    void Pressed() { Log("pressed"); }
};

// One input line between frames: a touch, or "axis" for a key's axis (SetAxis, as the window's
// W/A/S/D do), or "panel" to cover the stick.
struct Step {
    const char* what;  // "began", "moved", "ended", "axis", "panel", "none"
    float x = 0, y = 0;
    int id = 0;
};

// What the game reads after the frame that follows a step.
struct Reads {
    float horizontal, vertical;
    float knobX, knobY;  // the knob's offset from its rest
    int touchId;
};

struct StickCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Reads> reads;  // one per step
};

void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

// What an axis reads at share s of the radius: past the 0.15 dead zone, stretched to reach 1 at the rim.
constexpr float Past(float s) { return (s - 0.15f) / 0.85f; }

const StickCase kCases[] = {
    {"BeganInsideDrivesAtOnce",
     {{"began", 250, 500}, {"moved", 200, 450}, {"none"}},
     {{Past(0.5f), 0, 50, 0, 0}, {0, Past(0.5f), 0, -50, 0}, {0, Past(0.5f), 0, -50, 0}}},
    {"BeganOutsideIsNotTheSticks",
     {{"began", 350, 500}, {"moved", 250, 500}, {"ended", 250, 500}},
     {{0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}}},
    {"BeyondTheRadiusClampsToTheRim",
     {{"began", 200, 500}, {"moved", 200, 300}, {"moved", 400, 700}, {"moved", 0, 500}},
     {{0, 0, 0, 0, 0},
      {0, 1, 0, -100, 0},
      {Past(0.70710678f), -Past(0.70710678f), 70.710678f, 70.710678f, 0},
      {-1, 0, -100, 0, 0}}},
    {"TheDeadZoneReadsZeroWhileTheKnobStillMoves",
     {{"began", 210, 490}, {"moved", 215, 500}, {"moved", 242.5f, 485}},
     {{0, 0, 10, -10, 0}, {0, 0, 15, 0, 0}, {Past(0.425f), 0, 42.5f, -15, 0}}},
    {"EndedResetsToZeroAndTheCentre",
     {{"began", 299, 401}, {"ended", 299, 401}, {"none"}},
     {{Past(0.70710678f), Past(0.70710678f), 70.710678f, -70.710678f, 0}, {0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}}},
    {"ASecondTouchDoesNotStealIt",
     {{"began", 250, 500, 0},
      {"began", 200, 420, 1},
      {"moved", 150, 500, 1},
      {"ended", 250, 500, 0},
      {"moved", 200, 420, 1},
      {"began", 200, 590, 2}},
     {{Past(0.5f), 0, 50, 0, 0},
      {Past(0.5f), 0, 50, 0, 0},
      {Past(0.5f), 0, 50, 0, 0},
      {0, 0, 0, 0, -1},
      {0, 0, 0, 0, -1},
      {0, -Past(0.9f), 0, 90, 2}}},
    {"AKeyboardAxisIsLeftAloneWhileTheStickIsIdle",
     {{"axis", 0, 1}, {"none"}, {"began", 250, 500}, {"ended", 250, 500}, {"axis", -1, 1}, {"none"}},
     {{0, 1, 0, 0, -1},
      {0, 1, 0, 0, -1},
      {Past(0.5f), 0, 50, 0, 0},
      {0, 0, 0, 0, -1},
      {-1, 1, 0, 0, -1},
      {-1, 1, 0, 0, -1}}},
    {"APanelOverTheStickKeepsTheTouch",
     {{"panel"}, {"began", 250, 500}, {"moved", 200, 400}},
     {{0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}}},
};

class VirtualStickTest : public enginetest::EngineFixture, public ::testing::WithParamInterface<StickCase> {
   protected:
    VirtualStickTest() {
        RegisterKits(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<StickProbe>("StickProbe");
    }
    InputKit::VirtualStick& Stick() { return *NodeAt("Stick").GetComponent<InputKit::VirtualStick>(); }
    engine::UiEdges Knob() { return NodeAt("Knob").GetComponent<engine::RectLayout>()->offsets; }
    void Queue(const Step& s) {
        std::string what = s.what;
        if (what == "began") eng->input.QueueTouch(TouchPhase::Began, s.x, s.y, s.id);
        if (what == "moved") eng->input.QueueTouch(TouchPhase::Moved, s.x, s.y, s.id);
        if (what == "ended") eng->input.QueueTouch(TouchPhase::Ended, s.x, s.y, s.id);
        if (what == "axis") {
            eng->input.SetAxis("Horizontal", s.x);
            eng->input.SetAxis("Vertical", s.y);
        }
        if (what == "panel") NodeAt("Canvas").Child(2).SetActive(true);
    }
};

TEST_P(VirtualStickTest, TouchesDriveTheAxesAndTheKnob) {
    const StickCase& c = GetParam();
    AddScene("Main", StickScene());
    Boot();
    ASSERT_EQ(c.steps.size(), c.reads.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        Queue(c.steps[i]);
        eng->Frame();
        const Reads& want = c.reads[i];
        std::string at = "after step " + std::to_string(i) + " (" + c.steps[i].what + ")";
        EXPECT_NEAR(eng->input.GetAxis("Horizontal"), want.horizontal, 1e-4f) << at;
        EXPECT_NEAR(eng->input.GetAxis("Vertical"), want.vertical, 1e-4f) << at;
        engine::UiEdges knob = Knob();
        EXPECT_NEAR(knob.left + 30, want.knobX, 1e-3f) << at;
        EXPECT_NEAR(knob.top + 30, want.knobY, 1e-3f) << at;
        EXPECT_NEAR(knob.right - knob.left, 60, 1e-3f) << at;
        EXPECT_EQ(Stick().touchId, want.touchId) << at;
    }
    EXPECT_TRUE(Errors().empty());
    for (const std::string& line : printed) EXPECT_EQ(line.find("pressed"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Sequences, VirtualStickTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class VirtualStickSetupTest : public enginetest::EngineFixture {
   protected:
    VirtualStickSetupTest() {
        RegisterKits(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<StickProbe>("StickProbe");
    }
};

// The axes' names and the radius come from the scene; the stick's canvas may have a reference
// size of its own, and touches still come in reference-screen coordinates.
TEST_F(VirtualStickSetupTest, NamesRadiusAndCanvasScaleComeFromTheScene) {
    AddScene("Main", StickScene(R"(, "horizontalAxis": "Turn", "verticalAxis": "Drive", "radius": 40)",
                                R"(, "referenceSize": [640, 360])", "[50, 200, 150, 300]"));
    Boot();
    auto& stick = *NodeAt("Stick").GetComponent<InputKit::VirtualStick>();
    // Inside the stick as canvas coordinates, but screen point (120, 250) is canvas point (60, 125).
    eng->input.QueueTouch(TouchPhase::Began, 120, 250, 3);
    eng->Frame();
    EXPECT_EQ(stick.touchId, -1);
    // Screen (280, 420) is canvas (140, 210): 40 right of the centre (100, 250) and 40 up, past the
    // configured radius, so it clamps to cos(45°) of the way on each axis.
    eng->input.QueueTouch(TouchPhase::Ended, 120, 250, 3);
    eng->input.QueueTouch(TouchPhase::Began, 280, 420, 4);
    eng->Frame();
    EXPECT_EQ(stick.touchId, 4);
    EXPECT_NEAR(eng->input.GetAxis("Turn"), Past(0.70710678f), 1e-4f);
    EXPECT_NEAR(eng->input.GetAxis("Drive"), Past(0.70710678f), 1e-4f);
    EXPECT_EQ(eng->input.GetAxis("Horizontal"), 0);
    EXPECT_EQ(eng->input.GetAxis("Vertical"), 0);
    engine::UiEdges knob = NodeAt("Knob").GetComponent<engine::RectLayout>()->offsets;
    EXPECT_NEAR(knob.left + 30, 28.284271f, 1e-3f);
    EXPECT_NEAR(knob.top + 30, -28.284271f, 1e-3f);
    EXPECT_TRUE(Errors().empty());
}

// A stick switched off while held lets go: axes 0, knob home, and the touch is no longer its own.
TEST_F(VirtualStickSetupTest, AStickSwitchedOffWhileHeldLetsGo) {
    AddScene("Main", StickScene());
    Boot();
    eng->input.QueueTouch(TouchPhase::Began, 200, 400, 0);
    eng->Frame();
    ASSERT_EQ(eng->input.GetAxis("Vertical"), 1);
    auto& stick = *NodeAt("Stick").GetComponent<InputKit::VirtualStick>();
    NodeAt("Stick").SetActive(false);
    EXPECT_EQ(eng->input.GetAxis("Vertical"), 0);
    EXPECT_EQ(stick.touchId, -1);
    eng->Frame();
    NodeAt("Canvas").Child(0).SetActive(true);
    eng->input.QueueTouch(TouchPhase::Moved, 200, 450, 0);
    eng->Frame();
    eng->Frame();
    EXPECT_EQ(eng->input.GetAxis("Vertical"), 0) << "the old touch does not take it back";
    EXPECT_EQ(NodeAt("Knob").GetComponent<engine::RectLayout>()->offsets.top, -30);
}

// A touch that begins on the stick is the stick's: the button beside it is pressed only by a
// click, and the stick's base stops a click on itself.
TEST_F(VirtualStickSetupTest, ClicksOnTheStickPressNothingAndTheButtonBesideStillWorks) {
    AddScene("Main", StickScene());
    Boot();
    TakeLogs();
    eng->input.QueueClick(299, 500);
    eng->Frame();
    eng->input.QueueClick(300, 500);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"pressed"});
    EXPECT_EQ(InputKit::VirtualStick::At(*eng, 299, 500), NodeAt("Stick").GetComponent<InputKit::VirtualStick>());
    EXPECT_EQ(InputKit::VirtualStick::At(*eng, 200, 500), InputKit::VirtualStick::At(*eng, 299, 500))
        << "the knob, which takes no taps, is part of the stick";
    EXPECT_EQ(InputKit::VirtualStick::At(*eng, 300, 500), nullptr);
}

// Bad fields are named, and the stick still works with what it can take.
TEST_F(VirtualStickSetupTest, BadFieldsAreReportedAndTakenAsZero) {
    AddScene("Main", StickScene(R"(, "radius": -5, "deadZone": 1.5)"));
    Boot();
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("InputKit::VirtualStick.Awake: Canvas/Stick: radius -5"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("deadZone 1.5"), std::string::npos) << errors[0];
    eng->input.QueueTouch(TouchPhase::Began, 210, 500, 0);
    eng->Frame();
    EXPECT_NEAR(eng->input.GetAxis("Horizontal"), 0.1f, 1e-4f) << "no dead zone, the base's own radius";
}

// The stick's axes reach the tank in the frame of the touch, as a key's axis does: the same
// speeds frame by frame, pushing forward and letting go.
TEST_F(VirtualStickSetupTest, TheTankReadsTheStickInTheSameFramesAsAKey) {
    const std::string tank =
        R"(, {"name": "Tank", "components": [{"type": "BoxCollider", "size": [2, 1, 3]},
        {"type": "TankKit::TankController"}]}]})";
    std::string scene = StickScene();
    scene = scene.substr(0, scene.size() - 2) + tank;
    std::vector<float> bySpeed[2];
    for (int run = 0; run < 2; ++run) {
        eng.reset();
        library = engine::SceneLibrary();
        AddScene("Main", scene);
        Boot();
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 3) {
                if (run == 0) eng->input.QueueTouch(TouchPhase::Began, 200, 400, 0);
                if (run == 1) eng->input.SetAxis("Vertical", 1);
            }
            if (frame == 20) {
                if (run == 0) eng->input.QueueTouch(TouchPhase::Ended, 200, 400, 0);
                if (run == 1) eng->input.SetAxis("Vertical", 0);
            }
            eng->Frame();
            bySpeed[run].push_back(NodeAt("Tank").GetComponent<TankKit::TankController>()->velocity);
        }
    }
    EXPECT_EQ(bySpeed[0], bySpeed[1]);
    EXPECT_EQ(bySpeed[0][2], 0);
    EXPECT_GT(bySpeed[0][3], 0) << "it drives in the frame of the touch";
}

// The first-person look: a canvas with the look on it, a button on its right half and a panel that
// can cover the whole screen.
class TouchLookTest : public enginetest::EngineFixture {
   protected:
    TouchLookTest() {
        RegisterKits(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<StickProbe>("StickProbe");
        AddScene("Look", R"({"nodes": [
          {"name": "Probe", "components": [{"type": "StickProbe"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "InputKit::TouchLook", "sensitivity": 0.1}],
           "children": [
            {"name": "Fire", "components": [
              {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [1000, 500, 1200, 700]}, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": "Probe", "component": "StickProbe", "op": "Pressed"}]}]},
            {"name": "Panel", "active": false, "components": [{"type": "RectLayout"}, {"type": "Image"}]}]}]})");
        Boot("Look");
    }
    std::pair<float, float> After(TouchPhase phase, float x, float y, int id = 0) {
        eng->input.QueueTouch(phase, x, y, id);
        eng->Frame();
        return {eng->input.GetAxis("Mouse X"), eng->input.GetAxis("Mouse Y")};
    }
};

TEST_F(TouchLookTest, ADragOnTheRightHalfTurnsTheViewByItsMotionEachFrame) {
    EXPECT_EQ(After(TouchPhase::Began, 900, 300), std::make_pair(0.0f, 0.0f));
    auto turned = After(TouchPhase::Moved, 930, 280);
    EXPECT_NEAR(turned.first, 3, 1e-4);   // 30 pixels right
    EXPECT_NEAR(turned.second, 2, 1e-4);  // 20 up
    EXPECT_EQ(After(TouchPhase::Stationary, 930, 280), std::make_pair(0.0f, 0.0f));
    EXPECT_NEAR(After(TouchPhase::Moved, 920, 280).first, -1, 1e-4);
    EXPECT_EQ(After(TouchPhase::Ended, 920, 280), std::make_pair(0.0f, 0.0f));
    // After the release a key's axis is left alone.
    eng->input.SetAxis("Mouse X", 1);
    eng->Frame();
    eng->Frame();
    EXPECT_EQ(eng->input.GetAxis("Mouse X"), 1.0f);
}

TEST_F(TouchLookTest, TouchesOnTheLeftHalfOnAButtonOrUnderAPanelDoNotLook) {
    struct Case {
        const char* what;
        float x, y;
        bool panel;
    };
    for (const Case& c : {Case{"the left half", 500, 300, false}, Case{"the fire button", 1100, 600, false},
                          Case{"a panel over the screen", 900, 300, true}}) {
        SCOPED_TRACE(c.what);
        NodeAt("Canvas").Child(1).SetActive(c.panel);
        After(TouchPhase::Began, c.x, c.y, 3);
        EXPECT_EQ(After(TouchPhase::Moved, c.x + 50, c.y + 50, 3), std::make_pair(0.0f, 0.0f));
        EXPECT_EQ(NodeAt("Canvas").GetComponent<InputKit::TouchLook>()->touchId, -1);
        After(TouchPhase::Ended, c.x + 50, c.y + 50, 3);
    }
}

}  // namespace

namespace {

TEST(InputKitFirstTouchTest, OnlyAFirstTouchThatHasJustBegunCounts) {
    struct Case {
        std::vector<engine::TouchPhase> queued;  // one touch each, ids 0, 1, ...
        int framesAfter;
        bool began;
    };
    using P = engine::TouchPhase;
    for (const Case& c :
         {Case{{}, 0, false}, Case{{P::Began}, 0, true}, Case{{P::Began}, 1, false}, Case{{P::Moved}, 0, false},
          Case{{P::Stationary, P::Began}, 0, false}, Case{{P::Began, P::Moved}, 0, true}, Case{{P::Ended}, 0, false}}) {
        engine::Input input;
        for (size_t i = 0; i < c.queued.size(); ++i) input.QueueTouch(c.queued[i], 10, 10, int(i));
        input.BeginFrame();
        for (int f = 0; f < c.framesAfter; ++f) input.BeginFrame();
        EXPECT_EQ(InputKit::FirstTouchBegan(input), c.began) << c.queued.size() << " touches, " << c.framesAfter;
    }
}

}  // namespace
