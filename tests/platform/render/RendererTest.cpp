/*
 * Boots small scenes written as JSON, draws them through a real window renderer and checks the
 * colours of chosen pixels. The fixture holds the engine, the renderer and the scene library; a
 * test calls BootScene, may change components through eng, then calls Draw for a copy of the
 * picture and reads it with At. Other tests look at the renderer's counts, its error text, the
 * link rectangles it reports, or the log that clicks leave on a probe node. A test that boots
 * twice has to run TearDown and replace the library in between. Expected positions are worked out
 * by hand from the layout, so a changed rect means new sample points.
 */
#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "platform/kits/MiniMapKit.h"
#include "tests/app/window/WindowFixture.h"

namespace {

using windowtest::Canvas;
using windowtest::ImageOf;
using windowtest::kGround;
using windowtest::Near;
using windowtest::Pinned;
using windowtest::Rgb;

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0};

// Lit and fogged, a world colour keeps its hue: these tell them apart.
bool Reddish(Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; }
// Only red is compared with a margin. The checker's blue (32, 64, 192) passes, since 192 is more
// than 32 + 50, while white fails because its red and blue are equal.
bool Bluish(Rgb c) { return c.b > 90 && c.b > c.r + 50; }
// Red and blue must lie close together and be fairly bright. Green is not looked at, so this tells
// white from the checker's blue but not from green-tinted greys.
bool Whitish(Rgb c) { return c.r > 120 && std::abs(c.r - c.b) < 30; }

// A window pixel, counted from the top-left, with the colour it should have and the words that
// name it in a failure.
struct PixelCase {
    int x, y;
    Rgb expected;
    const char* what;
};

class RendererTest : public windowtest::WindowFixture {
   protected:
    // Uses EXPECT rather than ASSERT, so one wrong pixel does not hide the others. The where
    // prefix tells apart the boots of a test that draws the same scene more than once.
    void ExpectPixels(const window::Pixels& p, std::initializer_list<PixelCase> cases, const char* where = "") {
        for (const PixelCase& c : cases)
            EXPECT_TRUE(Near(At(p, c.x, c.y), c.expected)) << where << c.what << " at (" << c.x << ", " << c.y
                                                           << "): " << At(p, c.x, c.y) << ", expected " << c.expected;
    }
};

// Anchors and offsets become the same canvas rect at every window size; the canvas is scaled to fit
// and letterboxed, so at 640×480 it is half size, 60 pixels down.
TEST_F(RendererTest, CanvasRectsFollowAnchorsAndOffsetsAtTwoWindowSizes) {
    // Offsets are added to the anchored edges. On the 1280×720 canvas the corner spans x 1280 -
    // 200 = 1080 to 1280 - 100 = 1180 and y 20 to 70; the band spans the full width from y 720 -
    // 50 = 670 down to 720.
    const std::string scene = Canvas(
        R"({"name": "Corner", "components": [{"type": "RectLayout", "anchors": [1, 0, 1, 0], "offsets": [-200, 20, -100, 70]},
             {"type": "Image", "color": [1, 0, 0]}]},
           {"name": "Band", "components": [{"type": "RectLayout", "anchors": [0, 1, 1, 1], "offsets": [0, -50, 0, 0]},
             {"type": "Image", "color": [0, 0, 1]}]})");

    BootScene(scene, 1280, 720);
    // The samples sit one to three pixels either side of each edge, so a rect that is off by a few
    // pixels fails.
    ExpectPixels(Draw(),
                 {
                     {1081, 21, kRed, "the corner's top-left"},
                     {1178, 68, kRed, "the corner's bottom-right"},
                     {1078, 45, kGround, "left of the corner"},
                     {1182, 45, kGround, "right of the corner"},
                     {1130, 18, kGround, "above the corner"},
                     {1130, 72, kGround, "below the corner"},
                     {1, 718, kBlue, "the band's bottom-left"},
                     {640, 671, kBlue, "the band's top"},
                     {640, 668, kGround, "above the band"},
                 },
                 "1280x720: ");
    // Ends the first boot by hand. Google Test calls TearDown once more after the body, and that
    // call ends the second boot.
    TearDown();

    library = engine::SceneLibrary();
    BootScene(scene, 640, 480);
    // A canvas point (x, y) lands at (x / 2, y / 2 + 60). The corner's top-left (1080, 20) becomes
    // (540, 70), the band's top 670 becomes 395, and the canvas ends at 720 / 2 + 60 = 420, which
    // puts y 425 in the letterbox.
    ExpectPixels(Draw(),
                 {
                     {541, 71, kRed, "the corner's top-left"},
                     {588, 93, kRed, "the corner's bottom-right"},
                     {538, 80, kGround, "left of the corner"},
                     {565, 68, kGround, "above the corner"},
                     {1, 418, kBlue, "the band's bottom-left"},
                     {320, 396, kBlue, "the band's top"},
                     {320, 393, kGround, "above the band"},
                     {320, 425, kGround, "the letterbox under the canvas"},
                 },
                 "640x480: ");
}

