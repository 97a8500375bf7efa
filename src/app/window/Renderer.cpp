/*
 * Paints one frame of the engine's state from above with SDL, back to front. Draw finds the view,
 * gathers live meshes and maps by walking the nodes, then paints world, canvases, overlays and
 * ads, so that each layer covers the one before. Triangles queue in one batch, and whatever draws
 * directly with SDL must call Flush first or the order on screen breaks. The item list and link
 * layout are scratch space that drawing and Links both refill. Textures are loaded on first use
 * and kept until the renderer goes.
 */
#include "app/window/Renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>

#include "app/Bot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/TankKit.h"

namespace window {

using engine::Color;
using engine::UiRect;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr SDL_Color kGround{46, 50, 42, 255};
constexpr SDL_Color kNoMaterial{200, 200, 200, 255};
constexpr int kEllipseSegments = 24;
// A view needs some ground to show, whatever the camera's distance; without a camera it shows this.
constexpr float kMinHalfDepth = 2.5f;
constexpr float kDefaultHalfDepth = 25;
// Upper bound of the font size that DrawLabel asks the text cache for, however large the window
// scale.
constexpr int kMaxPixelSize = 256;
// Rich-text labels have no size of their own.
constexpr int kLinkFontSize = 24;

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// The extra alpha multiplies the colour's own: 0.5 under an item alpha of 0.5 comes out as 64 of
// 255.
SDL_Color ToSdl(const Color& c, float alpha = 1) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Alpha is kept, so the outline of a see-through mesh is as see-through as its body.
SDL_Color Darker(SDL_Color c) { return {uint8_t(c.r * 0.55f), uint8_t(c.g * 0.55f), uint8_t(c.b * 0.55f), c.a}; }

SDL_Vertex Vertex(float x, float y, SDL_Color color, float u = 0, float v = 0) {
    return {SDL_FPoint{x, y}, color, SDL_FPoint{u, v}};
}

// Searches depth first, a node before its children, and takes the first live, enabled camera. An
// inactive or destroyed node hides its whole subtree; null means none was found.
const TankKit::MainCamera* FindCamera(const engine::Node& node) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return nullptr;
    for (const auto& c : node.Components())
        if (auto* cam = dynamic_cast<const TankKit::MainCamera*>(c.get()); cam && cam->IsAlive() && cam->IsEnabled())
            return cam;
    for (const auto& child : node.Children())
        if (auto* cam = FindCamera(*child)) return cam;
    return nullptr;
}

template <class T>
const T* Enabled(const engine::Node& node) {
    // Null stands for a missing component and for a disabled one alike, so callers need a single
    // test.
    const T* c = node.GetComponent<T>();
    return c && c->IsEnabled() ? c : nullptr;
}

// "#rrggbb", or nothing.
bool ParseHexColor(const std::string& text, SDL_Color& out) {
    if (text.size() != 7 || text[0] != '#') return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        std::string pair = text.substr(1 + 2 * i, 2);
        long n = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character that is no hex digit, so "1g" ends one short and the
        // colour is refused. The output is written only after all three pairs were read.
        if (end != pair.c_str() + 2) return false;
        v[i] = int(n);
    }
    out = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), 255};
    return true;
}

SDL_Color MarkerColor(const MiniMapKit::MapMarker& m) {
    SDL_Color c;
    // The marker's own colour wins over its kind; c holds a value only when the parse succeeded.
    if (ParseHexColor(m.color, c)) return c;
    if (m.kind == "enemy") return {230, 60, 50, 255};
    if (m.kind == "base") return {240, 150, 40, 255};
    if (m.kind == "player") return {80, 220, 90, 255};
    if (m.kind == "pickup") return {250, 220, 60, 255};
    return {235, 235, 235, 255};
}

// Where a texture scrolled by `offset` turns: its offset in whole turns taken away, 0 to 1.
float Fraction(float offset) {
    // A scroll of 2.25 gives 0.25 and one of -0.25 gives 0.75. An infinite or undefined offset
    // counts as no scroll.
    if (!std::isfinite(offset)) return 0;
    float f = offset - std::floor(offset);
    // A tiny negative offset such as -1e-9 rounds to exactly 1 in the subtraction, which is the
    // same place as 0.
    return f >= 1 ? 0 : f;
}

