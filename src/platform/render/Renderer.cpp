/*
 * Draws a whole frame: the world through the main camera, then the interface, overlays and ads in
 * one batch over it. Draw first collects the ads and makes a View, which says where the world and
 * the reference screen lie in the window, and the later steps place everything by it. `items`,
 * `layout`, `maps` and `adList` are scratch lists shared between methods, so their contents last
 * only until the next method refills them. LinkAt and Links find tappable words with the same
 * layout that draws them, and ReadPixels copies the picture out.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/engine/Engine.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/render/RendererParts.h"

namespace render {

using engine::Color;
using engine::UiRect;

namespace {

// Rich-text labels have no size of their own.
constexpr int kLinkFontSize = 24;

// Null both when the node has no such component and when it is switched off, so callers need a
// single test.
template <class T>
const T* Enabled(const engine::Node& node) {
    const T* c = node.GetComponent<T>();
    return c && c->IsEnabled() ? c : nullptr;
}

}  // namespace

// Throws RenderError with the reason if the world or the batch cannot be set up, so a constructed
// renderer has both ready.
Renderer::Renderer(Textures::FileReader files, OutputSize size, std::ostream& err)
    : outputSize(std::move(size)), err(err), textures(std::move(files), err), world(textures) {
    std::string why;
    if (!world.Init(why) || !batch.Init(textures.White(), GlyphAtlas::Default(), why))
        throw RenderError("cannot draw with GL: " + why);
}

Renderer::~Renderer() = default;

// `bannerBottom` is in reference-screen pixels. The world gets the window below the banner, or all
// of it when there is none.
View Renderer::MakeView(const engine::Engine& engine, float bannerBottom) {
    View view;
    outputSize(view.width, view.height);
    view.screen = engine::CanvasFit::Of(engine::kReferenceScreen, {float(view.width), float(view.height)});
    // With a screen scale of 1.5 and offset of 30, a banner ending at 100 puts the world's top at
    // 180, leaving 900 of a 1080-pixel window. The clamp keeps the edge inside the window.
    float top = bannerBottom > 0
                    ? std::clamp(view.screen.offsetY + bannerBottom * view.screen.scale, 0.0f, float(view.height))
                    : 0.0f;
    view.world = {0, top, float(view.width), float(view.height) - top};
    // An empty area gets no camera, which also keeps its zero height out of the aspect ratio.
    if (const engine::Camera* camera = engine::Camera::Main(engine); camera && view.world.w > 0 && view.world.h > 0)
        view.camera = CameraView::Of(*camera, view.world.w / view.world.h);
    return view;
}

// Uses the ads as last collected and does not collect them itself.
View Renderer::ViewOf(const engine::Engine& engine) { return MakeView(engine, BannerBottom(adList)); }

// An inactive or destroyed node hides its whole subtree. Maps are appended, so the caller clears
// the list first.
void Renderer::FindMaps(const engine::Node& node) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    for (const auto& c : node.Components())
        if (auto* map = dynamic_cast<const MiniMapKit::MapController*>(c.get());
            map && map->IsAlive() && map->IsEnabled())
            maps.push_back(map);
    for (const auto& child : node.Children()) FindMaps(*child);
}

void Renderer::Draw(const engine::Engine& engine) {
    counts = {};
    ++frame;
    currentEngine = &engine;
    // Has to come before MakeView, since the banner's lower edge decides where the world begins.
    ads.Collect(engine, adList);
    View view = MakeView(engine, BannerBottom(adList));
    // Read before Prepare so that the difference taken below counts this frame's shadow passes
    // alone.
    const size_t passes = world.ShadowPasses();
    if (view.camera) world.Prepare(engine, *view.camera);
    // Bound after Prepare, so the window is the target whatever was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, view.width, view.height);
    // glClear is cut by the scissor, and the whole window must be cleared, including the strip
    // above the world.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kGround.r / 255.0f, kGround.g / 255.0f, kGround.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (view.camera) {
        // GL counts rows from the bottom.
        world.Draw(engine, *view.camera, int(view.world.x), int(std::lround(view.height - view.world.y - view.world.h)),
                   int(view.world.w), int(std::lround(view.world.h)));
        counts.meshes = world.Instances();
        counts.drawCalls = world.DrawCalls();
        counts.particles = world.Effects().Sprites().size();
        counts.shadowPasses = world.ShadowPasses() - passes;
        // The world was drawn to its own part of the window; the interface covers all of it.
        glViewport(0, 0, view.width, view.height);
        // The world goes to GL's threads now, to be drawn while the labels and panels are laid out.
        glFlush();
    }
    maps.clear();
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) FindMaps(*root);
    // The calls up to Flush set the layers: interface at the bottom, overlays above it, ads on
    // top.
    batch.Begin(view.width, view.height);
    DrawUi(engine, view);
    DrawOverlays(engine, view);
    DrawAds(view);
    batch.Flush();
    counts.triangles = batch.triangles;
    counts.batches = batch.batches;
    // Added to the world's draw calls, which were stored above, or to 0 when there was no camera.
    counts.drawCalls += batch.batches;
#ifndef NDEBUG
    frameErrors = GlErrors();
    if (!frameErrors.empty()) err << "render: GL errors in a frame: " << frameErrors << '\n';
#endif
}

// Finds where an item lies in window pixels, and how many window pixels one canvas pixel takes. On
// false, `rect` and `scale` are left as they were and the item must be skipped.
bool Renderer::ItemRect(const engine::UiItem& item, const View& view, Rect& rect, float& scale) const {
    const UiRect& r = item.rect;
    if (item.canvas->worldSpace) {
        float vx = 0, vy = 0;
        if (!view.camera || !view.camera->ToViewport(item.canvas->GetNode().WorldPosition(), vx, vy)) return false;
        float px = view.world.x + vx * view.world.w, py = view.world.y + vy * view.world.h;
        scale = view.screen.scale;
        // The canvas's centre goes on the projected point. The scale is the screen's, so such a
        // label keeps its size however far away its node is.
        float cx = item.canvas->referenceSize.width / 2, cy = item.canvas->referenceSize.height / 2;
        rect = {px + (r.left - cx) * scale, py + (r.top - cy) * scale, r.Width() * scale, r.Height() * scale};
        return true;
    }
    // Two fits follow each other: canvas to reference screen, then reference screen to window.
    // With a fit of scale 0.5 and offset 10, and a window scale of 2 without offset, a left edge
    // of 100 becomes 60 and then 120.
    engine::CanvasFit fit = engine::CanvasFit::Of(item.canvas->referenceSize, engine::kReferenceScreen);
    scale = fit.scale * view.screen.scale;
    rect = {(r.left * fit.scale + fit.offsetX) * view.screen.scale + view.screen.offsetX,
            (r.top * fit.scale + fit.offsetY) * view.screen.scale + view.screen.offsetY, r.Width() * scale,
            r.Height() * scale};
    return true;
}

void Renderer::DrawUi(const engine::Engine& engine, const View& view) {
    // Refills `items`, which the loops below walk; nothing called from them may collect again.
    engine.ui.Collect(engine, items);
    counts.uiItems = items.size();
    float scale = 1;
    Rect rect;
    // World-space canvases lie on the world, under every screen canvas.
    for (const auto& item : items)
        if (item.canvas->worldSpace && ItemRect(item, view, rect, scale)) DrawItem(item, rect, scale, view);
    // A map whose node has no rectangle takes the default place, under the HUD; one that has its
    // own is drawn with its item further down.
    for (const auto* map : maps)
        if (!engine::RectOf(map->GetNode())) {
            const UiRect& r = kDefaultMapRect;
            float s = view.screen.scale;
            DrawMap(engine, view, *map,
                    {r.left * s + view.screen.offsetX, r.top * s + view.screen.offsetY, r.Width() * s, r.Height() * s});
        }
    DrawHud(engine, view);
    for (const auto& item : items) {
        if (item.canvas->worldSpace || !ItemRect(item, view, rect, scale)) continue;
        DrawItem(item, rect, scale, view);
        // Drawn straight after its own item, so items later in the list still cover the map.
        if (auto* map = Enabled<MiniMapKit::MapController>(*item.node)) DrawMap(engine, view, *map, rect);
    }
}

// The order is fixed so that a node's text lies over its own picture.
void Renderer::DrawItem(const engine::UiItem& item, const Rect& rect, float scale, const View& view) {
    const engine::Node& node = *item.node;
    if (Enabled<engine::Image>(node)) DrawImage(item, rect, scale, view);
    if (auto* raw = Enabled<engine::RawImage>(node)) {
        // Without a texture the quad takes the default colour.
        const engine::Texture* tex = raw->texture.asset;
        batch.Quad(rect, ToRgba(tex ? tex->color : Color{}, item.alpha), textures.Of(tex));
    }
    if (!drawText) return;
    if (auto* label = Enabled<engine::Text>(node))
        DrawLabel(label->text, label->fontSize, label->color, item.alpha, int(label->alignment), rect, scale);
    if (auto* link = Enabled<engine::LinkText>(node)) DrawLinkText(*link, item, rect, scale);
}

// Laid out in the label's canvas pixels, as Links finds them, so each link shows where it is tapped.
void Renderer::DrawLinkText(const engine::LinkText& link, const engine::UiItem& item, const Rect& rect, float scale) {
    LayOut(GlyphAtlas::Default(), link.text, kLinkFontSize, item.rect, engine::TextAnchor::MiddleCenter, layout);
    // The glyphs already include the item's offset within the canvas, so it is taken off the
    // origin. With left 100, scale 2 and rect.x 260 the origin is 60, and a glyph at 100 lands on
    // 60 + 200 = 260.
    DrawGlyphs(rect.x - item.rect.left * scale, rect.y - item.rect.top * scale, scale, ToRgba(Color{}, item.alpha));
}

void Renderer::DrawLabel(std::string_view label, int fontSize, const Color& color, float alpha, int alignment,
                         const Rect& rect, float scale) {
    // Laid out at its final size in window pixels, so the glyphs are drawn with no shift and a
    // scale of 1.
    float size = float(fontSize) * scale;
    if (label.empty() || !(size > 0)) return;
    LayOut(GlyphAtlas::Default(), label, size, {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h},
           engine::TextAnchor(alignment), layout);
    DrawGlyphs(0, 0, 1, ToRgba(color, alpha));
}

// Draws whatever the last LayOut left in `layout`, so it must follow that call directly. Text
// without glyphs is not counted as a label.
void Renderer::DrawGlyphs(float x, float y, float scale, Rgba color) {
    if (layout.glyphs.empty()) return;
    for (const TextLayout::Quad& q : layout.glyphs)
        batch.Glyph({x + q.rect.left * scale, y + q.rect.top * scale, q.rect.Width() * scale, q.rect.Height() * scale},
                    {q.uv.left, q.uv.top, q.uv.Width(), q.uv.Height()}, color);
    ++counts.labels;
}

// Takes a point in reference-screen pixels. The result points into `linkAreas` and holds only
// until that list is refilled by the next call.
const LinkArea* Renderer::LinkAt(const engine::Engine& engine, float x, float y) {
    engine::UiHit hit = engine.ui.HitTest(engine, x, y);
    if (hit.overlay) return nullptr;
    Links(engine, linkAreas);  // collects the drawn items, in the order their index counts
    // Stays 0 if the hit node is not among the items, and then no link is ruled out.
    size_t hitIndex = 0;
    if (hit.node)
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].node == hit.node) hitIndex = i;
    // Searches backwards, so of two links at one point the one drawn later wins. A link below the
    // hit node is covered by it: with the hit at item 5, a link in item 3 is refused and one in
    // item 7 is found.
    for (auto it = linkAreas.rbegin(); it != linkAreas.rend(); ++it)
        if (it->rect.Contains(x, y) && (!hit.node || it->item >= hitIndex)) return &*it;
    return nullptr;
}

// Overwrites `items` and `layout` as well as `out`, so it must not be called while a frame is
// being drawn from them.
void Renderer::Links(const engine::Engine& engine, std::vector<LinkArea>& out) {
    out.clear();
    engine.ui.Collect(engine, items);
    for (size_t i = 0; i < items.size(); ++i) {
        const engine::UiItem& item = items[i];
        auto* label = item.node->GetComponent<engine::LinkText>();
        if (!label || !label->IsEnabled() || item.canvas->worldSpace) continue;
        // Laid out in the label's canvas pixels as DrawLinkText draws it, so a link's words are found
        // on every line they wrap onto.
        LayOut(GlyphAtlas::Default(), label->text, kLinkFontSize, item.rect, engine::TextAnchor::MiddleCenter, layout);
        // Only the first of ItemRect's two fits is applied, so the areas are in reference-screen
        // pixels and do not depend on the window's size.
        engine::CanvasFit fit = engine::CanvasFit::Of(item.canvas->referenceSize, engine::kReferenceScreen);
        for (const TextLayout::Link& link : layout.links)
            for (const UiRect& r : layout.RectsOf(link))
                out.push_back({label,
                               std::string(link.name),
                               {r.left * fit.scale + fit.offsetX, r.top * fit.scale + fit.offsetY,
                                r.right * fit.scale + fit.offsetX, r.bottom * fit.scale + fit.offsetY},
                               i});
    }
}

// Reads the window's framebuffer, so the frame wanted must still be in it. `out` is to be used
// only on true: a failed read leaves it already resized.
bool Renderer::ReadPixels(Image& out, std::string& why) {
    int w = 0, h = 0;
    outputSize(w, h);
    if (w <= 0 || h <= 0) {
        why = "no output to read";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows follow each other without padding, as the buffer is sized for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (std::string e = GlErrors(); !e.empty()) {
        why = "cannot read the picture: " + e;
        return false;
    }
    // GL's rows run bottom up; a picture's top down.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps each row with its mirror, stopping halfway or the rows would be swapped back. With 5
    // rows, 0 trades with 4 and 1 with 3, while row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = &out.rgba[size_t(y) * row];
        uint8_t* b = &out.rgba[size_t(h - 1 - y) * row];
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    return true;
}

}  // namespace render