// Tree order is drawing order: a later sibling covers an earlier one, and a child its parent.
TEST_F(RendererTest, LaterSiblingsAndChildrenDrawOnTop) {
    // The child gives offsets but no anchors and is inset by 50 on each side of its parent, so it
    // covers 550 to 650 by 150 to 250 and leaves a green border to sample.
    BootScene(Canvas(Pinned("Under", "[100, 100, 300, 300]", ImageOf("[1, 0, 0]")) + "," +
                     Pinned("Over", "[200, 200, 400, 400]", ImageOf("[0, 0, 1]")) + "," +
                     Pinned("Parent", "[500, 100, 700, 300]", ImageOf("[0, 1, 0]"),
                            R"({"name": "Child", "components": [{"type": "RectLayout", "offsets": [50, 50, -50, -50]},
                                 {"type": "Image", "color": [1, 1, 0]}]})")));
    ExpectPixels(Draw(), {
                             {150, 150, kRed, "the earlier sibling alone"},
                             {250, 250, kBlue, "where the later sibling covers it"},
                             {350, 350, kBlue, "the later sibling alone"},
                             {520, 120, kGreen, "the parent around its child"},
                             {600, 200, kYellow, "the child over its parent"},
                         });
}

// Horizontal fill grows from the left, vertical from the bottom, radial clockwise from the top.
TEST_F(RendererTest, FillAmountsCutImagesByTheirFillMethod) {
    // The amount goes through std::to_string, which writes six decimals (0.25 becomes 0.250000), a
    // valid JSON number.
    auto filled = [](const char* name, const char* rect, const char* method, float amount) {
        return Pinned(name, rect,
                      ImageOf("[1, 0, 0]", std::string(R"(, "fillMethod": ")") + method + R"(", "fillAmount": )" +
                                               std::to_string(amount)));
    };
    BootScene(Canvas(filled("Half", "[0, 0, 200, 100]", "Horizontal", 0.5f) + "," +
                     filled("Quarter", "[300, 0, 500, 200]", "Vertical", 0.25f) + "," +
                     filled("Clock", "[600, 0, 800, 200]", "Radial", 0.25f) + "," +
                     filled("MostClock", "[900, 0, 1100, 200]", "Radial", 0.7f) + "," +
                     filled("Empty", "[0, 300, 200, 400]", "Horizontal", 0) + "," +
                     filled("Over", "[300, 300, 500, 400]", "Horizontal", 2)));
    // Vertical 0.25 of a 200 pixel image fills y 150 to 200. Radial images are sampled in the
    // middle of each quarter: clockwise from the top these lie at 45, 135, 225 and 315 degrees. A
    // fill of 0.25 ends at 90 degrees and so reaches only the first; 0.7 ends at 252 degrees and
    // reaches the first three. For the fill of 2 the sample is 5 pixels from the right edge, where
    // a fill cut short would show the ground.
    ExpectPixels(Draw(), {
                             {50, 50, kRed, "horizontal 0.5, left half"},
                             {150, 50, kGround, "horizontal 0.5, right half"},
                             {400, 190, kRed, "vertical 0.25, bottom quarter"},
                             {400, 140, kGround, "vertical 0.25, above it"},
                             {750, 50, kRed, "radial 0.25, top-right quarter"},
                             {650, 50, kGround, "radial 0.25, top-left"},
                             {750, 150, kGround, "radial 0.25, bottom-right"},
                             {950, 150, kRed, "radial 0.7, bottom-left (5/8 of a turn)"},
                             {1050, 150, kRed, "radial 0.7, bottom-right"},
                             {950, 50, kGround, "radial 0.7, top-left (7/8 of a turn)"},
                             {100, 350, kGround, "fill 0 draws nothing"},
                             {495, 350, kRed, "a fill above 1 is a whole image"},
                         });
}

// A group's alpha blends its subtree over what lies under it, multiplied down the tree.
TEST_F(RendererTest, CanvasGroupAlphaMultipliesDownTheTree) {
    // The colour of a white image at this alpha over the ground, worked out channel by channel and
    // rounded to the nearest integer.
    auto blend = [](float alpha) {
        auto mix = [&](int over, int under) { return int(std::lround(over * alpha + under * (1 - alpha))); };
        return Rgb{mix(255, kGround.r), mix(255, kGround.g), mix(255, kGround.b)};
    };
    // The disabled group has alpha 0 and its image alpha 0.5. If the group still counted, the
    // pixel would be plain ground, and if the image's own alpha were lost it would be white; only
    // the right result gives the half blend.
    BootScene(Canvas(
        R"({"name": "Half", "components": [{"type": "CanvasGroup", "alpha": 0.5}], "children": [
              )" +
        Pinned("HalfImage", "[0, 0, 100, 100]", ImageOf("[1, 1, 1]")) + R"(,
              {"name": "Quarter", "components": [{"type": "CanvasGroup", "alpha": 0.5}], "children": [
                )" +
        Pinned("QuarterImage", "[200, 0, 300, 100]", ImageOf("[1, 1, 1]")) + R"(]}]},
           {"name": "Gone", "components": [{"type": "CanvasGroup", "alpha": 0}], "children": [
              )" +
        Pinned("GoneImage", "[400, 0, 500, 100]", ImageOf("[1, 1, 1]")) + R"(]},
           {"name": "Off", "components": [{"type": "CanvasGroup", "alpha": 0, "enabled": false}], "children": [
              )" +
        Pinned("OffImage", "[600, 0, 700, 100]", ImageOf("[1, 1, 1, 0.5]")) + "]}"));
    ExpectPixels(Draw(), {
                             {50, 50, blend(0.5f), "alpha 0.5"},
                             {250, 50, blend(0.25f), "0.5 under 0.5"},
                             {450, 50, kGround, "alpha 0"},
                             {650, 50, blend(0.5f), "a disabled group leaves the image's own alpha"},
                         });
}

// A button's image wears the tint of its state: disabled when it or its component cannot be
// pressed, pressed while held; the tint multiplies the image's own colour.
TEST_F(RendererTest, AButtonsImageWearsTheTintOfItsState) {
    // The extra fields are pasted in right after the type, so a non-empty string has to begin with
    // a comma. The image's green is 0.5 so that a tint which replaces the colour instead of
    // multiplying it gives a different pixel.
    auto button = [](const char* name, int left, const std::string& fields) {
        return Pinned(name, "[" + std::to_string(left) + ", 0, " + std::to_string(left + 100) + ", 100]",
                      ImageOf("[1, 0.5, 1]") + R"(, {"type": "Button")" + fields + "}");
    };
    BootScene(Canvas(button("Enabled", 0, "") + "," + button("NotInteractable", 200, R"(, "interactable": false)") +
                     "," + button("Off", 400, R"(, "enabled": false)") + "," + button("Held", 600, "") + "," +
                     button("Tinted", 800, R"(, "normalColor": [0, 1, 0.5])")));
    // Puts the component in its held state directly, without a pointer press, so the picture does
    // not depend on input handling.
    eng->Find("Held")->GetComponent<engine::Button>()->Hold();
    // The expected tints are read from a button that sets none, so the test follows the engine's
    // default colours when they change.
    const engine::Button& defaults = *eng->Find("Enabled")->GetComponent<engine::Button>();
    // The tint's colour multiplies the image's (1, 0.5, 1), which is why only green is halved, and
    // the tint's alpha then blends the result over the ground.
    auto tinted = [](const engine::Color& t) {
        auto mix = [&](float over, int under) { return int(std::lround(over * 255 * t.a + under * (1 - t.a))); };
        return Rgb{mix(t.r, kGround.r), mix(t.g * 0.5f, kGround.g), mix(t.b, kGround.b)};
    };
    window::Pixels p = Draw();
    // The last button multiplies (1, 0.5, 1) by (0, 1, 0.5), giving (0, 0.5, 0.5), or about (0,
    // 128, 128).
    ExpectPixels(p, {
                        {50, 50, {255, 128, 255}, "enabled: the image's own colour"},
                        {250, 50, tinted(defaults.disabledColor), "not interactable"},
                        {450, 50, tinted(defaults.disabledColor), "its component disabled"},
                        {650, 50, tinted(defaults.pressedColor), "held"},
                        {850, 50, {0, 128, 128}, "a tint of its own"},
                    });
    // The checks above take their colours from the defaults and would also pass if those defaults
    // were all alike. These two demand a visible difference, using a tolerance of 20.
    EXPECT_FALSE(Near(At(p, 250, 50), At(p, 50, 50), 20)) << "disabled looks unlike enabled";
    EXPECT_FALSE(Near(At(p, 650, 50), At(p, 50, 50), 20)) << "pressed looks unlike enabled";
}

// A click at a window pixel presses what the engine's hit test finds at that point of the canvas:
// the topmost node taking taps, even on a letterboxed window.
TEST_F(RendererTest, ClicksAtWindowPixelsPressTheTopmostButtonThere) {
    // Each button reports its own name to the probe when clicked, so the log tells which one was
    // pressed.
    auto button = [](const char* name, const char* rect) {
        return Pinned(
            name, rect,
            ImageOf("[1, 1, 1]") +
                R"(, {"type": "Button", "onClick": [{"target": "Probe", "component": "WindowProbe", "op": "Pressed", "args": [")" +
                name + R"("]}]})");
    };
    // The two dark panels share one rect and the covered button sits between them in tree order.
    // The earlier panel lies beneath the button; the later one lies on top and takes the click.
    // Being nearly transparent does not let the click through.
    BootScene(Canvas(button("Under", "[100, 100, 300, 300]") + "," + button("Over", "[200, 200, 400, 400]") + "," +
                     Pinned("Blocker", "[800, 100, 1000, 300]", ImageOf("[0, 0, 0, 0.2]")) + "," +
                     button("Covered", "[850, 150, 950, 250]") + "," +
                     Pinned("Blocks", "[800, 100, 1000, 300]", ImageOf("[0, 0, 0, 0.2]"))),
              640, 480);
    struct Case {
        int x, y;
        std::vector<std::string> logs;
        const char* what;
    };
    // The canvas is at half size, 60 pixels down.
    const Case cases[] = {
        {75, 115, {"pressed Under"}, "the lower button alone"},
        {125, 165, {"pressed Over"}, "where the buttons overlap"},
        {190, 250, {"pressed Over"}, "the upper button alone"},
        {450, 160, {}, "a panel above a button blocks it"},
        {320, 30, {}, "the letterbox"},
    };
    // Empties the log, so that the first case sees only what its own click causes.
    TakeLogs();
    for (const Case& c : cases) {
        // The click is queued as window input and the next frame handles it, so each case needs
        // one Frame before its log is read.
        PushClick(c.x, c.y);
        eng->Frame();
        EXPECT_EQ(TakeLogs(), c.logs) << c.what;
    }
}