// A sprite with no colour of its own and no texture is drawn in one made from its name, so every
// screen reads before it has its art: words of the name pick a tone, any other name a muted
// colour of its own.
Color NamedColor(const std::string& name) {
    std::string n;
    for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
    auto has = [&](const char* word) { return n.find(word) != std::string::npos; };
    struct Tone {
        const char* word;
        Color color;
    };
    // The first word found wins, so order matters: "blue_panel" is blue because colours stand
    // before "panel". Words match anywhere in the lowercased name, also inside a longer word.
    static const Tone tones[] = {
        {"dim", {0, 0, 0, 0.55f}},
        {"shine", {1, 1, 1, 0.18f}},
        {"pointer", {1, 0.85f, 0.2f, 0.6f}},
        {"lock", {0.22f, 0.22f, 0.25f, 0.9f}},
        {"green", {0.2f, 0.62f, 0.3f, 1}},
        {"blue", {0.2f, 0.42f, 0.78f, 1}},
        {"red", {0.8f, 0.2f, 0.18f, 1}},
        {"grey", {0.45f, 0.46f, 0.48f, 1}},
        {"gray", {0.45f, 0.46f, 0.48f, 1}},
        {"yellow", {0.95f, 0.8f, 0.2f, 1}},
        {"orange", {0.95f, 0.55f, 0.15f, 1}},
        {"black", {0.06f, 0.06f, 0.07f, 1}},
        {"white", {0.95f, 0.95f, 0.95f, 1}},
        {"coin", {0.9f, 0.72f, 0.2f, 1}},
        {"gold", {0.9f, 0.72f, 0.2f, 1}},
        {"snow", {0.8f, 0.85f, 0.9f, 1}},
        {"desert", {0.72f, 0.6f, 0.4f, 1}},
        {"panel", {0.12f, 0.14f, 0.17f, 0.94f}},
        {"background", {0.17f, 0.19f, 0.2f, 1}},
        {"frame", {0.28f, 0.31f, 0.34f, 1}},
    };
    for (const Tone& t : tones)
        if (has(t.word)) return t.color;
    // The hash depends on the lowercased name alone, so a sprite keeps its colour from run to run.
    // The hue runs from 0 to just under 6, and the channels stay between 0.33 and 0.55. A
    // remainder of 90 gives hue 1.5 and the colour 0.44, 0.55, 0.33.
    uint32_t hash = 2166136261u;
    for (char c : n) hash = (hash ^ uint8_t(c)) * 16777619u;
    float hue = float(hash % 360) / 60, v = 0.55f, c = v * 0.4f, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    switch (int(hue)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    float m = v - c;
    return {r + m, g + m, b + m, 1};
}

TextCache::Align HorizontalOf(int alignment) {
    // Alignments count row by row through a three by three grid: 5 is column 2, the right, in row
    // 1, the middle.
    int column = alignment % 3;
    return column == 0 ? TextCache::Align::Left : column == 1 ? TextCache::Align::Center : TextCache::Align::Right;
}

}  // namespace

// Returns the text without its link tags and, when links is given, where each link's words lie in
// the returned text as byte offsets, end excluded. If "the terms" is the link in "Read the
// terms.", its span is 5 to 14.
std::string StripLinks(const std::string& text, std::vector<LinkSpan>* links) {
    std::string out;
    out.reserve(text.size());
    std::string open;  // the name of the link being read
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 6, "<link=") == 0) {
            size_t close = text.find('>', i + 6);
            // An opening tag without its closing bracket is no tag: it falls through and is copied
            // as ordinary text.
            if (close != std::string::npos) {
                std::string name = text.substr(i + 6, close - i - 6);
                // Quotes round the name are optional and are not part of it.
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                    name = name.substr(1, name.size() - 2);
                // The span starts out empty; its end is set at the closing tag or at the end of
                // the text.
                if (links) links->push_back({name, out.size(), out.size()});
                open = name;
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 7, "</link>") == 0) {
            if (links && !links->empty() && !open.empty()) links->back().end = out.size();
            open.clear();
            i += 7;
            continue;
        }
        out += text[i++];
    }
    // A link left open runs to the end of the text.
    if (links && !open.empty() && !links->empty()) links->back().end = out.size();
    return out;
}

Renderer::Renderer(SDL_Renderer* sdl, TextCache& text, std::filesystem::path assetsDir, std::ostream& err)
    : sdl(sdl), text(text), assetsDir(std::move(assetsDir)), err(err) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
    // Entries can be null, for files that failed to load. This must run while the SDL renderer
    // still exists, since destroying that one frees its textures as well.
    for (auto& [file, texture] : files)
        if (texture) SDL_DestroyTexture(texture);
}

View Renderer::ViewOf(const engine::Engine& engine) const {
    View view;
    SDL_GetRendererOutputSize(sdl, &view.width, &view.height);
    view.screen = engine::CanvasFit::Of(engine::kReferenceScreen, {float(view.width), float(view.height)});
    // What the bot sees is what the window shows: the main camera's extent, fitted in the window.
    std::optional<app::ViewExtent> extent = app::ViewExtent::Main(engine);
    // Without a main extent the first live camera in the node trees serves, roots before
    // survivors. If there is none, the default size below applies.
    if (!extent) {
        const TankKit::MainCamera* camera = nullptr;
        for (const auto* list : {&engine.Roots(), &engine.Survivors()})
            for (const auto& root : *list)
                if (!camera) camera = FindCamera(*root);
        if (camera) extent = app::ViewExtent::Of(*camera);
    }
    float halfWidth = kDefaultHalfDepth * app::ViewExtent::kAspect, halfDepth = kDefaultHalfDepth;
    if (extent) {
        view.centerX = extent->center.x;
        view.centerZ = extent->center.z;
        // The floor keeps a camera with almost no extent from producing an enormous or infinite
        // scale in the division below.
        halfWidth = std::max(extent->halfWidth, kMinHalfDepth * app::ViewExtent::kAspect);
        halfDepth = std::max(extent->halfDepth, kMinHalfDepth);
    }
    // The smaller scale wins, so the whole extent fits and the longer side shows extra ground.
    // Half sizes of 40 by 25 in a 1280 by 720 window allow 16 and 14.4 pixels a metre, and 14.4 is
    // used. Sizes count as at least 1, so the scale stays above zero.
    view.pixelsPerMetre =
        std::min(float(std::max(view.width, 1)) / (2 * halfWidth), float(std::max(view.height, 1)) / (2 * halfDepth));
    return view;
}

