/*
 * Turns engine colours, object names and link-marked text into plain values for drawing, and draws
 * the mini-map, the screen overlays and the ads. The three Renderer methods add quads, lines and
 * labels to the shared batch back to front, so the order of their calls is the order of the
 * layers. Overlays and ads arrive in reference-screen pixels and are scaled and shifted by
 * view.screen, while DrawMap takes a rect already in output pixels. DrawAds reads adList as it
 * stands, so the list has to be filled before the call.
 */
#include "platform/render/RendererParts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/render/Renderer.h"

namespace render {

using engine::Color;
using engine::UiRect;

namespace {

constexpr float kPi = 3.14159265358979f;

// Clamping comes before the cast, so a channel above 1 saturates at 255 instead of wrapping round.
// 0.5 gives 127.5, which rounds to 128.
uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// "#rrggbb", or nothing.
bool ParseHexColor(const std::string& text, Rgba& out) {
    // The length check keeps every substr below inside the text.
    if (text.size() != 7 || text[0] != '#') return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        std::string pair = text.substr(1 + 2 * i, 2);
        long n = std::strtol(pair.c_str(), &end, 16);
        // Both characters have to be consumed as hex digits, so "#12g400" fails on its second
        // pair.
        if (end != pair.c_str() + 2) return false;
        v[i] = int(n);
    }
    // Written only once all three pairs have parsed, so a failed call leaves out untouched.
    // "#ff8000" gives 255, 128, 0.
    out = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), 255};
    return true;
}

// A marker's own colour wins over its kind; an unknown kind falls through to near white.
Rgba MarkerColor(const MiniMapKit::MapMarker& m) {
    Rgba c;
    if (ParseHexColor(m.color, c)) return c;
    if (m.kind == "enemy") return {230, 60, 50, 255};
    if (m.kind == "base") return {240, 150, 40, 255};
    if (m.kind == "player") return {80, 220, 90, 255};
    if (m.kind == "pickup") return {250, 220, 60, 255};
    return {235, 235, 235, 255};
}

}  // namespace

// alpha multiplies the colour's own opacity: 0.5 on a colour with a = 0.5 gives 0.25, stored as
// 64.
Rgba ToRgba(const Color& c, float alpha) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }

// Picks a colour from words inside the name, or from a hash of the name when no word matches, so
// the same name gets the same colour in every frame.
Color NamedColor(const std::string& name) {
    // Any case matches; searched in place, since this runs for images every frame.
    auto has = [&](std::string_view word) {
        // Only the name's character is lowered, so the words in the table must be in lower case.
        auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
        return std::search(name.begin(), name.end(), word.begin(), word.end(), same) != name.end();
    };
    struct Tone {
        const char* word;
        Color color;
    };
    // Order matters, as the first word found anywhere in the name wins: "BluePanel" turns blue,
    // not panel grey, because "blue" stands earlier.
    static const Tone tones[] = {
        {"dim", {0, 0, 0, 0.55f}},
        {"hint", {1, 1, 1, 1}},  // a hint's highlight keeps the scene's colour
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
    // FNV-1a over the lowered name, so names that differ only in case share a colour.
    uint32_t hash = 2166136261u;
    for (char ch : name) hash = (hash ^ uint8_t(std::tolower(static_cast<unsigned char>(ch)))) * 16777619u;
    // An HSV conversion with fixed value 0.55 and saturation 0.4, which keeps each channel between
    // 0.33 and 0.55. A hash giving 90 degrees has hue 1.5, c = 0.22 and x = 0.11, and ends as
    // (0.44, 0.55, 0.33).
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

// A fan from the centre through the rect's edge, corners included, so every edge between two fan
// points lies on the rect's border.
void RadialFill(UiBatch& batch, const Rect& rect, float fill, Rgba color, GLuint texture) {
    float hw = rect.w / 2, hh = rect.h / 2, cx = rect.x + hw, cy = rect.y + hh;
    // Angle 0 points straight up and grows clockwise, since y runs down. The ray stops at
    // whichever side it meets first; the 1e30 stands in for a side it runs parallel to.
    auto edgePoint = [&](float angle) {
        float dx = std::sin(angle), dy = -std::cos(angle);
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        float x = cx + dx * t, y = cy + dy * t;
        return UiVertex{x, y, rect.w > 0 ? (x - rect.x) / rect.w : 0, rect.h > 0 ? (y - rect.y) / rect.h : 0, color, 0};
    };
    // The angle from straight up to the top right corner, 45 degrees for a square; the other three
    // corners mirror it.
    float cornerAngle = std::atan2(hw, hh);
    float end = fill * 2 * kPi;
    // Room for the start, four corners and the end. A square filled to 0.25 uses 0, 45 and 90
    // degrees, so two triangles cover its top right quarter.
    float angles[6] = {0};
    int n = 1;
    for (float a : {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle})
        if (a < end) angles[n++] = a;
    angles[n++] = end;
    UiVertex centre{cx, cy, 0.5f, 0.5f, color, 0};
    for (int i = 0; i + 1 < n; ++i) batch.Triangle(centre, edgePoint(angles[i]), edgePoint(angles[i + 1]), texture);
}

// The lower edge of the lowest banner that touches the top of the screen, within half a pixel, in
// the units of ad.rect; 0 when there is none.
float BannerBottom(const std::vector<AdView>& ads) {
    float bottom = 0;
    for (const AdView& ad : ads)
        if (ad.kind == AdView::Kind::Banner && ad.rect.top <= 0.5f) bottom = std::max(bottom, ad.rect.bottom);
    return bottom;
}

// Spans are offsets into the returned text, not the input: a<link="x">go</link>b returns "agob"
// with x from 1 to 3. They are appended to links, which is not cleared here.
std::string StripLinks(const std::string& text, std::vector<LinkSpan>* links) {
    std::string out;
    out.reserve(text.size());
    std::string open;  // the name of the link being read
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 6, "<link=") == 0) {
            // Without a closing '>' the mark is no link, and its characters are copied as ordinary
            // text.
            size_t close = text.find('>', i + 6);
            if (close != std::string::npos) {
                std::string name = text.substr(i + 6, close - i - 6);
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                    name = name.substr(1, name.size() - 2);
                // The span starts empty; its end is set when the link closes or the text runs out.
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

void Renderer::DrawMap(const engine::Engine& engine, const View& view, const MiniMapKit::MapController& map,
                       const Rect& rect) {
    batch.Quad(rect, {0, 0, 0, 120});
    Rgba frame{220, 220, 220, 200};
    batch.Line(rect.x, rect.y, rect.x + rect.w, rect.y, 1.5f, frame);
    batch.Line(rect.x + rect.w, rect.y, rect.x + rect.w, rect.y + rect.h, 1.5f, frame);
    batch.Line(rect.x + rect.w, rect.y + rect.h, rect.x, rect.y + rect.h, 1.5f, frame);
    batch.Line(rect.x, rect.y + rect.h, rect.x, rect.y, 1.5f, frame);
    // The map centres on the player, else on the camera, else on the world's origin.
    float cx = view.camera ? view.camera->eye.x : 0, cz = view.camera ? view.camera->eye.z : 0;
    if (map.player) {
        engine::Vec3 p = map.player->WorldPosition();
        cx = p.x;
        cz = p.z;
    }
    float half = std::min(rect.w, rect.h) / 2;
    // The shorter side sets the scale. On a map 200 pixels square a metre is 1.67 pixels, so a
    // marker 30 m away along +z lies 50 pixels above the centre.
    float perMetre = half / kMapRadius;
    float dot = std::max(3.0f, half / 22);
    float mx = rect.x + rect.w / 2, my = rect.y + rect.h / 2;
    MiniMapKit::MapMarker::ShownMarkers(engine, markers);
    for (const MiniMapKit::MapMarker* m : markers) {
        engine::Vec3 p = m->Position();
        float x = mx + (p.x - cx) * perMetre, y = my - (p.z - cz) * perMetre;
        // A marker is dropped as soon as its square would cross the border, so none sticks out of
        // the map or is cut.
        if (x - dot < rect.x || x + dot > rect.x + rect.w || y - dot < rect.y || y + dot > rect.y + rect.h) continue;
        batch.Quad({x - dot, y - dot, 2 * dot, 2 * dot}, MarkerColor(*m));
    }
    // Drawn last, so the player's square stays on top of markers close by.
    if (map.player) batch.Quad({mx - dot, my - dot, 2 * dot, 2 * dot}, {255, 255, 255, 255});
}

void Renderer::DrawOverlays(const engine::Engine& engine, const View& view) {
    const engine::CanvasFit& s = view.screen;
    for (const engine::ScreenOverlay* overlay : engine.ui.Overlays()) {
        overlay->Parts(parts);
        for (const auto& part : parts) {
            Rect r{part.rect.left * s.scale + s.offsetX, part.rect.top * s.scale + s.offsetY,
                   part.rect.Width() * s.scale, part.rect.Height() * s.scale};
            // A fully transparent part adds no quad, but its text is still drawn.
            if (part.color.a > 0) batch.Quad(r, ToRgba(part.color));
            if (drawText && !part.text.empty())
                DrawLabel(part.text, part.fontSize, part.textColor, 1, int(engine::TextAnchor::MiddleCenter), r,
                          s.scale);
        }
    }
}

void Renderer::DrawAds(const View& view) {
    const engine::CanvasFit& s = view.screen;
    auto pixels = [&](const UiRect& r) {
        return Rect{r.left * s.scale + s.offsetX, r.top * s.scale + s.offsetY, r.Width() * s.scale,
                    r.Height() * s.scale};
    };
    auto label = [&](const std::string& t, int size, Color c, const Rect& r) {
        if (drawText) DrawLabel(t, size, c, 1, int(engine::TextAnchor::MiddleCenter), r, s.scale);
    };
    const Color dark{0.1f, 0.1f, 0.12f, 1}, light{1, 1, 1, 1};
    for (const AdView& ad : adList) {
        Rect r = pixels(ad.rect);
        // A toast shows its detail alone, with no border, title or close button.
        if (ad.kind == AdView::Kind::Toast) {
            batch.Quad(r, {25, 25, 28, 225});
            label(ad.detail, 22, light, r);
            continue;
        }
        // Every kind left besides banners and rectangles gets the dark backing and the larger
        // type.
        bool full = ad.kind != AdView::Kind::Banner && ad.kind != AdView::Kind::Rectangle;
        batch.Quad(r, full ? Rgba{18, 20, 26, 250} : Rgba{246, 240, 214, 255});
        Rgba edge{230, 150, 20, 255};
        batch.Line(r.x, r.y, r.x + r.w, r.y, 3, edge);
        batch.Line(r.x + r.w, r.y, r.x + r.w, r.y + r.h, 3, edge);
        batch.Line(r.x + r.w, r.y + r.h, r.x, r.y + r.h, 3, edge);
        batch.Line(r.x, r.y + r.h, r.x, r.y, 3, edge);
        float titleSize = full ? 48 : 26;
        Rect top{r.x, r.y, r.w, full ? r.h * 0.55f : r.h * 0.6f}, bottom{r.x, top.y + top.h, r.w, r.h - top.h};
        label(ad.title, int(titleSize), full ? light : dark, top);
        label(ad.detail, full ? 30 : 16, full ? light : dark, full ? Rect{r.x, top.y + top.h, r.w, 60} : bottom);
        if (ad.HasClose()) {
            Rect c = pixels(ad.close);
            batch.Quad(c, {220, 220, 220, 255});
            label("X", 36, dark, c);
        }
    }
}

}  // namespace render