// The world is seen in perspective from the main camera's node along its forward axis: what lies
// ahead and to the right lands right of the centre, ahead and to the left left of it; what is
// behind the camera, switched off or inactive draws nothing.
TEST_F(RendererTest, MeshesDrawInPerspectiveFromTheMainCamera) {
    // The camera has no position or rotation and so looks from the origin along positive z. The
    // box behind is 50 metres wide, large enough to cover the centre of the picture if it were
    // wrongly projected to the front.
    BootScene(
        R"({"nodes": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Right", "position": [3, 0, 10], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "material": "Red"}]},
        {"name": "Left", "position": [-3, 0, 10], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "Blue"}]},
        {"name": "Behind", "position": [0, 0, -10], "scale": [50, 50, 1], "components": [{"type": "MeshRenderer", "material": "Red"}]},
        {"name": "Off", "position": [0, 3, 10], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "material": "Red", "enabled": false}]},
        {"name": "Hidden", "active": false, "position": [0, -3, 10], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "material": "Red"}]}
    ]})",
        1280, 720, R"({"materials": {"Red": {"color": [1, 0, 0]}, "Blue": {"color": [0, 0, 1]}}})");
    window::Pixels p = Draw();
    EXPECT_EQ(renderer->FrameErrors(), "");
    // tan 30° × 10 m is 5.77 m from the centre to the top: 62 pixels a metre at 10 m.
    EXPECT_TRUE(Reddish(At(p, 640 + 187, 360))) << "the box 3 m right: " << At(p, 640 + 187, 360);
    // The meshes are lit, so hue tests stand in for exact colours here.
    EXPECT_TRUE(Bluish(At(p, 640 - 187, 360))) << "the sphere 3 m left: " << At(p, 640 - 187, 360);
    EXPECT_FALSE(Reddish(At(p, 640, 360))) << "nothing straight ahead (the box behind is not seen)";
    // Three metres is 3 × 62, about 187 pixels. The disabled box would appear that far above the
    // centre and the inactive one that far below it.
    EXPECT_FALSE(Reddish(At(p, 640, 360 - 187))) << "a disabled renderer draws nothing";
    EXPECT_FALSE(Reddish(At(p, 640, 360 + 187))) << "an inactive node draws nothing";
    EXPECT_FALSE(Reddish(At(p, 640 + 187 + 90, 360))) << "right of the box";
    // Of the five mesh nodes the disabled and the inactive one are left out. The box behind the
    // camera is still counted, although no pixel shows it.
    EXPECT_EQ(renderer->LastCounts().meshes, 3u);
}