// Skipping an inactive node skips its children too. The lists receive plain pointers into the
// engine's nodes, which is why Draw clears and fills them again for each frame.
void Renderer::Scan(const engine::Node& node, size_t& order) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    for (const auto& c : node.Components()) {
        if (!c->IsAlive() || !c->IsEnabled()) continue;
        if (auto* r = dynamic_cast<const engine::MeshRenderer*>(c.get())) {
            engine::Vec3 p = node.WorldPosition(), s = node.WorldScale();
            // Height of the mesh's top above its centre: cylinders and capsules reach 1 before
            // scaling, a quad 0, the rest 0.5. With a centre at 1 and a vertical scale of 2, a box
            // tops out at 2 and a cylinder at 3. Rotation is not counted.
            float half =
                std::fabs(s.y) * (r->mesh == engine::MeshShape::cylinder || r->mesh == engine::MeshShape::capsule ? 1.0f
                                  : r->mesh == engine::MeshShape::quad                                            ? 0.0f
                                                                       : 0.5f);
            meshes.push_back({p.y + half, order++, &node, r});
        } else if (auto* map = dynamic_cast<const MiniMapKit::MapController*>(c.get())) {
            maps.push_back(map);
        }
    }
    for (const auto& child : node.Children()) Scan(*child, order);
}

void Renderer::Draw(const engine::Engine& engine) {
    counts = {};
    View view = ViewOf(engine);
    SDL_SetRenderDrawColor(sdl, kGround.r, kGround.g, kGround.b, kGround.a);
    SDL_RenderClear(sdl);

    meshes.clear();
    maps.clear();
    size_t order = 0;
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) Scan(*root, order);
    // The calls run from the bottom layer to the top one. The last Flush sends what is still
    // queued, before the text cache is told that the frame is over.
    DrawWorld(view);
    DrawUi(engine, view);
    DrawOverlays(engine, view);
    DrawAds(engine, view);
    Flush();
    text.EndFrame();
}

void Renderer::DrawWorld(const View& view) {
    // Lower tops are painted first, so taller things cover them. The sort is stable: meshes of
    // equal height keep their scan order and do not swap places between frames.
    std::stable_sort(meshes.begin(), meshes.end(), [](const Mesh& a, const Mesh& b) { return a.top < b.top; });
    for (const Mesh& m : meshes) DrawMesh(view, m);
    counts.meshes = meshes.size();
}

