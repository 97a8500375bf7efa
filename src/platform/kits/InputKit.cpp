/*
 * Turns touches into input axis values through two components, an on-screen stick and a
 * drag-to-look area. In its input step each claims a touch that has just begun, remembers its id
 * and looks that id up again every frame until the touch ends or is gone, when it writes 0 to both
 * axes. The stick reads how far the finger is from its centre; the look reads how far the finger
 * moved since the last frame. Both ask the UI hit test who gets a new touch.
 */
#include "platform/kits/InputKit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace InputKit {

namespace {

// One axis past the dead zone, stretched so it still reaches 1 at the rim.
float PastDeadZone(float v, float deadZone) {
    float magnitude = std::fabs(v);
    // With a dead zone of 0.15, 0.15 gives 0, 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and -1
    // gives -1. The division needs a dead zone below 1, which Awake ensures.
    if (magnitude <= deadZone) return 0;
    return std::copysign(std::min((magnitude - deadZone) / (1 - deadZone), 1.0f), v);
}

}  // namespace

bool FirstTouchBegan(const engine::Input& input) {
    const auto& touches = input.Touches();
    return !touches.empty() && touches.front().phase == engine::TouchPhase::Began;
}

void VirtualStick::Describe(engine::ClassBuilder<VirtualStick>& c) {
    c.Configured("horizontalAxis", &VirtualStick::horizontalAxis)
        .Configured("verticalAxis", &VirtualStick::verticalAxis)
        .Configured("knob", &VirtualStick::knob)
        .Configured("radius", &VirtualStick::radius)
        .Configured("deadZone", &VirtualStick::deadZone)
        .Field("touchId", &VirtualStick::touchId)
        .Field("horizontal", &VirtualStick::horizontal)
        .Field("vertical", &VirtualStick::vertical);
}

void VirtualStick::Awake() {
    // Faults are gathered and thrown together at the end, so one message names them all and the
    // bad values are already replaced by then.
    std::string bad;
    auto fault = [&](const std::string& what) { bad += (bad.empty() ? "" : ", ") + what; };
    // Written as a negated test so that NaN, which fails every comparison, is caught too.
    if (!(radius >= 0 && std::isfinite(radius))) {
        fault("radius " + std::to_string(radius) + " must be 0 or more; taken as 0");
        radius = 0;
    }
    if (!(deadZone >= 0 && deadZone < 1)) {
        fault("deadZone " + std::to_string(deadZone) + " must be from 0 to below 1; taken as 0");
        deadZone = 0;
    }
    if (!engine::CanvasOf(GetNode())) fault("not under a canvas, so it takes no touches");
    if (engine::Node* k = knob.Get()) {
        // Every later knob position is this rest plus an offset, so moves do not add up from frame
        // to frame.
        if (auto* layout = k->GetComponent<engine::RectLayout>())
            knobRest = layout->offsets;
        else
            fault("its knob " + k->Path() + " has no RectLayout, so it stays where it is");
    }
    if (!bad.empty()) throw std::invalid_argument(GetNode().Path() + ": " + bad);
}

VirtualStick* VirtualStick::At(const engine::Engine& engine, float x, float y) {
    engine::UiHit hit = engine.ui.HitTest(engine, x, y);
    // Climbs from the node hit to its ancestors, so a touch on the knob finds the stick above it.
    // An overlay hit starts from null and finds none.
    for (engine::Node* n = hit.overlay ? nullptr : hit.node; n; n = n->Parent())
        if (auto* stick = n->GetComponent<VirtualStick>(); stick && stick->IsActiveAndEnabled()) return stick;
    return nullptr;
}

void VirtualStick::InputStep() {
    const auto& touches = GetInput().Touches();
    if (Held()) {
        auto own =
            std::find_if(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.id == touchId; });
        // A touch missing from the list counts as ended. After the release the search below still
        // runs, so a new touch can take the stick in the same frame.
        if (own != touches.end() && own->phase != engine::TouchPhase::Ended) {
            Follow(own->x, own->y);
            return;
        }
        Release();
    }
    for (const engine::Touch& t : touches)
        if (t.phase == engine::TouchPhase::Began && At(GetEngine(), t.x, t.y) == this) {
            touchId = t.id;
            Follow(t.x, t.y);
            return;
        }
}