// A label is drawn from the glyph atlas in its colour times its alpha, with a dark rim, and its
// glyphs join the run of the images around them: labels add no draw call. Without text it is gone.
TEST_F(RendererTest, LabelsDrawFromTheAtlasInTheirColourWithoutADrawCallOfTheirOwn) {
    // Alpha is passed as text because it is pasted straight into the colour array.
    auto label = [](const std::string& name, const std::string& rect, const std::string& text,
                    const std::string& alpha) {
        return Pinned(
            name, rect,
            R"({"type": "Text", "text": ")" + text + R"(", "fontSize": 48, "color": [1, 1, 0, )" + alpha + "]}");
    };
    // The white band comes first and the blue square last, with the labels between them in tree
    // order. If labels needed a draw of their own, they would split the images into separate
    // batches and the batch count below would rise.
    BootScene(Canvas(Pinned("Back", "[0, 300, 1280, 400]", ImageOf("[1, 1, 1]")) + "," +
                     label("Label", "[100, 100, 500, 200]", "Steel Dune", "1") + "," +
                     label("Faint", "[600, 100, 1000, 200]", "Steel Dune", "0.5") + "," +
                     label("OnWhite", "[100, 300, 500, 400]", "Steel Dune", "1") + "," +
                     Pinned("Front", "[1100, 500, 1200, 600]", ImageOf("[0, 0, 1]"))));
    // Counts the pixels matching a predicate in a 400 by 100 area, the size of each label's rect.
    // Glyph shapes are not known exactly, so the test compares amounts of colour, not single
    // pixels.
    auto count = [](const window::Pixels& p, int left, int top, auto&& is) {
        int n = 0;
        for (int y = top; y < top + 100; ++y)
            for (int x = left; x < left + 400; ++x) n += is(At(p, x, y));
        return n;
    };
    // The wide tolerance of 40 lets in glyph edges that are slightly blended.
    auto yellow = [](Rgb c) { return Near(c, kYellow, 40); };
    window::Pixels p = Draw();
    int full = count(p, 100, 100, yellow);
    EXPECT_GT(full, 800) << "the label is drawn in its colour";
    EXPECT_EQ(count(p, 600, 100, yellow), 0) << "half alpha is not full yellow";
    // Red and green clearly above blue make the pixel yellowish, while red below 215 rules out
    // full yellow.
    EXPECT_GT(count(p, 600, 100, [](Rgb c) { return c.r > c.b + 40 && c.g > c.b + 40 && c.r < 215; }), 400)
        << "half alpha blends with the ground";
    EXPECT_GT(count(p, 100, 300, yellow), 800) << "on white too";
    // White adds up to 765 and pure yellow to 510, so a sum under 500 belongs to neither and must
    // come from the rim or from edges blended with it.
    EXPECT_GT(count(p, 100, 300, [](Rgb c) { return c.r + c.g + c.b < 500; }), 200)
        << "a dark rim lets yellow read on white";
    EXPECT_EQ(renderer->LastCounts().labels, 3u);
    EXPECT_EQ(renderer->LastCounts().batches, 1u) << "images and labels in one draw";
    // The text is changed on the component with no engine frame in between, so Draw has to notice
    // it by itself and not reuse the earlier layout.
    eng->Find("Label")->GetComponent<engine::Text>()->text = "Steel Dune Steel";
    EXPECT_GT(count(Draw(), 100, 100, yellow), full + 200) << "a changed text is drawn as it is now";
    // With text switched off the labels vanish, while the images still go out as one batch.
    renderer->drawText = false;
    EXPECT_EQ(count(Draw(), 100, 100, yellow), 0);
    EXPECT_EQ(renderer->LastCounts().batches, 1u);
}