void Renderer::DrawMesh(const View& view, const Mesh& mesh) {
    const engine::Node& node = *mesh.node;
    const engine::Material* material = mesh.renderer->material.asset;
    SDL_Texture* texture = nullptr;
    SDL_Color color = kNoMaterial;
    if (material) {
        Color c = material->color;
        // The texture's colour tints the mesh even when its picture cannot be loaded, in which
        // case the mesh is drawn in that colour alone.
        if (material->texture) {
            c = Times(c, material->texture->color);
            texture = TextureOf(material->texture);
        }
        color = ToSdl(c);
    }
    if (color.a == 0) return;
    engine::Vec3 p = node.WorldPosition(), s = node.WorldScale();
    engine::Quat q = node.WorldRotation();
    // Takes a point of the mesh's flat middle plane, scales it, turns it and projects it. A tilted
    // mesh therefore looks shortened, and its height plays no part in the outline.
    auto corner = [&](float lx, float lz, float u, float v) {
        engine::Vec3 w = p + q.Rotate({lx * s.x, 0, lz * s.z});
        float px, py;
        view.WorldToPixels(w.x, w.z, px, py);
        return Vertex(px, py, color, u, v);
    };
    SDL_Color edge = Darker(color);
    if (mesh.renderer->mesh == engine::MeshShape::box || mesh.renderer->mesh == engine::MeshShape::quad) {
        SDL_Vertex a = corner(-0.5f, 0.5f, 0, 0), b = corner(0.5f, 0.5f, 1, 0), c = corner(0.5f, -0.5f, 1, 1),
                   d = corner(-0.5f, -0.5f, 0, 1);
        auto same = [](float u, float v) { return std::fabs(u - v) < 0.01f; };
        // True when the sides run along the screen's axes to within 0.01 pixel. A half turn passes
        // as well, with the corners swapped, which is why the fill below takes minimum and
        // absolute value.
        bool square = same(a.position.y, b.position.y) && same(b.position.x, c.position.x) &&
                      same(c.position.y, d.position.y) && same(d.position.x, a.position.x);
        float offsetU = material ? Fraction(material->offsetX) : 0,
              offsetV = material ? Fraction(material->offsetY) : 0;
        if (square && !texture) {
            float x0 = std::min(a.position.x, c.position.x), y0 = std::min(a.position.y, c.position.y);
            Quad({x0, y0, std::fabs(c.position.x - a.position.x), std::fabs(c.position.y - a.position.y)}, color);
        } else if (!texture || (offsetU == 0 && offsetV == 0)) {
            Triangle(a, b, c, texture);
            Triangle(a, c, d, texture);
        } else {
            // A scrolled texture wraps: the quad is cut where the texture's edge has moved to, and each
            // piece shows its own stretch of the texture. (t, w) run 0..1 across and down the quad.
            auto at = [&](float t, float w, float u, float v) { return corner(t - 0.5f, 0.5f - w, u, v); };
            // With offsetU 0.25 the cut lies at 0.75: the left piece shows the texture from 0.25
            // to 1 and the right one from 0 to 0.25. No piece asks for coordinates past the
            // texture's edge.
            const float cutsU[] = {0, 1 - offsetU, 1}, cutsV[] = {0, 1 - offsetV, 1};
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    float t0 = cutsU[i], t1 = cutsU[i + 1], w0 = cutsV[j], w1 = cutsV[j + 1];
                    // An axis that is not scrolled has its cut at 1, so its second piece has no
                    // size and is skipped.
                    if (t1 - t0 <= 0 || w1 - w0 <= 0) continue;
                    float u0 = i == 0 ? offsetU : 0, v0 = j == 0 ? offsetV : 0;
                    float u1 = u0 + (t1 - t0), v1 = v0 + (w1 - w0);
                    SDL_Vertex p00 = at(t0, w0, u0, v0), p10 = at(t1, w0, u1, v0), p11 = at(t1, w1, u1, v1),
                               p01 = at(t0, w1, u0, v1);
                    Triangle(p00, p10, p11, texture);
                    Triangle(p00, p11, p01, texture);
                }
            }
        }
        // Boxes get an outline and quads do not. It comes after the faces, so it lies on top of
        // them.
        if (mesh.renderer->mesh == engine::MeshShape::box) {
            const SDL_Vertex* ring[] = {&a, &b, &c, &d};
            for (int i = 0; i < 4; ++i) {
                const SDL_Vertex& from = *ring[i];
                const SDL_Vertex& to = *ring[(i + 1) % 4];
                Line(from.position.x, from.position.y, to.position.x, to.position.y, 1.5f, edge);
            }
        }
        return;
    }
    // The remaining shapes are drawn as an ellipse: a fan of kEllipseSegments slices round the
    // centre, stretched by the scale in corner. The last step is a full turn and meets the first
    // point, which closes the rim.
    SDL_Vertex centre = corner(0, 0, 0.5f, 0.5f);
    SDL_Vertex prev = corner(0, 0.5f, 0.5f, 0);
    for (int i = 1; i <= kEllipseSegments; ++i) {
        float t = 2 * kPi * float(i) / kEllipseSegments;
        float lx = 0.5f * std::sin(t), lz = 0.5f * std::cos(t);
        SDL_Vertex next = corner(lx, lz, 0.5f + lx, 0.5f - lz);
        Triangle(centre, prev, next, texture);
        Line(prev.position.x, prev.position.y, next.position.x, next.position.y, 1.5f, edge);
        prev = next;
    }
}

// Turns an item's rect from its canvas's own pixels into window pixels and reports the scale,
// which the labels need for their font size.
SDL_FRect Renderer::ItemRect(const engine::UiItem& item, const View& view, float& scale) const {
    const UiRect& r = item.rect;
    if (item.canvas->worldSpace) {
        engine::Vec3 at = item.canvas->GetNode().WorldPosition();
        float px, py;
        view.WorldToPixels(at.x, at.z, px, py);
        // A world canvas follows its node's position but takes the screen's scale, so the camera's
        // distance does not resize it. Its middle sits on the node: with a width of 200, a left of
        // 50, scale 2 and the node at 640, the item starts at 540.
        scale = view.screen.scale;
        float cx = item.canvas->referenceSize.width / 2, cy = item.canvas->referenceSize.height / 2;
        return {px + (r.left - cx) * scale, py + (r.top - cy) * scale, r.Width() * scale, r.Height() * scale};
    }
    // Two fits in a row: canvas into reference screen, then reference screen into window. With a
    // canvas scale of 0.5 and offset 10, then a window scale of 2 and no offset, a left of 100
    // lands at 120.
    engine::CanvasFit fit = engine::CanvasFit::Of(item.canvas->referenceSize, engine::kReferenceScreen);
    scale = fit.scale * view.screen.scale;
    return {(r.left * fit.scale + fit.offsetX) * view.screen.scale + view.screen.offsetX,
            (r.top * fit.scale + fit.offsetY) * view.screen.scale + view.screen.offsetY, r.Width() * scale,
            r.Height() * scale};
}

