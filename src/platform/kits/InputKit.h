#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace engine {
class Engine;
}

namespace engine {
class Input;
}

namespace InputKit {

// A first touch of the screen: at least one touch is down and the first of the frame's touches has
// just begun. A finger first seen already moving is not one.
bool FirstTouchBegan(const engine::Input& input);

// An on-screen stick: a UI node whose Image takes the taps (the base), with a knob child that
// follows the finger. A touch that begins where a tap would land on the stick owns it until it
// ends; another touch meanwhile is not the stick's. While held, the stick writes its two axes every
// frame in the input step, from -1 to 1 (right and up positive), so the tank reads them in the same
// frame as a key's; on release it writes 0 once and the knob goes back, so a keyboard driving the
// same axes is left alone while the stick is not touched.
class VirtualStick : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<VirtualStick>& c);
    VirtualStick() { WantInputStep(); }

    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    // Moved by its RectLayout's offsets, from where the scene puts it; empty for a stick without one.
    engine::Ref<engine::Node> knob;
    // How far the knob goes from the centre, in canvas pixels; 0 for half the base's smaller side.
    float radius = 0;
    // Each axis reads 0 below this share of the radius, and runs from 0 to 1 past it.
    float deadZone = 0.15f;

    // The touch that holds the stick, or -1.
    int touchId = -1;
    float horizontal = 0, vertical = 0;

    bool Held() const { return touchId >= 0; }
    // The enabled stick that a touch beginning at this reference-screen point would take, or none
    // (another node, a panel or an ad over it).
    static VirtualStick* At(const engine::Engine& engine, float x, float y);

   protected:
    void Awake() override;
    void InputStep() override;
    void OnDisable() override;

   private:
    void Follow(float x, float y);
    void Release();
    void PlaceKnob(float dx, float dy);

    engine::UiEdges knobRest{};
};

// The first-person look: a touch (or the left mouse button, which the window turns into one) that
// begins on the right half of the screen, where no button or panel takes it, turns the view while
// it is dragged. Each frame it is held it writes its motion since the last frame to the two axes,
// times sensitivity (right and up positive), and 0 once on release, so keys on the same axes are
// left alone while no finger looks.
class TouchLook : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TouchLook>& c);
    TouchLook() { WantInputStep(); }

    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    // Axis units a reference pixel of drag gives.
    float sensitivity = 0.1f;

    int touchId = -1;
    float lastX = 0, lastY = 0;

    // Whether a touch beginning at this reference-screen point would look: the right half, and
    // nothing there that takes taps.
    static bool Looks(const engine::Engine& engine, float x, float y);

   protected:
    void InputStep() override;
    void OnDisable() override;

   private:
    void Release();
};

}  // namespace InputKit