// A sprite's texture file is drawn, times the image's colour; a texture file that cannot be read
// leaves the colour alone, said once.
TEST_F(RendererTest, ImagesDrawTheirSpritesTextureFile) {
    // One texture exists and one names a file that is not there. Both are reached through a
    // sprite, so the failure has to be handled at draw time without losing the image.
    BootScene(
        Canvas(Pinned("Flag", "[0, 0, 80, 80]", R"({"type": "Image", "sprite": "Flag"})") + "," +
               Pinned("Tinted", "[100, 0, 180, 80]", R"({"type": "Image", "sprite": "Flag", "color": [1, 0, 0]})") +
               "," +
               Pinned("Missing", "[200, 0, 280, 80]", R"({"type": "Image", "sprite": "Lost", "color": [0, 1, 0]})")),
        1280, 720,
        R"({"textures": {"Checker": {"file": "checker.png"}, "Gone": {"file": "no-such.png"}},
                  "sprites": {"Flag": {"texture": "Checker"}, "Lost": {"texture": "Gone"}}})");
    // An 80 pixel image shows 8 texels, 10 pixels each, so a square of two texels is 20 pixels
    // wide: x 5 falls in the first square and x 25 in the second. Tinting the blue one red keeps
    // only its red channel, (32, 0, 0).
    window::Pixels p = Draw();
    // The checker's 8×8 pixels in squares of two: white at its top-left, blue (32, 64, 192) beside.
    ExpectPixels(p, {
                        {5, 5, {255, 255, 255}, "the checker's white square"},
                        {25, 5, {32, 64, 192}, "the checker's blue square"},
                        {105, 5, kRed, "white times red"},
                        {125, 5, {32, 0, 0}, "blue times red"},
                        {240, 40, kGreen, "a texture that cannot be read: the colour"},
                    });
    // Draws again with the same unreadable texture, which would repeat the message if the failure
    // were not remembered.
    Draw();
    std::string said = rendererErrors.str();
    EXPECT_NE(said.find("texture Gone"), std::string::npos) << said;
    // The first and the last match are at the same place only if the message occurs once.
    EXPECT_EQ(said.find("texture Gone"), said.rfind("texture Gone")) << "said once: " << said;
}