void Renderer::DrawUi(const engine::Engine& engine, const View& view) {
    engine.ui.Collect(engine, items);
    counts.uiItems = items.size();
    float scale = 1;
    // World-space canvases lie on the world, under every screen canvas.
    for (const auto& item : items)
        if (item.canvas->worldSpace) DrawItem(item, ItemRect(item, view, scale), scale);
    // A map whose node has no UI rect goes to the default place, beneath the screen canvases. One
    // that has a rect is drawn with its item in the loop below, so later items can cover it.
    for (const auto* map : maps)
        if (!engine::RectOf(map->GetNode())) {
            const UiRect& r = kDefaultMapRect;
            float s = view.screen.scale;
            DrawMap(engine, view, *map,
                    {r.left * s + view.screen.offsetX, r.top * s + view.screen.offsetY, r.Width() * s, r.Height() * s});
        }
    for (const auto& item : items) {
        if (item.canvas->worldSpace) continue;
        SDL_FRect rect = ItemRect(item, view, scale);
        DrawItem(item, rect, scale);
        if (auto* map = Enabled<MiniMapKit::MapController>(*item.node)) DrawMap(engine, view, *map, rect);
    }
}

// Parts that share a node stack in this order: image, raw image, text, link text. With drawText
// off, the pictures remain and the words are left out.
void Renderer::DrawItem(const engine::UiItem& item, const SDL_FRect& rect, float scale) {
    const engine::Node& node = *item.node;
    if (Enabled<engine::Image>(node)) DrawImage(item, rect);
    if (auto* raw = Enabled<engine::RawImage>(node)) {
        const engine::Texture* tex = raw->texture.asset;
        Quad(rect, ToSdl(tex ? tex->color : Color{}, item.alpha), TextureOf(tex));
    }
    if (!drawText) return;
    if (auto* label = Enabled<engine::Text>(node))
        DrawLabel(label->text, label->fontSize, label->color, item.alpha, int(label->alignment), rect, scale);
    if (auto* link = Enabled<engine::LinkText>(node)) DrawLinkText(*link, item, rect, scale);
}

// Line by line where the glyph layout breaks it, so each link shows where the hit test finds it.
void Renderer::DrawLinkText(const engine::LinkText& link, const engine::UiItem& item, const SDL_FRect& rect,
                            float scale) {
    // The layout runs on the text with its tags and in canvas pixels, as in Links; a different
    // size or rect in one of the two would part the drawn words from their hit areas.
    const std::string& all = link.text;
    render::LayOut(render::GlyphAtlas::Default(), all, kLinkFontSize, item.rect, engine::TextAnchor::MiddleCenter,
                   linkLayout);
    const auto& placed = linkLayout.placed;
    // Each line centred in a rect so wide that the label cache never wraps it again.
    const float wide = 65536;
    for (int l = 0; l < linkLayout.lines; ++l) {
        const render::TextLayout::Line& line = linkLayout.lineList[size_t(l)];
        if (line.begin == line.end) continue;
        // Glyphs remember their place in the tagged text, so a line is cut out of it from its
        // first glyph to the next line's first. The last line runs to the end of the text, and
        // StripLinks removes the tags each piece contains.
        size_t begin = placed[line.begin].source, end = line.end < placed.size() ? placed[line.end].source : all.size();
        float top = rect.y + (linkLayout.bounds.top + float(l) * linkLayout.lineHeight - item.rect.top) * scale;
        SDL_FRect at{rect.x + rect.w / 2 - wide / 2, top, wide, linkLayout.lineHeight * scale};
        DrawLabel(StripLinks(all.substr(begin, end - begin)), kLinkFontSize, Color{}, item.alpha,
                  int(engine::TextAnchor::MiddleCenter), at, scale);
    }
}

// Expects an item whose node has an Image, which DrawItem has checked.
void Renderer::DrawImage(const engine::UiItem& item, const SDL_FRect& rect) {
    const auto& image = *item.node->GetComponent<engine::Image>();
    Color c = image.color;
    const engine::Texture* tex = nullptr;
    if (const engine::Sprite* sprite = image.sprite.asset) {
        tex = sprite->texture;
        // A sprite's own colour comes first; the colour made from its name is used only when it
        // has neither colour nor texture.
        if (sprite->color)
            c = Times(c, *sprite->color);
        else if (!tex)
            c = Times(c, NamedColor(sprite->name));
    }
    if (tex) c = Times(c, tex->color);
    // A button shows its state on its own image.
    if (const auto* button = item.node->GetComponent<engine::Button>()) c = Times(c, button->Tint());
    SDL_Color color = ToSdl(c, item.alpha);
    SDL_Texture* texture = TextureOf(tex);
    float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0 || color.a == 0) return;
    switch (image.fillMethod) {
        case engine::FillMethod::Horizontal:
            // The texture is cut along with the rect, so the picture is uncovered and not
            // squeezed: a fill of 0.25 on a width of 200 shows the left 50 pixels and the left
            // quarter of the texture.
            Quad({rect.x, rect.y, rect.w * fill, rect.h}, color, texture, {0, 0, fill, 1});
            return;
        case engine::FillMethod::Vertical:
            // Fills from the bottom up: 0.25 of a height of 100 starts 75 pixels down, at 0.75 of
            // the texture.
            Quad({rect.x, rect.y + rect.h * (1 - fill), rect.w, rect.h * fill}, color, texture, {0, 1 - fill, 1, fill});
            return;
        case engine::FillMethod::Radial: break;
    }
    if (fill >= 1) {
        Quad(rect, color, texture);
        return;
    }
    // Clockwise from the top: a fan from the centre through the rect's edge, corners included, so
    // every edge between two fan points lies on the rect's border.
    float hw = rect.w / 2, hh = rect.h / 2, cx = rect.x + hw, cy = rect.y + hh;
    auto edgePoint = [&](float angle) {
        float dx = std::sin(angle), dy = -std::cos(angle);
        // Distance along the ray to the nearest side of the rect. A ray almost parallel to a pair
        // of sides never meets them, so the huge number leaves the choice to the other pair and
        // avoids a division by zero.
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        float x = cx + dx * t, y = cy + dy * t;
        return Vertex(x, y, color, rect.w > 0 ? (x - rect.x) / rect.w : 0, rect.h > 0 ? (y - rect.y) / rect.h : 0);
    };
    // Angle from straight up to the top right corner, 45 degrees for a square; the other corners
    // mirror it. At fill 0.5 a square uses 0, 45, 135 and 180 degrees, which makes three
    // triangles. Start, four corners and end fill the six slots at most.
    float cornerAngle = std::atan2(hw, hh);
    float end = fill * 2 * kPi;
    float angles[6] = {0};
    int n = 1;
    for (float a : {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle})
        if (a < end) angles[n++] = a;
    angles[n++] = end;
    SDL_Vertex centre = Vertex(cx, cy, color, 0.5f, 0.5f);
    for (int i = 0; i + 1 < n; ++i) Triangle(centre, edgePoint(angles[i]), edgePoint(angles[i + 1]), texture);
}

