#pragma once

// UI layout and taps. A node with a Canvas is a UI root; every UI node under it places itself in
// its parent's rect with a RectLayout (anchors and offsets, as Godot's Control does). Canvas
// coordinates are pixels of the canvas's reference size, y down.
//
// Drawing order is tree order: a node draws before its children, a later sibling on top. The
// active scene's canvases draw first, then the survivors' (the boot scene's panels), then the
// screen overlays (the ad views). A tap goes the other way: the overlays, then the topmost node
// that takes taps, which is one with an Image (enabled) or a Button whose raycastTarget is true.
// If that node's button is enabled and interactable it is pressed; otherwise the tap stops there,
// so a panel blocks what lies under it. CanvasGroup alpha multiplies down the tree, and a node
// whose alpha comes to 0 takes no taps. A disabled Canvas draws nothing and takes no taps.
// World-space canvases (drawn at their node, as a health bar over a unit) take no screen taps.
// Each canvas, a nested one too, is its own root, fitted to the screen on its own (CanvasFit).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class Button;
class CanvasGroup;
class Engine;
class Image;

struct UiSize {
    float width = 0, height = 0;
    bool operator==(const UiSize&) const = default;
};

// The screen that runner clicks and recorded sessions speak in: the default canvas size.
inline constexpr UiSize kReferenceScreen{1280, 720};

// [left, top, right, bottom]; as anchors each is a fraction of the parent rect, as offsets pixels.
struct UiEdges {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const UiEdges&) const = default;
};
// The same four numbers, each from 0 to 1: a distinct type so a scene file is checked for it.
struct UiAnchors : UiEdges {};

template <>
struct ValueTraits<UiSize> {
    static const ValueType& Type();
    static bool Read(const json& j, UiSize& out, ReadContext& ctx);
    static json Write(UiSize v);
};
template <>
struct ValueTraits<UiEdges> {
    static const ValueType& Type();
    static bool Read(const json& j, UiEdges& out, ReadContext& ctx);
    static json Write(const UiEdges& v);
};
template <>
struct ValueTraits<UiAnchors> {
    static const ValueType& Type();
    static bool Read(const json& j, UiAnchors& out, ReadContext& ctx);
    static json Write(const UiAnchors& v);
};

struct UiRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // Left and top edges belong to the rect, right and bottom ones to its neighbour, so a point on
    // the line between two buttons presses one of them.
    bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const UiRect&) const = default;
};

// How a canvas sits on a screen: scaled uniformly to fit, centred, the rest letterboxed.
struct CanvasFit {
    float scale = 1, offsetX = 0, offsetY = 0;
    static CanvasFit Of(UiSize canvas, UiSize screen);
    void ToCanvas(float& x, float& y) const;
    void ToScreen(float& x, float& y) const;
};

class Canvas : public Component {
   public:
    static void Describe(ClassBuilder<Canvas>& c);
    UiSize referenceSize = kReferenceScreen;
    bool worldSpace = false;
    UiRect Rect() const { return {0, 0, referenceSize.width, referenceSize.height}; }
};

// A node's place in its parent's rect. Without one, a node under a canvas covers its parent's rect.
class RectLayout : public Component {
   public:
    static void Describe(ClassBuilder<RectLayout>& c);
    // Stretched over the parent unless told otherwise, so a full-screen panel needs no numbers.
    UiAnchors anchors{{0, 0, 1, 1}};
    UiEdges offsets{};
    UiRect Place(const UiRect& parent) const;
};

// The canvas a node belongs to (its own or its nearest ancestor's), or none for a world node.
const Canvas* CanvasOf(const Node& node);
// The node's rect in its canvas's coordinates, or none outside every canvas.
std::optional<UiRect> RectOf(const Node& node);

// One UI node as it is drawn: its rect in its canvas's coordinates and the alpha it is drawn with.
struct UiItem {
    Node* node = nullptr;
    const Canvas* canvas = nullptr;
    UiRect rect;
    float alpha = 1;
};

// One part of an overlay's picture, in reference-screen coordinates: a box of a colour (alpha 0
// for none) and, when text is set, a label centred in it.
struct OverlayPart {
    UiRect rect;
    Color color;
    std::string text;
    int fontSize = 24;
    Color textColor{0, 0, 0, 1};
};

