/*
 * Reads and writes the layout value types, and turns the node tree into the rects used for drawing
 * and taps. Ui keeps a flat index of the tree in drawing order: Refresh rebuilds it when the tree
 * version has moved, Evaluate works out rects and alphas from the components' current fields, and
 * HitTest walks that result backwards. Click and ResolveClicks press what was found. The index and
 * scratch vectors are mutable members shared by the const methods, so two of these calls must not
 * overlap on one Ui.
 */
#include "platform/engine/Layout.h"

#include <algorithm>
#include <charconv>

#include "platform/engine/Engine.h"
#include "platform/engine/Escape.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Widgets.h"

namespace engine {

namespace {

// The length must be exactly n. On failure, out may already hold the leading numbers, so callers
// read into a local array and assign their result only on success.
bool ReadNumbers(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

const ValueType& ValueTraits<UiSize>::Type() {
    static ValueType t{ValueKind::List, "a list [width, height] of numbers above 0", &TypeOf<float>()};
    return t;
}

bool ValueTraits<UiSize>::Read(const json& j, UiSize& out, ReadContext& ctx) {
    float v[2];
    // Written as !(v > 0) rather than v <= 0 so that a NaN is refused as well.
    if (!ReadNumbers(j, v, 2) || !(v[0] > 0) || !(v[1] > 0)) return ctx.Error(Type().expected, j), false;
    out = {v[0], v[1]};
    return true;
}

json ValueTraits<UiSize>::Write(UiSize v) { return json::array({v.width, v.height}); }

const ValueType& ValueTraits<UiEdges>::Type() {
    static ValueType t{ValueKind::List, "a list [left, top, right, bottom] of numbers", &TypeOf<float>()};
    return t;
}

bool ValueTraits<UiEdges>::Read(const json& j, UiEdges& out, ReadContext& ctx) {
    float v[4];
    if (!ReadNumbers(j, v, 4)) return ctx.Error(Type().expected, j), false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

json ValueTraits<UiEdges>::Write(const UiEdges& v) { return json::array({v.left, v.top, v.right, v.bottom}); }

const ValueType& ValueTraits<UiAnchors>::Type() {
    static ValueType t{ValueKind::List, "a list [left, top, right, bottom] of numbers from 0 to 1", &TypeOf<float>()};
    return t;
}

bool ValueTraits<UiAnchors>::Read(const json& j, UiAnchors& out, ReadContext& ctx) {
    float v[4];
    bool ok = ReadNumbers(j, v, 4);
    for (size_t i = 0; ok && i < 4; ++i) ok = v[i] >= 0 && v[i] <= 1;
    if (!ok) return ctx.Error(Type().expected, j), false;
    out = {{v[0], v[1], v[2], v[3]}};
    return true;
}

json ValueTraits<UiAnchors>::Write(const UiAnchors& v) { return ValueTraits<UiEdges>::Write(v); }

// The smaller ratio wins, so the whole canvas fits. A 1280x720 canvas on a 1920x1200 screen gets
// min(1.5, 1.67) = 1.5, offsetX 0 and offsetY (1200 - 1080) / 2 = 60. A canvas without area keeps
// the default fit, which changes no coordinates.
CanvasFit CanvasFit::Of(UiSize canvas, UiSize screen) {
    CanvasFit f;
    if (canvas.width <= 0 || canvas.height <= 0) return f;
    f.scale = std::min(screen.width / canvas.width, screen.height / canvas.height);
    f.offsetX = (screen.width - canvas.width * f.scale) / 2;
    f.offsetY = (screen.height - canvas.height * f.scale) / 2;
    return f;
}

void CanvasFit::ToCanvas(float& x, float& y) const {
    // A screen of zero width or height gives scale 0; the point is then left as it is instead of
    // being divided by zero.
    if (scale <= 0) return;
    x = (x - offsetX) / scale;
    y = (y - offsetY) / scale;
}

void CanvasFit::ToScreen(float& x, float& y) const {
    x = x * scale + offsetX;
    y = y * scale + offsetY;
}

void Canvas::Describe(ClassBuilder<Canvas>& c) {
    c.Configured("referenceSize", &Canvas::referenceSize).Configured("worldSpace", &Canvas::worldSpace);
}

void RectLayout::Describe(ClassBuilder<RectLayout>& c) {
    c.Configured("anchors", &RectLayout::anchors).Configured("offsets", &RectLayout::offsets);
}

// Each edge is its anchor's point on the parent plus its own offset. In a 1280x720 parent, anchors
// of 0.5 all round with offsets [-100, -30, 100, 30] give [540, 330, 740, 390]: a fixed 200x60 box
// at the centre. Anchors that differ make the rect stretch with the parent.
UiRect RectLayout::Place(const UiRect& p) const {
    float w = p.Width(), h = p.Height();
    return {p.left + anchors.left * w + offsets.left, p.top + anchors.top * h + offsets.top,
            p.left + anchors.right * w + offsets.right, p.top + anchors.bottom * h + offsets.bottom};
}

const Canvas* CanvasOf(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent())
        if (const auto* c = n->GetComponent<Canvas>()) return c;
    return nullptr;
}

// Recurses up to the nearest canvas and places each layout on the way back down. Evaluate applies
// the same rules over the index, so a change to placement has to be made in both.
std::optional<UiRect> RectOf(const Node& node) {
    if (const auto* c = node.GetComponent<Canvas>()) return c->Rect();
    if (!node.Parent()) return std::nullopt;
    std::optional<UiRect> parent = RectOf(*node.Parent());
    if (!parent) return std::nullopt;
    const auto* layout = node.GetComponent<RectLayout>();
    return layout ? layout->Place(*parent) : *parent;
}

namespace {

std::string FormatCoordinate(float v) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 640 prints as "640".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// A disabled Canvas draws nothing and takes no taps; a disabled CanvasGroup has no effect.
void Ui::AddEntries(Node& node, const Canvas* canvas, int parent) const {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    const auto* own = node.GetComponent<Canvas>();
    if (own && !own->IsEnabled()) return;
    // A node with its own canvas takes that canvas's rect, so a RectLayout beside it is ignored.
    const RectLayout* layout = own || !canvas ? nullptr : node.GetComponent<RectLayout>();
    if (own) canvas = own;
    const auto* group = node.GetComponent<CanvasGroup>();
    if (group && !group->IsEnabled()) group = nullptr;
    int self = parent;
    // A world node without an enabled group gets no entry; its children are linked to the nearest
    // entry above instead.
    if (canvas || group) {
        self = int(entries.size());
        entries.push_back({&node, canvas, own, layout, group, canvas ? node.GetComponent<Button>() : nullptr,
                           canvas ? node.GetComponent<Image>() : nullptr, parent, 0});
    }
    for (const auto& child : node.Children()) AddEntries(*child, canvas, self);
    // Set only after the children are added. It goes through the index because the recursion may
    // have reallocated entries. For a canvas at 0 with two leaf children at 1 and 2, the ends are
    // 3, 2 and 3.
    if (self != parent) entries[size_t(self)].end = entries.size();
}

void Ui::Refresh(const Engine& engine) const {
    if (indexVersion == treeVersion) return;
    entries.clear();
    // Roots go in before survivors, which is what puts the survivors' canvases on top.
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) AddEntries(*root, nullptr, -1);
    indexVersion = treeVersion;
}

void Ui::Evaluate(std::vector<UiItem>& out, std::vector<size_t>* which) const {
    out.clear();
    if (which) which->clear();
    rects.resize(entries.size());
    alphas.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // A parent's entry always precedes its children's, so its rect and alpha are already
        // computed in this pass.
        UiRect rect = e.parent >= 0 ? rects[size_t(e.parent)] : UiRect{};
        float alpha = e.parent >= 0 ? alphas[size_t(e.parent)] : 1;
        if (e.own)
            rect = e.own->Rect();
        else if (e.layout)
            rect = e.layout->Place(rect);
        if (e.group) alpha *= e.group->alpha;
        rects[i] = rect;
        alphas[i] = alpha;
        // World entries give no item, but their alpha is stored above for the canvases below them.
        if (!e.canvas) continue;
        if (alpha <= 0) {
            // The loop's ++i then lands on e.end, the first entry after the subtree. The skipped
            // rects and alphas stay stale, which is harmless because only skipped entries have
            // them as parent.
            i = e.end - 1;  // an alpha-0 subtree is left out
            continue;
        }
        out.push_back({e.node, e.canvas, rect, alpha});
        if (which) which->push_back(i);
    }
}

void Ui::Collect(const Engine& engine, std::vector<UiItem>& out) const {
    Refresh(engine);
    Evaluate(out, nullptr);
}

UiHit Ui::HitTest(const Engine& engine, float x, float y, UiSize screen) const {
    UiHit hit;
    // Later overlays lie on top, so they are asked first.
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
        if ((*it)->Covers(x, y)) {
            hit.overlay = *it;
            return hit;
        }
    Refresh(engine);
    Evaluate(hitItems, &hitWhich);
    // Items are in drawing order, so the last match is the topmost. Items and entries differ in
    // number, hence hitWhich to get from one to the other.
    for (size_t k = hitItems.size(); k-- > 0;) {
        const UiItem& item = hitItems[k];
        const Entry& e = entries[hitWhich[k]];
        bool takesTaps =
            (e.button && e.button->raycastTarget) || (e.image && e.image->IsEnabled() && e.image->raycastTarget);
        if (item.canvas->worldSpace || !takesTaps) continue;
        float cx = x, cy = y;
        // Converted per item, since canvases of different reference sizes map the same screen
        // point differently.
        CanvasFit::Of(item.canvas->referenceSize, screen).ToCanvas(cx, cy);
        if (!item.rect.Contains(cx, cy)) continue;
        hit.node = item.node;
        hit.button = e.button;
        return hit;
    }
    return hit;
}

ClickOutcome Ui::Click(Engine& engine, float x, float y, UiSize screen) {
    UiHit hit = HitTest(engine, x, y, screen);
    if (hit.overlay) {
        bool pressed = false;
        engine.Guard("ScreenOverlay", "Tap", [&] { pressed = hit.overlay->Tap(x, y); });
        return pressed ? ClickOutcome::Pressed : ClickOutcome::NotInteractable;
    }
    if (!hit.node) return ClickOutcome::NothingThere;
    return hit.button && hit.button->Press() ? ClickOutcome::Pressed : ClickOutcome::NotInteractable;
}

namespace {

// Whether anything above the node hides it: a disabled canvas, or a canvas group of alpha 0.
bool Shown(const Node& node) {
    // Groups are multiplied all the way to the root, past nested canvases and world nodes, as
    // alpha is in Evaluate.
    float alpha = 1;
    for (const Node* n = &node; n; n = n->Parent()) {
        if (const auto* c = n->GetComponent<Canvas>(); c && !c->IsEnabled()) return false;
        if (const auto* g = n->GetComponent<CanvasGroup>(); g && g->IsEnabled()) alpha *= g->alpha;
    }
    return alpha > 0;
}

bool IsUnder(const Node* n, const Node& ancestor) {
    for (; n; n = n->Parent())
        if (n == &ancestor) return true;
    return false;
}

}  // namespace

TapTarget Ui::TapTargetOf(const Engine& engine, const Node& node) const {
    TapTarget t;
    const auto* button = node.GetComponent<Button>();
    const Canvas* canvas = CanvasOf(node);
    std::optional<UiRect> rect = RectOf(node);
    // The first reason that applies is reported. Passing the whole chain also guarantees that
    // button, canvas and rect are set, which the lines after the early return rely on.
    if (node.IsDestroyed() || !node.ActiveInHierarchy())
        t.whyNot = "inactive";
    else if (!button)
        t.whyNot = "no button";
    else if (!button->IsEnabled() || !button->interactable)
        t.whyNot = "not interactable";
    else if (!canvas || canvas->worldSpace || !rect || rect->Width() <= 0 || rect->Height() <= 0 || !Shown(node))
        t.whyNot = "not on screen";
    if (!t.whyNot.empty()) return t;

    t.x = (rect->left + rect->right) / 2;
    t.y = (rect->top + rect->bottom) / 2;
    CanvasFit::Of(canvas->referenceSize, kReferenceScreen).ToScreen(t.x, t.y);
    // Contains leaves out the right and bottom edges, so a centre at exactly x = 1280 is off the
    // screen.
    if (!UiRect{0, 0, kReferenceScreen.width, kReferenceScreen.height}.Contains(t.x, t.y)) {
        t.whyNot = "not on screen";
        return t;
    }
    UiHit hit = HitTest(engine, t.x, t.y);
    if (hit.overlay)
        t.whyNot = "covered by " + hit.overlay->NameAt(t.x, t.y);
    else if (engine.IsCovered())
        t.whyNot = "covered by a full-screen ad";
    else if (!hit.node)
        t.whyNot = "not on screen";  // nothing there takes taps, the button itself included
    else if (!IsUnder(hit.node, node))
        t.whyNot = "covered by " + EscapeText(hit.node->Path());
    return t;
}

// Held as a Ref because the node may be destroyed before the next input step; the label can still
// name it then.
void Ui::QueueTap(Node& node, std::string label) { taps.push_back({Ref<Node>(node), std::move(label)}); }

void Ui::ResolveClicks(Engine& engine) {
    for (const ClickEvent& c : engine.input.Clicks()) {
        ClickOutcome outcome = Click(engine, c.x, c.y);
        if (outcome == ClickOutcome::Pressed) continue;
        engine.Print("[click] " + FormatCoordinate(c.x) + " " + FormatCoordinate(c.y) +
                     " ignored: " + (outcome == ClickOutcome::NothingThere ? "nothing there" : "not interactable"));
    }
    // Taps are swapped out first, so one queued by a press below waits for the next input step and
    // cannot disturb this loop.
    std::vector<QueuedTap> now;
    now.swap(taps);
    for (const QueuedTap& tap : now) {
        Node* node = tap.node.Get();
        // Worked out just before each press, so a tap sees what earlier clicks and taps changed,
        // such as a panel they opened. An empty Ref counts as inactive.
        TapTarget target = node ? TapTargetOf(engine, *node) : TapTarget{0, 0, "inactive"};
        // A target without whyNot implies the node has a button, so the pointer needs no check.
        if (target)
            node->GetComponent<Button>()->Press();
        else
            engine.Print("[tap] " + tap.label + " ignored: " + target.whyNot);
    }
}

void Ui::AddOverlay(ScreenOverlay& overlay) {
    // Adding an overlay again keeps its single entry and its place in the order, so one removal is
    // enough.
    if (std::find(overlays.begin(), overlays.end(), &overlay) == overlays.end()) overlays.push_back(&overlay);
}

void Ui::RemoveOverlay(ScreenOverlay& overlay) { std::erase(overlays, &overlay); }

}  // namespace engine