void Renderer::DrawLabel(std::string_view label, int fontSize, const Color& color, float alpha, int alignment,
                         const SDL_FRect& rect, float scale) {
    if (label.empty()) return;
    int pixelSize = std::clamp(int(std::lround(float(fontSize) * scale)), 1, kMaxPixelSize);
    // A box narrower than one font size gives no useful width to wrap at, so 0 is passed in its
    // place.
    int wrap = rect.w >= float(pixelSize) ? int(rect.w) : 0;
    TextCache::Align align = HorizontalOf(alignment);
    const TextCache::Label* l = text.Get(sdl, label, pixelSize, wrap, align);
    if (!l) return;
    // The label is copied to the screen at once, so triangles queued earlier must go out first or
    // they would cover it.
    Flush();
    int column = alignment % 3, row = alignment / 3;
    // A label larger than its box and centred in it sticks out equally on both sides; nothing here
    // clips it.
    float x = column == 0   ? rect.x
              : column == 1 ? rect.x + (rect.w - float(l->width)) / 2
                            : rect.x + rect.w - float(l->width);
    float y = row == 0   ? rect.y
              : row == 1 ? rect.y + (rect.h - float(l->height)) / 2
                         : rect.y + rect.h - float(l->height);
    SDL_Color c = ToSdl(color, alpha);
    // A soft shadow keeps a label legible over any ground.
    float shadow = std::max(1.0f, float(pixelSize) / 18);
    // Whole pixels keep the glyphs sharp, as the copy then needs no blending between neighbours.
    SDL_FRect at{std::round(x), std::round(y), float(l->width), float(l->height)};
    SDL_FRect under{at.x + shadow, at.y + shadow, at.w, at.h};
    // The shadow and the label are the same cached texture, which keeps its last tint, so both
    // passes set colour and alpha before they copy.
    SDL_SetTextureColorMod(l->texture, 0, 0, 0);
    SDL_SetTextureAlphaMod(l->texture, uint8_t(c.a / 2));
    SDL_RenderCopyF(sdl, l->texture, nullptr, &under);
    SDL_SetTextureColorMod(l->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(l->texture, c.a);
    SDL_RenderCopyF(sdl, l->texture, nullptr, &at);
    ++counts.labels;
}

void Renderer::DrawMap(const engine::Engine& engine, const View& view, const MiniMapKit::MapController& map,
                       const SDL_FRect& rect) {
    Quad(rect, {0, 0, 0, 120});
    SDL_Color frame{220, 220, 220, 200};
    Line(rect.x, rect.y, rect.x + rect.w, rect.y, 1.5f, frame);
    Line(rect.x + rect.w, rect.y, rect.x + rect.w, rect.y + rect.h, 1.5f, frame);
    Line(rect.x + rect.w, rect.y + rect.h, rect.x, rect.y + rect.h, 1.5f, frame);
    Line(rect.x, rect.y + rect.h, rect.x, rect.y, 1.5f, frame);
    // The map centres on the player, or on the middle of the view when there is none.
    float cx = view.centerX, cz = view.centerZ;
    if (map.player) {
        engine::Vec3 p = map.player->WorldPosition();
        cx = p.x;
        cz = p.z;
    }
    float half = std::min(rect.w, rect.h) / 2;
    float perMetre = half / kMapRadius;
    // The dot's half size: a map 220 pixels across has a half of 110 and gives 5, and small maps
    // never go below 3.
    float dot = std::max(3.0f, half / 22);
    float mx = rect.x + rect.w / 2, my = rect.y + rect.h / 2;
    for (const MiniMapKit::MapMarker* m : MiniMapKit::MapMarker::ShownMarkers(engine)) {
        engine::Vec3 p = m->Position();
        // World z grows upward on the map while window y grows downward, hence the minus.
        float x = mx + (p.x - cx) * perMetre, y = my - (p.z - cz) * perMetre;
        // A marker whose dot would cross the border is left out; it is not held at the edge.
        if (x - dot < rect.x || x + dot > rect.x + rect.w || y - dot < rect.y || y + dot > rect.y + rect.h) continue;
        Quad({x - dot, y - dot, 2 * dot, 2 * dot}, MarkerColor(*m));
    }
    // Drawn last, so the player's white dot stays visible over markers at the same spot.
    if (map.player) Quad({mx - dot, my - dot, 2 * dot, 2 * dot}, {255, 255, 255, 255});
}

void Renderer::DrawOverlays(const engine::Engine& engine, const View& view) {
    const engine::CanvasFit& s = view.screen;
    for (const engine::ScreenOverlay* overlay : engine.ui.Overlays()) {
        // The parts come in units of the reference screen and are moved into the window with its
        // fit, like the ads below.
        overlay->Parts(parts);
        for (const auto& part : parts) {
            SDL_FRect r{part.rect.left * s.scale + s.offsetX, part.rect.top * s.scale + s.offsetY,
                        part.rect.Width() * s.scale, part.rect.Height() * s.scale};
            if (part.color.a > 0) Quad(r, ToSdl(part.color));
            if (drawText && !part.text.empty())
                DrawLabel(part.text, part.fontSize, part.textColor, 1, int(engine::TextAnchor::MiddleCenter), r,
                          s.scale);
        }
    }
}

void Renderer::DrawAds(const engine::Engine& engine, const View& view) {
    ads.Collect(engine, adList);
    const engine::CanvasFit& s = view.screen;
    auto pixels = [&](const UiRect& r) {
        return SDL_FRect{r.left * s.scale + s.offsetX, r.top * s.scale + s.offsetY, r.Width() * s.scale,
                         r.Height() * s.scale};
    };
    auto label = [&](const std::string& t, int size, Color c, const SDL_FRect& r) {
        if (drawText) DrawLabel(t, size, c, 1, int(engine::TextAnchor::MiddleCenter), r, s.scale);
    };
    const Color dark{0.1f, 0.1f, 0.12f, 1}, light{1, 1, 1, 1};
    for (const AdView& ad : adList) {
        SDL_FRect r = pixels(ad.rect);
        if (ad.kind == AdView::Kind::Toast) {
            Quad(r, {25, 25, 28, 225});
            label(ad.detail, 22, light, r);
            continue;
        }
        // Kinds other than banner and rectangle get the dark panel, light words and larger type.
        bool full = ad.kind != AdView::Kind::Banner && ad.kind != AdView::Kind::Rectangle;
        Quad(r, full ? SDL_Color{18, 20, 26, 250} : SDL_Color{246, 240, 214, 255});
        SDL_Color edge{230, 150, 20, 255};
        Line(r.x, r.y, r.x + r.w, r.y, 3, edge);
        Line(r.x + r.w, r.y, r.x + r.w, r.y + r.h, 3, edge);
        Line(r.x + r.w, r.y + r.h, r.x, r.y + r.h, 3, edge);
        Line(r.x, r.y + r.h, r.x, r.y, 3, edge);
        float titleSize = full ? 48 : 26;
        // The title takes the upper share and the detail what is left: a banner 50 pixels high
        // splits into 30 and 20. A full ad keeps its detail in a strip of 60 pixels just beneath
        // the title.
        SDL_FRect top{r.x, r.y, r.w, full ? r.h * 0.55f : r.h * 0.6f}, bottom{r.x, top.y + top.h, r.w, r.h - top.h};
        label(ad.title, int(titleSize), full ? light : dark, top);
        label(ad.detail, full ? 30 : 16, full ? light : dark, full ? SDL_FRect{r.x, top.y + top.h, r.w, 60} : bottom);
        if (ad.HasClose()) {
            SDL_FRect c = pixels(ad.close);
            Quad(c, {220, 220, 220, 255});
            label("X", 36, dark, c);
        }
    }
}

// Collects the items itself, so it needs no Draw beforehand. It overwrites the shared item list
// and must not be called while DrawUi walks it.
void Renderer::Links(const engine::Engine& engine, std::vector<LinkArea>& out) {
    out.clear();
    engine.ui.Collect(engine, items);
    for (size_t i = 0; i < items.size(); ++i) {
        const engine::UiItem& item = items[i];
        auto* label = item.node->GetComponent<engine::LinkText>();
        if (!label || !label->IsEnabled() || item.canvas->worldSpace) continue;
        // Laid out in the label's canvas pixels as DrawLinkText draws it, so a link's words are found
        // on every line they wrap onto.
        render::LayOut(render::GlyphAtlas::Default(), label->text, kLinkFontSize, item.rect,
                       engine::TextAnchor::MiddleCenter, linkLayout);
        engine::CanvasFit fit = engine::CanvasFit::Of(item.canvas->referenceSize, engine::kReferenceScreen);
        // Areas are in reference-screen units, not window pixels, so callers must bring their
        // point into the same units. A link wrapped over two lines gives two areas with one name,
        // and the item's index tells which area was drawn later.
        for (const render::TextLayout::Link& link : linkLayout.links)
            for (const UiRect& r : linkLayout.RectsOf(link))
                out.push_back({label,
                               std::string(link.name),
                               {r.left * fit.scale + fit.offsetX, r.top * fit.scale + fit.offsetY,
                                r.right * fit.scale + fit.offsetX, r.bottom * fit.scale + fit.offsetY},
                               i});
    }
}

bool Renderer::ReadPixels(Pixels& out, std::string& why) {
    // Queued triangles are not in the picture yet. The read must also come before the frame is
    // presented, since SDL does not keep the drawn picture after that.
    Flush();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) {
        why = std::string("no output to read: ") + SDL_GetError();
        return false;
    }
    out.width = w;
    out.height = h;
    // Four bytes a pixel in rows without padding: 1280 by 720 takes 3,686,400. The first factor is
    // widened so the product is not computed as int.
    out.rgba.resize(size_t(w) * h * 4);
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) != 0) {
        why = std::string("cannot read the picture: ") + SDL_GetError();
        return false;
    }
    return true;
}

