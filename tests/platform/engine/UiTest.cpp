/*
 * Checks how the UI finds the node under a tap, presses buttons and lists what is to be drawn.
 * BootScreens loads a boot scene whose canvas stays alive and a main scene full of overlapping
 * nodes; the tests then tap chosen points. Each button calls an operation on a probe that logs the
 * button's name, so the log shows which button was really pressed. Later tests cover screen
 * scaling, disabled canvases and groups, overlays above the canvases, and clicks queued for the
 * next frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/Layout.h"
#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

class UiProbe : public engine::Component {
   public:
    // Describing Pressed as an operation lets the scene JSON name it in a button's onClick; the
    // string in "args" arrives as name.
    static void Describe(engine::ClassBuilder<UiProbe>& c) { c.Op("Pressed", &UiProbe::Pressed); }
    void Pressed(std::string name) { Log("pressed " + name); }
};

// A button pinned to the top-left corner at canvas pixels [l, t, r, b], whose press logs its name.
std::string Button(const std::string& name, const std::string& rect, const std::string& probe = "Probe",
                   const std::string& button = "", const std::string& node = "") {
    // The extra text is pasted straight into the JSON: button goes inside the Button component,
    // node inside the node itself. Either must therefore start with a comma, as in ,
    // "interactable": false.
    return R"({"name": ")" + name + R"(")" + node + R"(, "components": [
        {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": )" +
           rect + R"(},
        {"type": "Button")" +
           button + R"(, "onClick": [{"target": ")" + probe +
           R"(", "component": "UiProbe", "op": "Pressed", "args": [")" + name + R"("]}]}]})";
}

std::string Image(const std::string& name, const std::string& rect, const std::string& image = "",
                  const std::string& children = "") {
    // The "children" key is written only when there are children. Their offsets count from this
    // node's corner, not the canvas's.
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": )" +
           rect + R"(},
        {"type": "Image")" +
           image + "}]" + (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

class UiTest : public enginetest::EngineFixture {
   protected:
    UiTest() { engine::TypeRegistry::Global().Register<UiProbe>("UiProbe"); }

    // Loads both scenes and drops whatever was logged on the way, so each test starts with an
    // empty log. The scenes have to be set up before Boot.
    void BootScreens() {
        // This canvas outlives the change to the main scene. Offer must win over the main scene's
        // UnderOffer at the same place, while ClosedOfferButton, in a group of alpha 0, must let
        // taps through. The buttons here name BootProbe, the probe in their own scene.
        SetBootScene(R"({"nodes": [
            {"name": "BootProbe", "components": [{"type": "UiProbe"}]},
            {"name": "BootCanvas", "components": [{"type": "Canvas"}], "children": [
                )" + Button("Offer", "[500, 500, 600, 600]", "BootProbe") +
                     R"(,
                {"name": "ClosedOffer", "components": [{"type": "CanvasGroup", "alpha": 0}], "children": [
                    )" +
                     Button("ClosedOfferButton", "[700, 500, 800, 600]", "BootProbe") + R"(
                ]}
            ]}
        ]})");
        // Later siblings lie on top, so most cases are a pair sharing a rectangle: the first node
        // is a plain button, the second a node that should or should not let the tap through to
        // it. FadedDeep covers BehindFaded, Off covers UnderOff, Ghost covers UnderGhost. Panel
        // covers Hidden, and InPanel's offsets are counted from Panel, which puts it at x 400 to
        // 500 on the canvas. BarButton shares its place with UnderWorld but belongs to a
        // world-space canvas.
        AddScene("Main", R"({"nodes": [
            {"name": "Probe", "components": [{"type": "UiProbe"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                )" + Button("Left", "[0, 0, 200, 100]") +
                             R"(,
                )" + Button("Over", "[100, 0, 300, 100]") +
                             R"(,
                )" + Button("Hidden", "[600, 300, 700, 400]") +
                             R"(,
                )" + Image("Panel", "[400, 0, 800, 400]", "", Button("InPanel", "[0, 0, 100, 100]")) +
                             R"(,
                )" + Button("BehindFaded", "[900, 0, 1000, 100]") +
                             R"(,
                {"name": "Faded", "components": [{"type": "CanvasGroup", "alpha": 0}], "children": [
                    {"name": "FadedChildGroup", "components": [{"type": "CanvasGroup", "alpha": 1}], "children": [
                        )" + Button("FadedDeep", "[900, 0, 1000, 100]") +
                             R"(
                    ]}
                ]},
                {"name": "Half", "components": [{"type": "CanvasGroup", "alpha": 0.5}], "children": [
                    )" + Button("HalfButton", "[1000, 0, 1100, 100]") +
                             R"(
                ]},
                )" + Button("UnderOff", "[0, 200, 100, 300]") +
                             R"(,
                )" + Button("Off", "[0, 200, 100, 300]", "Probe", "", R"(, "active": false)") +
                             R"(,
                )" + Button("Stuck", "[200, 200, 300, 300]", "Probe", R"(, "interactable": false)") +
                             R"(,
                )" + Button("Disabled", "[300, 200, 400, 300]", "Probe", R"(, "enabled": false)") +
                             R"(,
                )" + Button("UnderGhost", "[0, 400, 100, 500]") +
                             R"(,
                )" + Image("Ghost", "[0, 400, 200, 500]", R"(, "raycastTarget": false)") +
                             R"(,
                )" + Button("UnderOffImage", "[200, 400, 300, 500]") +
                             R"(,
                )" + Image("OffImage", "[200, 400, 300, 500]", R"(, "enabled": false)") +
                             R"(,
                )" + Button("UnderDeafButton", "[300, 400, 400, 500]") +
                             R"(,
                )" + Button("DeafButton", "[300, 400, 400, 500]", "Probe", R"(, "raycastTarget": false)") +
                             R"(,
                )" + Button("UnderOffer", "[500, 500, 600, 600]") +
                             R"(,
                )" + Button("UnderWorld", "[700, 500, 800, 600]") +
                             R"(,
                {"name": "BottomStrip", "components": [
                    {"type": "RectLayout", "anchors": [0, 1, 1, 1], "offsets": [0, -100, 0, 0]},
                    {"type": "Button", "onClick": [{"target": "Probe", "component": "UiProbe", "op": "Pressed",
                                                    "args": ["BottomStrip"]}]}]}
            ]},
            {"name": "HealthBar", "components": [{"type": "Canvas", "worldSpace": true}], "children": [
                {"name": "Bar", "components": [{"type": "Image"}]},
                )" + Button("BarButton", "[700, 500, 800, 600]") +
                             R"(
            ]}
        ]})");
        Boot();
        TakeLogs();
    }
};

TEST_F(UiTest, TapGoesToTheTopmostNodeThatTakesTaps) {
    BootScreens();
    using engine::ClickOutcome;
    struct Case {
        const char* what;
        float x, y;
        const char* hit;  // the node hit, "" for none
        ClickOutcome outcome;
    };
    // A rectangle does not include its right edge: Over spans x 100 to 300, and a tap at 300 finds
    // nothing. The canvas is 1280 by 720, so BottomStrip, whose top offset is -100 from the
    // bottom, starts at y = 620: 619 misses it and 719 hits it. A disabled button still stops the
    // tap, whereas a disabled image lets it through.
    const Case cases[] = {
        {"pinned corner", 50, 50, "Left", ClickOutcome::Pressed},
        {"later sibling on top", 150, 50, "Over", ClickOutcome::Pressed},
        {"left edge belongs to the rect", 200, 50, "Over", ClickOutcome::Pressed},
        {"right edge belongs to the neighbour", 300, 50, "", ClickOutcome::NothingThere},
        {"child above its panel", 450, 50, "InPanel", ClickOutcome::Pressed},
        {"panel blocks an earlier button under it", 650, 350, "Panel", ClickOutcome::NotInteractable},
        {"panel stops the tap where nothing is under it", 700, 200, "Panel", ClickOutcome::NotInteractable},
        {"alpha 0 group skipped, a group of alpha 1 under it too", 950, 50, "BehindFaded", ClickOutcome::Pressed},
        {"alpha 0.5 still takes taps", 1050, 50, "HalfButton", ClickOutcome::Pressed},
        {"inactive skipped", 50, 250, "UnderOff", ClickOutcome::Pressed},
        {"non-interactable button stops the tap", 250, 250, "Stuck", ClickOutcome::NotInteractable},
        {"disabled button stops the tap", 350, 250, "Disabled", ClickOutcome::NotInteractable},
        {"image without raycastTarget lets it through", 50, 450, "UnderGhost", ClickOutcome::Pressed},
        {"disabled image lets it through", 250, 450, "UnderOffImage", ClickOutcome::Pressed},
        {"button without raycastTarget lets it through", 350, 450, "UnderDeafButton", ClickOutcome::Pressed},
        {"survivors' canvas first", 550, 550, "Offer", ClickOutcome::Pressed},
        {"world-space canvas and a survivor of alpha 0 take no taps", 750, 550, "UnderWorld", ClickOutcome::Pressed},
        {"stretched strip, middle", 640, 700, "BottomStrip", ClickOutcome::Pressed},
        {"stretched strip, far corner", 1279, 719, "BottomStrip", ClickOutcome::Pressed},
        {"just above the strip", 640, 619, "", ClickOutcome::NothingThere},
        {"empty spot", 1200, 400, "", ClickOutcome::NothingThere},
        {"outside the canvas", 1300, 50, "", ClickOutcome::NothingThere},
    };
    for (const Case& c : cases) {
        // HitTest only looks and Click presses. The log is taken after both, so a press caused by
        // the look would show up as an extra line.
        engine::UiHit hit = eng->ui.HitTest(*eng, c.x, c.y);
        EXPECT_EQ(hit.node ? hit.node->Name() : std::string(), c.hit) << c.what;
        EXPECT_EQ(eng->ui.Click(*eng, c.x, c.y), c.outcome) << c.what;
        Lines expected;
        // When the outcome is not Pressed the log must stay empty, which shows that a blocked tap
        // did not reach the button underneath either.
        if (c.outcome == ClickOutcome::Pressed) expected.push_back(std::string("pressed ") + c.hit);
        EXPECT_EQ(TakeLogs(), expected) << c.what;
    }
    EXPECT_TRUE(Errors().empty());
}

// Points are given in window pixels and turned into canvas pixels. In a 640 by 360 window the
// scale is one half, so 75, 25 becomes 150, 50, where Over lies on top of Left.
TEST_F(UiTest, PointsOnAnotherScreenSizeMapThroughTheCanvasFit) {
    BootScreens();
    // A window of half the size, and a wide one with bars left and right (320 px each at scale 1).
    EXPECT_EQ(eng->ui.HitTest(*eng, 75, 25, {640, 360}).node, &NodeAt("Over"));
    // The bar's 320 pixels come off first, so window x 370 is canvas x 50.
    EXPECT_EQ(eng->ui.HitTest(*eng, 320 + 50, 50, {1920, 720}).node, &NodeAt("Left"));
    EXPECT_EQ(eng->ui.HitTest(*eng, 50, 50, {1920, 720}).node, nullptr) << "in the letterbox bar";
}

TEST_F(UiTest, CollectListsVisibleNodesInDrawingOrderWithTheirAlpha) {
    BootScreens();
    std::vector<engine::UiItem> items;
    eng->ui.Collect(*eng, items);
    // Gives the place in drawing order, where a larger index is drawn later and so on top, or -1
    // for a node that was not listed.
    auto find = [&](const std::string& name) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].node->Name() == name) return int(i);
        return -1;
    };
    EXPECT_LT(find("Canvas"), find("Left"));
    EXPECT_LT(find("Left"), find("Over"));
    EXPECT_LT(find("Panel"), find("InPanel"));
    EXPECT_LT(find("BottomStrip"), find("Offer")) << "the survivors' canvases draw over the scene's";
    // The outer group's alpha of 0 wins, although the group inside it has alpha 1.
    EXPECT_EQ(find("FadedDeep"), -1);
    EXPECT_EQ(find("ClosedOfferButton"), -1);
    EXPECT_EQ(find("Off"), -1);
    EXPECT_EQ(find("Probe"), -1) << "nodes outside every canvas are not UI";
    // An assert, because an index of -1 would read outside the list in the next line.
    ASSERT_GE(find("HalfButton"), 0);
    // The button has no alpha of its own here; the 0.5 comes down from the group Half.
    EXPECT_FLOAT_EQ(items[size_t(find("HalfButton"))].alpha, 0.5f);
    ASSERT_GE(find("Bar"), 0) << "world-space canvases are drawn, at their node";
    EXPECT_TRUE(items[size_t(find("Bar"))].canvas->worldSpace);
}

TEST_F(UiTest, ADisabledCanvasTakesNoTapsAndAGroupDisabledHasNoEffect) {
    BootScreens();
    NodeAt("Canvas").GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_EQ(eng->ui.HitTest(*eng, 50, 50).node, nullptr);
    EXPECT_EQ(eng->ui.HitTest(*eng, 550, 550).node, &NodeAt("Offer")) << "other canvases go on";
    // The canvas has to be back on before the next check, since Faded lies inside it.
    NodeAt("Canvas").GetComponent<engine::Canvas>()->SetEnabled(true);
    // Without the outer group's 0 only the inner group's alpha of 1 applies, so FadedDeep appears
    // and takes the tap from BehindFaded, which it covers.
    NodeAt("Faded").GetComponent<engine::CanvasGroup>()->SetEnabled(false);
    EXPECT_EQ(eng->ui.HitTest(*eng, 950, 50).node, &NodeAt("FadedDeep"));
}

// The ad views: over everything, a banner strip with no button and a close button in a corner.
class FakeAdViews : public engine::ScreenOverlay {
   public:
    std::string NameAt(float, float) const override { return "Test ad: banner"; }
    bool Covers(float, float y) const override { return y < 90; }
    // Counts every tap handed to the overlay, and answers true from x = 1200 on, the close
    // button's end of the strip.
    bool Tap(float x, float) override {
        taps++;
        return x >= 1200;
    }
    int taps = 0;
};

TEST_F(UiTest, ScreenOverlaysTakeTapsBeforeEveryCanvas) {
    BootScreens();
    FakeAdViews ads;
    eng->ui.AddOverlay(ads);
    // Left lies under this point, but the overlay covers it and does not press anything, so the
    // tap ends there.
    EXPECT_EQ(eng->ui.Click(*eng, 50, 50), engine::ClickOutcome::NotInteractable);
    EXPECT_EQ(eng->ui.Click(*eng, 1250, 50), engine::ClickOutcome::Pressed);
    EXPECT_EQ(eng->ui.Click(*eng, 640, 700), engine::ClickOutcome::Pressed) << "below the overlay the canvas takes it";
    // The tap at y = 700 was outside the strip, so the overlay was asked to handle two of the
    // three.
    EXPECT_EQ(ads.taps, 2);
    // The close button's press belongs to the overlay and reaches no probe, so the strip at the
    // bottom is the single line logged.
    EXPECT_EQ(TakeLogs(), (Lines{"pressed BottomStrip"}));
    // The UI calls this very object, as its tap count shows, and it is local to the test, so it
    // has to be taken out before it goes away.
    eng->ui.RemoveOverlay(ads);
    EXPECT_EQ(eng->ui.Click(*eng, 50, 50), engine::ClickOutcome::Pressed);
    EXPECT_EQ(TakeLogs(), (Lines{"pressed Left"}));
}

TEST_F(UiTest, QueuedClicksPressInTheNextFramesInputStep) {
    BootScreens();
    // The trace probe logs its Update, which gives the clicks something to be ordered against. One
    // frame is run and its log dropped, so start-up lines do not mix with the results.
    NodeAt("Probe").AddComponent<enginetest::TraceProbe>().logUpdates = true;
    eng->Frame();
    TakeLogs();
    // The three clicks fall on Left, on an empty spot and on Stuck, which is not interactable. The
    // first reaches the probe's log; the other two show up as printed lines that give the reason.
    eng->input.QueueClick(50, 50);
    eng->input.QueueClick(1200, 400);
    eng->input.QueueClick(250, 250);
    EXPECT_TRUE(TakeLogs().empty()) << "a queued click waits for the frame";
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Lines{"pressed Left", "Probe.Update"})) << "pressed before the frame's Update";
    EXPECT_NE(std::find(printed.begin(), printed.end(), "[click] 1200 400 ignored: nothing there"), printed.end());
    EXPECT_NE(std::find(printed.begin(), printed.end(), "[click] 250 250 ignored: not interactable"), printed.end());
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Lines{"Probe.Update"})) << "each click is pressed once";

    // Even at time scale 0 the frame handles input and runs Update.
    eng->clock.SetTimeScale(0);
    eng->input.QueueClick(150.5f, 50);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Lines{"pressed Over", "Probe.Update"})) << "a paused game still takes clicks";
}

// Clicks queued together are resolved one after the other, each against the UI as the previous one
// left it. If the targets were all looked up first, the second click would end at the panel.
TEST_F(UiTest, AClickSeesWhatTheClickBeforeItChanged) {
    BootScreens();
    // The first click hides the panel; the second, in the same frame, reaches the button under it.
    auto& inPanel = *NodeAt("InPanel").GetComponent<engine::Button>();
    // This listener joins the one from the scene, so the press still logs its name as well as
    // hiding the panel.
    inPanel.onClick.AddListener(inPanel.GetNode().Parent()->GetComponent<engine::Image>(), "Hide",
                                [&] { NodeAt("Panel").SetActive(false); });
    eng->input.QueueClick(450, 50);
    // The point lies in both Panel and Hidden. Hidden can be reached only once Panel is inactive.
    eng->input.QueueClick(650, 350);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Lines{"pressed InPanel", "pressed Hidden"}));
}

}  // namespace
