/*
 * Boots a small scene with one button on a canvas and checks the state it reports, the tint it
 * wears and the presses it passes on. BootButton is the common start: it writes the scene, boots
 * it and runs a frame, and the tests then call the button directly or queue input and run another
 * frame. The engine and the scene library are shared with the fixture, so a second boot within one
 * test has to replace both first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::ButtonState;
using engine::Color;

const char* Name(ButtonState s) {
    switch (s) {
        case ButtonState::Normal: return "Normal";
        case ButtonState::Pressed: return "Pressed";
        case ButtonState::Disabled: return "Disabled";
    }
    return "?";
}

class WidgetsTest : public enginetest::EngineFixture {
   protected:
    // The fields are spliced in right after the button's type, so a non-empty string must begin
    // with a comma. The reference points into the running engine's scene and must not be used
    // after eng is reset.
    engine::Button& BootButton(const std::string& fields = "") {
        AddScene("Main", R"({"nodes": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Btn", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [0, 0, 100, 100]},
                {"type": "Image"}, {"type": "Button")" +
                             fields + "}]}]}]}");
        Boot();
        eng->Frame();
        return *NodeAt("Btn").GetComponent<engine::Button>();
    }
};

// Disabled wins over pressed; pressed lasts while any hold lasts; a let-go without a hold is no
// hold owed.
TEST_F(WidgetsTest, AButtonsStateFollowsItsHoldsAndWhetherItCanBePressed) {
    engine::Button& b = BootButton();
    struct Step {
        const char* what;
        std::function<void()> act;
        ButtonState expected;
    };
    // The steps build on one another, so their order matters. Two holds and one let-go leave one
    // hold, which outlasts both ways of disabling and shows as Pressed again. The surplus let-go
    // must leave the count at 0: at -1 the next hold would only bring it back to 0 and read
    // Normal.
    const Step steps[] = {
        {"as loaded", [] {}, ButtonState::Normal},
        {"held", [&] { b.Hold(); }, ButtonState::Pressed},
        {"held by a second pointer", [&] { b.Hold(); }, ButtonState::Pressed},
        {"one of two let go", [&] { b.LetGo(); }, ButtonState::Pressed},
        {"held and not interactable", [&] { b.interactable = false; }, ButtonState::Disabled},
        {"held and interactable again", [&] { b.interactable = true; }, ButtonState::Pressed},
        {"held and its component disabled", [&] { b.SetEnabled(false); }, ButtonState::Disabled},
        {"enabled again", [&] { b.SetEnabled(true); }, ButtonState::Pressed},
        {"the last let go", [&] { b.LetGo(); }, ButtonState::Normal},
        {"let go once too often", [&] { b.LetGo(); }, ButtonState::Normal},
        {"held after that", [&] { b.Hold(); }, ButtonState::Pressed},
        {"and let go", [&] { b.LetGo(); }, ButtonState::Normal},
    };
    for (const Step& s : steps) {
        s.act();
        // Comparing names makes a failure print words, and the std::string on one side compares
        // the text rather than two pointers.
        EXPECT_EQ(Name(b.State()), std::string(Name(s.expected))) << s.what;
    }
}

// Each state wears its own tint, configured or by default: pressed a little darker than normal,
// disabled grey and see-through.
TEST_F(WidgetsTest, EachStateWearsItsTint) {
    engine::Button& b = BootButton();
    EXPECT_EQ(b.Tint(), (Color{1, 1, 1, 1}));
    // The member pointer picks red, green and blue in turn, so the same bounds hold for the three
    // channels; alpha is checked apart.
    for (float Color::*channel : {&Color::r, &Color::g, &Color::b}) {
        EXPECT_LT(b.pressedColor.*channel, b.normalColor.*channel);
        EXPECT_GT(b.pressedColor.*channel, 0.5f) << "pressed is darker, not dark";
    }
    EXPECT_EQ(b.pressedColor.a, 1);
    EXPECT_LT(b.disabledColor.a, 0.75f);
    EXPECT_NEAR(b.disabledColor.r, b.disabledColor.b, 0.05f) << "grey";
    b.Hold();
    EXPECT_EQ(b.Tint(), b.pressedColor);
    b.interactable = false;
    EXPECT_EQ(b.Tint(), b.disabledColor);
    // The second scene is also called "Main", so the old engine and its library go before it is
    // added. From here on b is dangling.
    eng.reset();
    library = engine::SceneLibrary();
    engine::Button& c = BootButton(R"(, "interactable": false, "normalColor": [0.2, 0.4, 0.8],
        "pressedColor": [0.1, 0.2, 0.4], "disabledColor": [1, 0.8, 0.2, 1])");
    EXPECT_EQ(c.Tint(), (Color{1, 0.8f, 0.2f, 1}));
    c.interactable = true;
    // normalColor was given three numbers, so the alpha of 1 expected here is what a colour gets
    // when it leaves alpha out.
    EXPECT_EQ(c.Tint(), (Color{0.2f, 0.4f, 0.8f, 1}));
    c.Hold();
    EXPECT_EQ(c.Tint(), (Color{0.1f, 0.2f, 0.4f, 1}));
}

// A click is a press and a release within one frame: the button is pressed, and never looks it.
TEST_F(WidgetsTest, AClickPressesWithoutHoldingTheButton) {
    engine::Button& b = BootButton();
    int presses = 0;
    b.onClick.AddListener(&b, "count", [&] { ++presses; });
    // The button covers 0 to 100 both ways, so this lands in its middle.
    eng->input.QueueClick(50, 50);
    eng->Frame();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(Name(b.State()), std::string("Normal"));
}

}  // namespace