void Renderer::Triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, SDL_Texture* texture) {
    // Opaque triangles are copied, not blended: a batch holds one kind or the other.
    bool opaque = a.color.a == 255 && b.color.a == 255 && c.color.a == 255;
    // The old batch must go out before the two fields below change, because Flush draws with them.
    if (texture != batchTexture || (!batch.empty() && opaque != batchOpaque)) Flush();
    batchTexture = texture;
    batchOpaque = opaque;
    batch.push_back(a);
    batch.push_back(b);
    batch.push_back(c);
}

void Renderer::Quad(const SDL_FRect& r, SDL_Color color, SDL_Texture* texture, SDL_FRect uv) {
    if (r.w <= 0 || r.h <= 0) return;
    if (!texture) {
        // SDL fills a plain rectangle row by row, far faster than it rasterises two triangles.
        Flush();
        // An opaque fill simply replaces what is there, so blending is spared.
        SDL_SetRenderDrawBlendMode(sdl, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(sdl, &r);
        ++counts.batches;
        return;
    }
    // The uv rect holds a start and a size as fractions of the texture, not two corners.
    SDL_Vertex a = Vertex(r.x, r.y, color, uv.x, uv.y), b = Vertex(r.x + r.w, r.y, color, uv.x + uv.w, uv.y),
               c = Vertex(r.x + r.w, r.y + r.h, color, uv.x + uv.w, uv.y + uv.h),
               d = Vertex(r.x, r.y + r.h, color, uv.x, uv.y + uv.h);
    Triangle(a, b, c, texture);
    Triangle(a, c, d, texture);
}

void Renderer::Line(float x0, float y0, float x1, float y1, float width, SDL_Color color) {
    float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    if (std::fabs(dx) < 0.01f || std::fabs(dy) < 0.01f) {
        float h = width / 2;
        // Grown by half the width at both ends, so the sides of a frame meet at the corners: from
        // 0,0 to 100,0 at width 2 the bar starts at -1,-1 and measures 102 by 2.
        Quad({std::min(x0, x1) - h, std::min(y0, y1) - h, std::fabs(dx) + width, std::fabs(dy) + width}, color);
        return;
    }
    // A vector across the line, half its width long: from 0,0 to 30,40 at width 10 it is -4,3, and
    // the four corners lie on either side of the ends.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    SDL_Vertex a = Vertex(x0 + nx, y0 + ny, color), b = Vertex(x1 + nx, y1 + ny, color),
               c = Vertex(x1 - nx, y1 - ny, color), d = Vertex(x0 - nx, y0 - ny, color);
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void Renderer::Flush() {
    if (batch.empty()) return;
    // Blending is skipped only without a texture, for a texture can have transparent pixels even
    // when its vertices are opaque.
    SDL_SetRenderDrawBlendMode(sdl, batchOpaque && !batchTexture ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl, batchTexture, batch.data(), int(batch.size()), nullptr, 0);
    counts.triangles += batch.size() / 3;
    ++counts.batches;
    batch.clear();
}

SDL_Texture* Renderer::TextureOf(const engine::Texture* texture) {
    // Null tells the caller to draw in plain colour; a texture without a file is a normal case and
    // is not reported.
    if (!texture || texture->file.empty()) return nullptr;
    auto it = files.find(texture->file);
    // The hit may be a null kept from a failed load, so a bad file is not read again on each
    // frame.
    if (it != files.end()) return it->second;
    SDL_Texture* made = nullptr;
    Pixels pixels;
    std::string why;
    std::filesystem::path path = assetsDir / texture->file;
    if (ReadPng(path, pixels, why)) {
        made = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pixels.width, pixels.height);
        if (made) {
            SDL_UpdateTexture(made, nullptr, pixels.rgba.data(), pixels.width * 4);
            SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
        } else {
            why = SDL_GetError();
        }
    }
    // Said once: the texture draws in its colour alone from then on.
    if (!made) err << "window: texture " << texture->name << ": " << path.string() << ": " << why << '\n';
    // Stored by file name, so textures that name the same file share one SDL texture, owned by
    // this map and freed in the destructor.
    files[texture->file] = made;
    return made;
}

}  // namespace window