void VirtualStick::OnDisable() {
    // Gives up the touch, so the stick does not come back enabled still holding an old id.
    if (Held()) Release();
}

void VirtualStick::Follow(float x, float y) {
    std::optional<engine::UiRect> rect = engine::RectOf(GetNode());
    const engine::Canvas* canvas = engine::CanvasOf(GetNode());
    if (!rect || !canvas) return;
    // Converts x and y in place to canvas units, the ones the rectangle and radius are in.
    engine::CanvasFit::Of(canvas->referenceSize, engine::kReferenceScreen).ToCanvas(x, y);
    float reach = radius > 0 ? radius : std::min(rect->Width(), rect->Height()) / 2;
    float dx = x - (rect->left + rect->right) / 2, dy = y - (rect->top + rect->bottom) / 2;
    float length = std::hypot(dx, dy);
    if (reach <= 0) {
        dx = dy = 0;
    } else if (length > reach) {
        // Shortens the offset but keeps its direction: with reach 100, (120, -160) is 200 long and
        // becomes (60, -80).
        dx *= reach / length;
        dy *= reach / length;
    }
    PlaceKnob(dx, dy);
    horizontal = reach > 0 ? PastDeadZone(dx / reach, deadZone) : 0;
    // Canvas y grows downward, so the sign is turned to make up positive. For that (60, -80) and a
    // dead zone of 0.15, the axes read about 0.53 and 0.76.
    vertical = reach > 0 ? PastDeadZone(-dy / reach, deadZone) : 0;
    GetInput().SetAxisNow(horizontalAxis, horizontal);
    GetInput().SetAxisNow(verticalAxis, vertical);
}

void VirtualStick::Release() {
    touchId = -1;
    horizontal = vertical = 0;
    PlaceKnob(0, 0);
    GetInput().SetAxisNow(horizontalAxis, 0);
    GetInput().SetAxisNow(verticalAxis, 0);
}

void VirtualStick::PlaceKnob(float dx, float dy) {
    engine::Node* k = knob.Get();
    auto* layout = k ? k->GetComponent<engine::RectLayout>() : nullptr;
    if (!layout) return;
    // Opposite edges shift by the same amount, so the knob moves without changing size.
    layout->offsets = {knobRest.left + dx, knobRest.top + dy, knobRest.right + dx, knobRest.bottom + dy};
}

void TouchLook::Describe(engine::ClassBuilder<TouchLook>& c) {
    c.Configured("horizontalAxis", &TouchLook::horizontalAxis)
        .Configured("verticalAxis", &TouchLook::verticalAxis)
        .Configured("sensitivity", &TouchLook::sensitivity)
        .Field("touchId", &TouchLook::touchId);
}

bool TouchLook::Looks(const engine::Engine& engine, float x, float y) {
    return x >= engine::kReferenceScreen.width / 2 && !engine.ui.HitTest(engine, x, y);
}

void TouchLook::InputStep() {
    const auto& touches = GetInput().Touches();
    if (touchId >= 0) {
        auto own =
            std::find_if(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.id == touchId; });
        if (own != touches.end() && own->phase != engine::TouchPhase::Ended) {
            // At sensitivity 0.1, a drag of 10 pixels to the right gives 1; a finger held still
            // gives 0. The result is not clamped.
            GetInput().SetAxisNow(horizontalAxis, (own->x - lastX) * sensitivity);
            GetInput().SetAxisNow(verticalAxis, -(own->y - lastY) * sensitivity);
            lastX = own->x;
            lastY = own->y;
            return;
        }
        Release();
    }
    for (const engine::Touch& t : touches)
        if (t.phase == engine::TouchPhase::Began && Looks(GetEngine(), t.x, t.y)) {
            touchId = t.id;
            // The first frame only records where the drag starts; motion is written from the next
            // frame on.
            lastX = t.x;
            lastY = t.y;
            return;
        }
}

void TouchLook::OnDisable() {
    if (touchId >= 0) Release();
}

void TouchLook::Release() {
    touchId = -1;
    GetInput().SetAxisNow(horizontalAxis, 0);
    GetInput().SetAxisNow(verticalAxis, 0);
}

}  // namespace InputKit
