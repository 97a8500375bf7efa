#pragma once

// User-interface widgets as components.

#include <array>
#include <string>
#include <utility>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Hook.h"

namespace engine {

// Where a label sits in its rect.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct EnumTraits<TextAnchor> {
    using E = TextAnchor;
    static constexpr std::array<std::pair<std::string_view, E>, 9> members{{{"UpperLeft", E::UpperLeft},
                                                                            {"UpperCenter", E::UpperCenter},
                                                                            {"UpperRight", E::UpperRight},
                                                                            {"MiddleLeft", E::MiddleLeft},
                                                                            {"MiddleCenter", E::MiddleCenter},
                                                                            {"MiddleRight", E::MiddleRight},
                                                                            {"LowerLeft", E::LowerLeft},
                                                                            {"LowerCenter", E::LowerCenter},
                                                                            {"LowerRight", E::LowerRight}}};
};

class Text : public Component {
   public:
    static void Describe(ClassBuilder<Text>& c);
    std::string text;
    // In canvas pixels; the window draws from 1 to 256.
    int fontSize = 24;
    Color color;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

// How fillAmount cuts an image: from the left, from the bottom, or clockwise from the top.
enum class FillMethod { Horizontal, Vertical, Radial };

template <>
struct EnumTraits<FillMethod> {
    using E = FillMethod;
    static constexpr std::array<std::pair<std::string_view, E>, 3> members{
        {{"Horizontal", E::Horizontal}, {"Vertical", E::Vertical}, {"Radial", E::Radial}}};
};

class Image : public Component {
   public:
    static void Describe(ClassBuilder<Image>& c);
    SpriteRef sprite;
    // Times the sprite's texture, if it has one.
    Color color;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    // Whether the image takes taps over its rect (and so blocks what lies under it).
    bool raycastTarget = true;
};

class RawImage : public Component {
   public:
    static void Describe(ClassBuilder<RawImage>& c);
    TextureRef texture;
};

class CanvasGroup : public Component {
   public:
    static void Describe(ClassBuilder<CanvasGroup>& c);
    float alpha = 1;
};

// How a button looks now. Disabled wins over pressed: a button that cannot be pressed never looks
// pressed.
enum class ButtonState { Normal, Pressed, Disabled };

class Button : public Component {
   public:
    static void Describe(ClassBuilder<Button>& c);
    bool interactable = true;
    // Whether the button takes taps over its rect; one that is not interactable still stops them.
    bool raycastTarget = true;
    Hook onClick;
    // The tint of each state; it multiplies the colour of the node's own Image when drawn.
    Color normalColor;
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};
    Color disabledColor{0.6f, 0.6f, 0.62f, 0.5f};
    // Presses the button as a finger would; false (with the reason) when the press does nothing.
    bool Press(std::string* whyIgnored = nullptr);

    // Disabled while the button or its component cannot be pressed; pressed while a pointer that
    // went down on it is held (a click from a script comes and goes within one frame, so never is).
    ButtonState State() const;
    const Color& Tint() const;
    // A pointer (the window's mouse or a finger) goes down on the button, and is let go of; each
    // hold is let go of once.
    void Hold() { ++holds; }
    void LetGo() { holds = holds > 0 ? holds - 1 : 0; }

   private:
    int holds = 0;
};

// A rich-text label whose links report their name when tapped. A link is marked in the text as
// <link=NAME>words</link> (or <link="NAME">).
class LinkText : public Component {
   public:
    static void Describe(ClassBuilder<LinkText>& c);
    std::string text;
    StringEvent onLinkClicked;
    void TapLink(const std::string& name) { onLinkClicked.Raise(name); }
    bool HasLink(std::string_view name) const {
        std::string bare = "<link=" + std::string(name) + ">", quoted = "<link=\"" + std::string(name) + "\">";
        return text.find(bare) != std::string::npos || text.find(quoted) != std::string::npos;
    }
};

}  // namespace engine
