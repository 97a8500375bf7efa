/*
 * Checks how nested nodes become rectangles, how a canvas is fitted to a screen of another shape,
 * and which layout values the scene check refuses. A rectangle depends on the one above it: each
 * edge is an anchor's share of the parent's rectangle plus an offset. The placement test boots a
 * scene and asks RectOf and CanvasOf; the fit test works on numbers alone; the check test builds
 * an engine for each bad component without booting it.
 */
#include <gtest/gtest.h>

#include "platform/engine/Layout.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

class RectLayoutTest : public enginetest::EngineFixture {
   protected:
    // Returns the errors CheckScenes reports for the text, without booting. The engine holds a
    // pointer to library, so the loop that calls this resets eng before replacing the library.
    Lines CheckErrors(const std::string& text) {
        AddScene("Main", text);
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [](const std::string&) {}});
        std::vector<engine::LoadError> errors;
        eng->CheckScenes(errors);
        Lines out;
        for (const auto& e : errors) out.push_back(e.ToString());
        return out;
    }
};

// Both lists are JSON text in the order left, top, right, bottom. Anchors are shares of the
// parent, offsets are canvas units.
std::string Layout(const std::string& anchors, const std::string& offsets) {
    return R"({"type": "RectLayout", "anchors": )" + anchors + R"(, "offsets": )" + offsets + "}";
}

TEST_F(RectLayoutTest, AnchorsAndOffsetsPlaceEachNodeInItsParentsRect) {
    // Fill sets neither list and still covers the canvas, so the defaults stretch a node over its
    // parent.
    AddScene("Main", R"({"nodes": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Fill", "components": [{"type": "RectLayout"}]},
            {"name": "Inset", "components": [)" +
                         Layout("[0, 0, 1, 1]", "[10, 20, -10, -20]") + R"(]},
            {"name": "TopLeft", "components": [)" +
                         Layout("[0, 0, 0, 0]", "[10, 10, 110, 60]") + R"(]},
            {"name": "BottomRight", "components": [)" +
                         Layout("[1, 1, 1, 1]", "[-110, -60, -10, -10]") + R"(]},
            {"name": "Centre", "components": [)" +
                         Layout("[0.5, 0.5, 0.5, 0.5]", "[-50, -25, 50, 25]") + R"(]},
            {"name": "Banner", "components": [)" +
                         Layout("[0, 0, 1, 0]", "[0, 0, 0, 90]") + R"(]},
            {"name": "Panel", "components": [)" +
                         Layout("[0, 0, 0, 0]", "[100, 100, 300, 200]") + R"(], "children": [
                {"name": "RightHalf", "components": [)" +
                         Layout("[0.5, 0, 1, 1]", "[0, 0, 0, 0]") + R"(]},
                {"name": "Plain", "children": [
                    {"name": "UnderPlain", "components": [)" +
                         Layout("[0, 0.5, 1, 1]", "[5, 0, -5, 0]") + R"(]}
                ]}
            ]}
        ]},
        {"name": "Small", "components": [{"type": "Canvas", "referenceSize": [800, 600]}], "children": [
            {"name": "SmallHalf", "components": [)" +
                         Layout("[0, 0, 0.5, 1]", "[0, 0, 0, 0]") + R"(]}
        ]},
        {"name": "World", "children": [{"name": "Loose", "components": [{"type": "RectLayout"}]}]}
    ]})");
    Boot();
    struct Case {
        const char* node;
        engine::UiRect rect;
    };
    // Centre: 0.5 of 1280 is 640, less 50 gives the left edge 590. RightHalf: the panel runs from
    // 100 to 300, so its left edge is 100 + 0.5 * 200 = 200. Plain has no layout and takes the
    // panel's rectangle, which puts UnderPlain's top at 100 + 0.5 * 100 = 150.
    const Case cases[] = {
        {"Canvas", {0, 0, 1280, 720}},
        {"Fill", {0, 0, 1280, 720}},
        {"Inset", {10, 20, 1270, 700}},
        {"TopLeft", {10, 10, 110, 60}},
        {"BottomRight", {1170, 660, 1270, 710}},
        {"Centre", {590, 335, 690, 385}},
        {"Banner", {0, 0, 1280, 90}},
        {"RightHalf", {200, 100, 300, 200}},
        {"Plain", {100, 100, 300, 200}},
        {"UnderPlain", {105, 150, 295, 200}},
        {"Small", {0, 0, 800, 600}},
        {"SmallHalf", {0, 0, 400, 600}},
    };
    for (const Case& c : cases) {
        std::optional<engine::UiRect> rect = engine::RectOf(NodeAt(c.node));
        // Ends the test on an empty result, because the next check reads through the optional.
        ASSERT_TRUE(rect.has_value()) << c.node;
        EXPECT_EQ(*rect, c.rect) << c.node << ": " << rect->left << " " << rect->top << " " << rect->right << " "
                                 << rect->bottom;
    }
    EXPECT_FALSE(engine::RectOf(NodeAt("Loose")).has_value()) << "a RectLayout outside every canvas has no rect";
    // The canvas is found above Plain and Panel, not just on the direct parent; Loose has none
    // above it.
    EXPECT_EQ(engine::CanvasOf(NodeAt("UnderPlain")), NodeAt("Canvas").GetComponent<engine::Canvas>());
    EXPECT_EQ(engine::CanvasOf(NodeAt("Loose")), nullptr);
}

TEST_F(RectLayoutTest, FitScalesUniformlyAndLetterboxes) {
    struct Case {
        engine::UiSize canvas, screen;
        engine::CanvasFit fit;
    };
    // The scale is the smaller of the two ratios, so the whole canvas fits, and the offsets halve
    // what is left. For 800 by 600 on 1280 by 720 the ratios are 1.6 and 1.2; at 1.2 the canvas is
    // 960 wide, leaving 160 on each side.
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, {1, 0, 0}},     {{1280, 720}, {640, 360}, {0.5f, 0, 0}},
        {{1280, 720}, {1280, 1024}, {1, 0, 152}},  // taller screen: bars above and below
        {{1280, 720}, {1920, 720}, {1, 320, 0}},   // wider screen: bars left and right
        {{800, 600}, {1280, 720}, {1.2f, 160, 0}},
    };
    for (const Case& c : cases) {
        engine::CanvasFit f = engine::CanvasFit::Of(c.canvas, c.screen);
        EXPECT_FLOAT_EQ(f.scale, c.fit.scale);
        EXPECT_FLOAT_EQ(f.offsetX, c.fit.offsetX);
        EXPECT_FLOAT_EQ(f.offsetY, c.fit.offsetY);
        // ToScreen and ToCanvas change x and y in place and must undo each other.
        float x = 100, y = 50;
        f.ToScreen(x, y);
        f.ToCanvas(x, y);
        EXPECT_FLOAT_EQ(x, 100);
        EXPECT_FLOAT_EQ(y, 50);
    }
}