// A material's texture offset scrolls its texture across the mesh and wraps: a quarter turn of the
// checker puts its blue column where the white one was, a turn and a quarter or three quarters back
// do the same, and a quarter down does it by rows.
TEST_F(RendererTest, TextureOffsetsScrollAndWrap) {
    // blueFirst says whether the top-left square shows blue at this offset; without an offset it
    // is white.
    struct Case {
        const char* offset;
        bool blueFirst;
    };
    // A square is 2 of 8 texels, or 0.25 of the texture. An offset of 0.25 moves by one square and
    // swaps the colours, 0.5 moves by two and restores them, and 1.25 and -0.75 both wrap to 0.25.
    for (const Case& c : {Case{"[0, 0]", false}, Case{"[0.25, 0]", true}, Case{"[1.25, 0]", true},
                          Case{"[-0.75, 0]", true}, Case{"[0.5, 0]", false}, Case{"[0, 0.25]", true}}) {
        // Straight down onto the quad: x to the right, z up the screen.
        BootScene(
            R"({"nodes": [
            {"name": "Eye", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
            {"name": "Track", "scale": [8, 1, 8], "components": [{"type": "MeshRenderer", "mesh": "quad", "material": "Track"}]}
        ]})",
            1280, 720,
            std::string(R"({"textures": {"Checker": {"file": "checker.png"}},
                      "materials": {"Track": {"texture": "Checker", "offset": )") +
                c.offset + "}}}");
        window::Pixels p = Draw();
        // Built from the same camera and the window's aspect ratio, so it projects points to where
        // the renderer drew them.
        render::CameraView view = render::CameraView::Of(*engine::Camera::Main(*eng), 1280.0f / 720);
        // The checker is 8 texels across in squares of 2; u runs along x and v down z.
        auto texel = [&](float u, float v) {
            float x = 0, y = 0;
            // The quad is 8 metres wide and centred on the origin, so u 0 is x -4 and v 0 is z 4.
            // The viewport result runs from 0 to 1 and is scaled to pixels in the next line.
            view.ToViewport({-4 + 8 * u, 0, 4 - 8 * v}, x, y);
            return At(p, int(x * 1280), int(y * 720));
        };
        // Squares are a quarter wide, so 1/8 and 3/8 are the middles of the first two, well away
        // from filtered edges.
        Rgb first = texel(1.0f / 8, 1.0f / 8), beside = texel(3.0f / 8, 1.0f / 8);
        EXPECT_EQ(Bluish(first), c.blueFirst) << c.offset << ": the top-left square " << first;
        EXPECT_EQ(Bluish(beside), !c.blueFirst) << c.offset << ": the one beside it " << beside;
        // Asks for white itself and not merely for the absence of blue, so a black or missing quad
        // fails.
        EXPECT_EQ(Whitish(first), !c.blueFirst) << c.offset << ": the top-left square " << first;
        // Each offset needs a fresh boot. After the last round the fixture's TearDown runs a
        // second time with no boot between, so it must tolerate that.
        TearDown();
        library = engine::SceneLibrary();
    }
}

// A sprite's own colour is drawn; one without a colour or a texture is drawn in a colour made from
// its name, so screens read before their art exists; two such names differ.
TEST_F(RendererTest, SpritesWithoutArtDrawAColourOfTheirOwn) {
    BootScene(
        Canvas(Pinned("Own", "[0, 0, 80, 80]", R"({"type": "Image", "sprite": "Painted"})") + "," +
               Pinned("Green", "[100, 0, 180, 80]", R"({"type": "Image", "sprite": "ButtonGreen"})") + "," +
               Pinned("One", "[200, 0, 280, 80]", R"({"type": "Image", "sprite": "PriceTag"})") + "," +
               Pinned("Other", "[300, 0, 380, 80]", R"({"type": "Image", "sprite": "ButtonVideo"})")),
        1280, 720,
        R"({"sprites": {"Painted": {"color": [1, 0, 1]}, "ButtonGreen": {}, "PriceTag": {}, "ButtonVideo": {}}})");
    window::Pixels p = Draw();
    EXPECT_TRUE(Near(At(p, 40, 40), {255, 0, 255})) << At(p, 40, 40);
    Rgb green = At(p, 140, 40);
    // The sprite gives no colour, yet the result must be clearly green, so the colour made from a
    // name has to respect the colour word in it.
    EXPECT_TRUE(green.g > green.r + 60 && green.g > green.b + 60) << "a green button: " << green;
    Rgb one = At(p, 240, 40), other = At(p, 340, 40);
    EXPECT_FALSE(Near(one, other, 10)) << one << " and " << other;
    for (Rgb c : {one, other}) EXPECT_FALSE(Near(c, {255, 255, 255}, 30)) << "never plain white: " << c;
}