// Something drawn over every canvas that takes taps first: the ad stand-in's views. It stays
// registered until it removes itself, which it must do before it goes.
class ScreenOverlay {
   public:
    virtual ~ScreenOverlay() = default;
    // What a player sees there, for "[tap] PATH ignored: covered by NAME".
    virtual std::string NameAt(float x, float y) const = 0;
    // What the window draws of it, back to front (after clearing out); nothing unless told.
    virtual void Parts(std::vector<OverlayPart>& out) const { out.clear(); }
    // Whether a tap at this point (reference-screen coordinates) lands on the overlay.
    virtual bool Covers(float x, float y) const = 0;
    // Takes a tap that landed on it; true when it pressed something (a close button).
    virtual bool Tap(float x, float y) = 0;
};

enum class ClickOutcome { Pressed, NothingThere, NotInteractable };

// Where a player's tap on a button lands: the centre of its rect on the reference screen, when a
// tap there reaches it; otherwise why it cannot ("inactive", "no button", "not interactable", "not
// on screen" or "covered by OTHER").
struct TapTarget {
    float x = 0, y = 0;
    std::string whyNot;
    explicit operator bool() const { return whyNot.empty(); }
};

struct UiHit {
    ScreenOverlay* overlay = nullptr;
    Node* node = nullptr;      // the topmost node that takes taps at the point
    Button* button = nullptr;  // its button, if it has one
    explicit operator bool() const { return overlay || node; }
};

// The engine's UI service: the draw list, the hit test and the clicks of the input step.
class Ui {
   public:
    // Every visible UI node in drawing order; alpha-0 subtrees and inactive nodes are left out.
    void Collect(const Engine& engine, std::vector<UiItem>& out) const;
    // What a tap at (x, y) on a screen of this size hits.
    UiHit HitTest(const Engine& engine, float x, float y, UiSize screen = kReferenceScreen) const;
    // Hit-tests and presses, as a finger on the screen would.
    ClickOutcome Click(Engine& engine, float x, float y, UiSize screen = kReferenceScreen);
    // Whether a tap at the centre of the node's rect presses its button, and where that is.
    TapTarget TapTargetOf(const Engine& engine, const Node& node) const;
    // A press of the node's button, as a finger at the centre of its rect, in the next input step;
    // `label` names the node in the line printed when the tap presses nothing.
    void QueueTap(Node& node, std::string label);
    // The input step: runs the clicks Input queued for this frame, then the queued taps, and
    // prints the ones that did nothing as "[click] X Y ignored: nothing there|not interactable"
    // and "[tap] LABEL ignored: WHY".
    void ResolveClicks(Engine& engine);

    void AddOverlay(ScreenOverlay& overlay);
    void RemoveOverlay(ScreenOverlay& overlay);
    // Bottom first, as they are drawn.
    const std::vector<ScreenOverlay*>& Overlays() const { return overlays; }

    // The engine calls this whenever what the index holds may have changed: nodes made, moved in
    // the tree or freed, an active flag, a component added, killed, enabled or disabled.
    void TreeChanged() { ++treeVersion; }

   private:
    struct QueuedTap {
        Ref<Node> node;
        std::string label;
    };
    // A node of the index: a UI node, or a world node whose canvas group reaches the canvases under
    // it. Rects and alphas are worked out from these at each use, from the fields as they stand.
    struct Entry {
        Node* node = nullptr;
        const Canvas* canvas = nullptr;  // the canvas it belongs to; none for a world node
        const Canvas* own = nullptr;
        const RectLayout* layout = nullptr;
        const CanvasGroup* group = nullptr;  // enabled
        Button* button = nullptr;
        const Image* image = nullptr;
        int parent = -1;  // nearest entry above it
        size_t end = 0;   // one past its last descendant
    };
    void Refresh(const Engine& engine) const;
    void AddEntries(Node& node, const Canvas* canvas, int parent) const;
    // The draw list; with `which`, the index entry of each item.
    void Evaluate(std::vector<UiItem>& out, std::vector<size_t>* which) const;

    std::vector<ScreenOverlay*> overlays;  // later ones on top
    std::vector<QueuedTap> taps;
    uint64_t treeVersion = 0;
    mutable uint64_t indexVersion = UINT64_MAX;
    mutable std::vector<Entry> entries;
    mutable std::vector<UiRect> rects;  // scratch of Evaluate, one per entry
    mutable std::vector<float> alphas;
    mutable std::vector<UiItem> hitItems;  // scratch of HitTest
    mutable std::vector<size_t> hitWhich;
};

}  // namespace engine