TEST_F(RectLayoutTest, CheckRejectsBadAnchorsOffsetsAndSizes) {
    struct Case {
        const char* what;
        std::string component;
        Lines errors;
    };
    // Each case becomes the one component of node 0, hence the shared start of the paths. The
    // error quotes the refused value in compact JSON.
    const Case cases[] = {
        {"anchor above 1",
         R"({"type": "RectLayout", "anchors": [0, 0, 1.5, 1]})",
         {"Main.json: /nodes/0/components/0/anchors: expected a list [left, top, right, bottom] of numbers from 0 to "
          "1, "
          "found [0,0,1.5,1]"}},
        {"three offsets",
         R"({"type": "RectLayout", "offsets": [0, 0, 10]})",
         {"Main.json: /nodes/0/components/0/offsets: expected a list [left, top, right, bottom] of numbers, found "
          "[0,0,10]"}},
        {"offset not a number",
         R"({"type": "RectLayout", "offsets": [0, 0, "10", 0]})",
         {"Main.json: /nodes/0/components/0/offsets: expected a list [left, top, right, bottom] of numbers, found "
          "[0,0,\"10\",0]"}},
        {"empty reference size",
         R"({"type": "Canvas", "referenceSize": [1280, 0]})",
         {"Main.json: /nodes/0/components/0/referenceSize: expected a list [width, height] of numbers above 0, found "
          "[1280,0]"}},
        {"world space not a flag",
         R"({"type": "Canvas", "worldSpace": "yes"})",
         {"Main.json: /nodes/0/components/0/worldSpace: expected true or false, found \"yes\""}},
    };
    for (const Case& c : cases) {
        library = engine::SceneLibrary();
        EXPECT_EQ(CheckErrors(R"({"nodes": [{"name": "N", "components": [)" + c.component + "]}]}"), c.errors)
            << c.what;
        eng.reset();
    }
}

}  // namespace