// An overlay with a single opaque blue box and no text. It claims to cover every point but
// declines each tap.
class BoxOverlay : public engine::ScreenOverlay {
   public:
    std::string NameAt(float, float) const override { return "box"; }
    bool Covers(float, float) const override { return true; }
    bool Tap(float, float) override { return false; }
    void Parts(std::vector<engine::OverlayPart>& out) const override {
        // The caller's vector may still hold earlier parts, so it is emptied before the box is
        // added.
        out.clear();
        out.push_back({{100, 100, 300, 200}, {0, 0, 1, 1}, "", 24, {}});
    }
};

// Overlays (the ad views) draw over every canvas, in the reference screen.
TEST_F(RendererTest, ScreenOverlaysDrawOverEveryCanvas) {
    BootScene(Canvas(Pinned("Panel", "[0, 0, 1280, 720]", ImageOf("[1, 0, 0]"))), 640, 480);
    BoxOverlay overlay;
    // The overlay is a local and the engine outlives it, so it has to be removed before the body
    // ends.
    eng->ui.AddOverlay(overlay);
    // In this half-size window (100, 140) is reference point (200, 160), inside the box, and (40,
    // 140) is (80, 160), left of its edge at 100.
    ExpectPixels(Draw(), {
                             {100, 140, kBlue, "the overlay's box"},
                             {40, 140, kRed, "the canvas beside it"},
                         });
    eng->ui.RemoveOverlay(overlay);
    ExpectPixels(Draw(), {{100, 140, kRed, "the canvas once the overlay is gone"}});
}

// The map draws a dot for each shown marker around the player, in its own rect.
TEST_F(RendererTest, TheMiniMapDrawsItsMarkersInItsRect) {
    // The player stands away from the origin, so the dots come out right only if the map subtracts
    // the player's position. One marker is 200 metres off, beyond what the map shows.
    BootScene(R"({"nodes": [
        {"name": "Player", "position": [100, 0, 100], "components": [{"type": "MiniMapKit::MapMarker", "kind": "player"}]},
        {"name": "Enemy", "position": [130, 0, 100], "components": [{"type": "MiniMapKit::MapMarker", "kind": "enemy", "color": "#0000ff"}]},
        {"name": "Gone", "position": [100, 0, 130], "components": [{"type": "MiniMapKit::MapMarker", "color": "#0000ff"}]},
        {"name": "Far", "position": [100, 0, 300], "components": [{"type": "MiniMapKit::MapMarker", "color": "#0000ff"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Map", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [0, 0, 240, 240]},
                                           {"type": "MiniMapKit::MapController", "player": "Player"}]}]}
    ]})");
    // Takes the marker off the map while its node stays in the scene.
    eng->Find("Gone")->GetComponent<MiniMapKit::MapMarker>()->DestroyMarker();
    window::Pixels p = Draw();
    // 120 pixels from the centre to the edge stand for kMapRadius metres: 30 m is 60 pixels.
    ExpectPixels(p, {
                        {120, 120, {255, 255, 255}, "the player at the centre"},
                        {180, 120, kBlue, "the enemy 30 m east"},
                    });
    EXPECT_FALSE(Near(At(p, 120, 60), kBlue)) << "a destroyed marker is off the map";
    // Searches the whole map for stray blue, leaving out a 21 pixel square around the enemy's dot
    // at (180, 120). This also shows that the distant marker is not pinned to the map's edge.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            if (x >= 170 && x <= 190 && y >= 110 && y <= 130) continue;
            // ASSERT stops at the first stray pixel, where EXPECT could report thousands.
            ASSERT_FALSE(Near(At(p, x, y), kBlue)) << "only the enemy's dot is blue: " << x << ", " << y;
        }
}

// A world-space canvas is drawn centred on its node's point as the camera sees it.
TEST_F(RendererTest, WorldSpaceCanvasesDrawAtTheirNode) {
    // The bar's image is half filled, so the drawn part ends at the node's point. The canvas
    // behind the camera is 2000 by 2000, enough to cover the window if it were drawn by mistake.
    BootScene(R"({"nodes": [
        {"name": "Eye", "components": [{"type": "Camera"}]},
        {"name": "Bar", "position": [2, 1, 10], "components": [{"type": "Canvas", "worldSpace": true, "referenceSize": [100, 20]}],
         "children": [{"name": "Fill", "components": [{"type": "Image", "color": [0, 1, 0], "fillAmount": 0.5}]}]},
        {"name": "Behind", "position": [0, 0, -10], "components": [{"type": "Canvas", "worldSpace": true, "referenceSize": [2000, 2000]}],
         "children": [{"name": "Fill", "components": [{"type": "Image", "color": [1, 0, 0]}]}]}
    ]})");
    window::Pixels p = Draw();
    float vx = 0, vy = 0;
    // A failed projection leaves no usable point, so the test stops here.
    ASSERT_TRUE(render::CameraView::Of(*engine::Camera::Main(*eng), 1280.0f / 720).ToViewport({2, 1, 10}, vx, vy));
    int x = int(vx * 1280), y = int(vy * 720);
    EXPECT_NEAR(x, 640 + 125, 2) << "2 m right at 10 m is 125 pixels";
    // The bar is 100 by 20 pixels around the point. 25 pixels left or right is the middle of a
    // half, and 14 up is past its half height of 10.
    EXPECT_TRUE(Near(At(p, x - 25, y), kGreen)) << "the filled left half: " << At(p, x - 25, y);
    EXPECT_FALSE(Near(At(p, x + 25, y), kGreen)) << "the empty right half";
    EXPECT_FALSE(Near(At(p, x - 25, y - 14), kGreen)) << "above the bar";
    EXPECT_FALSE(Reddish(At(p, 100, 100))) << "a canvas behind the camera is not drawn";
}

// Spans are half-open ranges in the stripped text, not in the marked-up input: here 9 to 14 for
// the first link and 18 to 29 for the second. A link name may be written with or without quotes.
TEST(StripLinksTest, LinkMarksGoAndTheirSpansStay) {
    std::vector<render::LinkSpan> spans;
    EXPECT_EQ(render::StripLinks("Read the <link=rules>rules</link> or <link=\"credits\">the credits</link>.", &spans),
              "Read the rules or the credits.");
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].name, "rules");
    EXPECT_EQ(std::string("Read the rules or the credits.").substr(spans[0].begin, spans[0].end - spans[0].begin),
              "rules");
    EXPECT_EQ(spans[1].name, "credits");
    EXPECT_EQ(spans[1].end - spans[1].begin, std::string("the credits").size());
    // Emptied so that the count below covers only the next call.
    spans.clear();
    // A link that is not closed runs to the end of the text, here 0 to 15. A tag without its
    // closing bracket, tested last, is left as plain text, and that call shows the span list is
    // optional.
    EXPECT_EQ(render::StripLinks("<link=a>open to the end", &spans), "open to the end");
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].end, std::string("open to the end").size());
    EXPECT_EQ(render::StripLinks("a <link= not closed"), "a <link= not closed");
}

// A click on a link of a rich-text label taps that link (between frames, as the runner's link does).
TEST_F(RendererTest, AClickOnALinkTapsIt) {
    BootScene(Canvas(Pinned(
        "Help", "[0, 0, 1280, 60]",
        R"({"type": "LinkText", "text": "Read the <link=rules>rules</link> or the <link=credits>credits</link>"})")));
    auto* label = eng->Find("Help")->GetComponent<engine::LinkText>();
    auto* probe = eng->Find("Probe")->GetComponent<windowtest::WindowProbe>();
    // Sends the link's name to the probe, whose log then shows which link was tapped.
    label->onLinkClicked.AddListener(probe, "onLinkClicked",
                                     [probe](const std::string& name) { probe->Pressed(name); });
    std::vector<render::LinkArea> areas;
    // The renderer reports where it lays out each link, so the clicks can aim without knowing
    // glyph widths.
    renderer->Links(*eng, areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].name, "rules");
    EXPECT_EQ(areas[1].name, "credits");
    EXPECT_LT(areas[0].rect.right, areas[1].rect.left);
    TakeLogs();
    PushClick(int((areas[1].rect.left + areas[1].rect.right) / 2), 30);
    // The frame takes in the click but only notes the tap; BetweenFrames delivers it. The log is
    // therefore checked once before and once after that call.
    eng->Frame();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{}) << "the tap waits for the frame to end";
    backendOwned->BetweenFrames();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"pressed credits"});
    // Lies left of the first link and so outside both. BetweenFrames runs here too, because a
    // wrongly noted tap would show only after it.
    PushClick(int(areas[0].rect.left) - 20, 30);
    eng->Frame();
    backendOwned->BetweenFrames();
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{}) << "between the links";
}

}  // namespace
