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

constexpr int kMaxPixelSize = 256;
// Rich-text labels have no size of their own.
constexpr int kLinkFontSize = 24;
// A label's texture not drawn for this many frames is let go.
constexpr uint64_t kKeepLabelFrames = 240;

template <class T>
const T* Enabled(const engine::Node& node) {
    const T* c = node.GetComponent<T>();
    return c && c->IsEnabled() ? c : nullptr;
}

TextSource::Align HorizontalOf(int alignment) {
    int column = alignment % 3;
    return column == 0 ? TextSource::Align::Left : column == 1 ? TextSource::Align::Center : TextSource::Align::Right;
}

}  // namespace

Renderer::Renderer(TextSource& text, Textures::FileReader files, OutputSize size, std::ostream& err)
    : text(text), outputSize(std::move(size)), err(err), textures(std::move(files), err), world(textures) {
    std::string why;
    if (!world.Init(why) || !batch.Init(textures.White(), why)) throw RenderError("cannot draw with GL: " + why);
}

Renderer::~Renderer() {
    for (auto& [id, label] : labels) glDeleteTextures(1, &label.id);
}

View Renderer::MakeView(const engine::Engine& engine, float bannerBottom) {
    View view;
    outputSize(view.width, view.height);
    view.screen = engine::CanvasFit::Of(engine::kReferenceScreen, {float(view.width), float(view.height)});
    float top = bannerBottom > 0
                    ? std::clamp(view.screen.offsetY + bannerBottom * view.screen.scale, 0.0f, float(view.height))
                    : 0.0f;
    view.world = {0, top, float(view.width), float(view.height) - top};
    if (const engine::Camera* camera = engine::Camera::Main(engine); camera && view.world.w > 0 && view.world.h > 0)
        view.camera = CameraView::Of(*camera, view.world.w / view.world.h);
    return view;
}

View Renderer::ViewOf(const engine::Engine& engine) { return MakeView(engine, BannerBottom(adList)); }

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
    ads.Collect(engine, adList);
    View view = MakeView(engine, BannerBottom(adList));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, view.width, view.height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kGround.r / 255.0f, kGround.g / 255.0f, kGround.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (view.camera) {
        // GL counts rows from the bottom.
        world.Draw(engine, *view.camera, int(view.world.x), int(std::lround(view.height - view.world.y - view.world.h)),
                   int(view.world.w), int(std::lround(view.world.h)));
        counts.meshes = world.Instances();
        counts.drawCalls = world.DrawCalls();
        glViewport(0, 0, view.width, view.height);
    }
    maps.clear();
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) FindMaps(*root);
    batch.Begin(view.width, view.height);
    DrawUi(engine, view);
    DrawOverlays(engine, view);
    DrawAds(view);
    batch.Flush();
    counts.triangles = batch.triangles;
    counts.batches = batch.batches;
    counts.drawCalls += batch.batches;
    text.EndFrame();
    if (frame % 60 == 0)
        for (auto it = labels.begin(); it != labels.end();) {
            if (frame - it->second.lastFrame > kKeepLabelFrames) {
                glDeleteTextures(1, &it->second.id);
                it = labels.erase(it);
            } else {
                ++it;
            }
        }
#ifndef NDEBUG
    frameErrors = GlErrors();
    if (!frameErrors.empty()) err << "render: GL errors in a frame: " << frameErrors << '\n';
#endif
}

bool Renderer::ItemRect(const engine::UiItem& item, const View& view, Rect& rect, float& scale) const {
    const UiRect& r = item.rect;
    if (item.canvas->worldSpace) {
        float vx = 0, vy = 0;
        if (!view.camera || !view.camera->ToViewport(item.canvas->GetNode().WorldPosition(), vx, vy)) return false;
        float px = view.world.x + vx * view.world.w, py = view.world.y + vy * view.world.h;
        scale = view.screen.scale;
        float cx = item.canvas->referenceSize.width / 2, cy = item.canvas->referenceSize.height / 2;
        rect = {px + (r.left - cx) * scale, py + (r.top - cy) * scale, r.Width() * scale, r.Height() * scale};
        return true;
    }
    engine::CanvasFit fit = engine::CanvasFit::Of(item.canvas->referenceSize, engine::kReferenceScreen);
    scale = fit.scale * view.screen.scale;
    rect = {(r.left * fit.scale + fit.offsetX) * view.screen.scale + view.screen.offsetX,
            (r.top * fit.scale + fit.offsetY) * view.screen.scale + view.screen.offsetY, r.Width() * scale,
            r.Height() * scale};
    return true;
}

void Renderer::DrawUi(const engine::Engine& engine, const View& view) {
    engine.ui.Collect(engine, items);
    counts.uiItems = items.size();
    float scale = 1;
    Rect rect;
    // World-space canvases lie on the world, under every screen canvas.
    for (const auto& item : items)
        if (item.canvas->worldSpace && ItemRect(item, view, rect, scale)) DrawItem(item, rect, scale);
    for (const auto* map : maps)
        if (!engine::RectOf(map->GetNode())) {
            const UiRect& r = kDefaultMapRect;
            float s = view.screen.scale;
            DrawMap(engine, view, *map,
                    {r.left * s + view.screen.offsetX, r.top * s + view.screen.offsetY, r.Width() * s, r.Height() * s});
        }
    for (const auto& item : items) {
        if (item.canvas->worldSpace || !ItemRect(item, view, rect, scale)) continue;
        DrawItem(item, rect, scale);
        if (auto* map = Enabled<MiniMapKit::MapController>(*item.node)) DrawMap(engine, view, *map, rect);
    }
}

void Renderer::DrawItem(const engine::UiItem& item, const Rect& rect, float scale) {
    const engine::Node& node = *item.node;
    if (Enabled<engine::Image>(node)) DrawImage(item, rect);
    if (auto* raw = Enabled<engine::RawImage>(node)) {
        const engine::Texture* tex = raw->texture.asset;
        batch.Quad(rect, ToRgba(tex ? tex->color : Color{}, item.alpha), textures.Of(tex));
    }
    if (!drawText) return;
    if (auto* label = Enabled<engine::Text>(node))
        DrawLabel(label->text, label->fontSize, label->color, item.alpha, int(label->alignment), rect, scale);
    if (auto* link = Enabled<engine::LinkText>(node)) DrawLinkText(*link, item, rect, scale);
}

// Line by line where the glyph layout breaks it, so each link shows where the hit test finds it.
void Renderer::DrawLinkText(const engine::LinkText& link, const engine::UiItem& item, const Rect& rect, float scale) {
    const std::string& all = link.text;
    LayOut(GlyphAtlas::Default(), all, kLinkFontSize, item.rect, engine::TextAnchor::MiddleCenter, linkLayout);
    const auto& placed = linkLayout.placed;
    // Each line as one label (never wrapped again), centred on the label's middle.
    const float wide = 65536;
    for (int l = 0; l < linkLayout.lines; ++l) {
        const TextLayout::Line& line = linkLayout.lineList[size_t(l)];
        if (line.begin == line.end) continue;
        size_t begin = placed[line.begin].source, end = line.end < placed.size() ? placed[line.end].source : all.size();
        float top = rect.y + (linkLayout.bounds.top + float(l) * linkLayout.lineHeight - item.rect.top) * scale;
        Rect at{rect.x + rect.w / 2 - wide / 2, top, wide, linkLayout.lineHeight * scale};
        DrawLabel(StripLinks(all.substr(begin, end - begin)), kLinkFontSize, Color{}, item.alpha,
                  int(engine::TextAnchor::MiddleCenter), at, scale, false);
    }
}

void Renderer::DrawImage(const engine::UiItem& item, const Rect& rect) {
    const auto& image = *item.node->GetComponent<engine::Image>();
    Color c = image.color;
    const engine::Texture* tex = nullptr;
    if (const engine::Sprite* sprite = image.sprite.asset) {
        tex = sprite->texture;
        if (sprite->color)
            c = Times(c, *sprite->color);
        else if (!tex)
            c = Times(c, NamedColor(sprite->name));
    }
    if (tex) c = Times(c, tex->color);
    // A button shows its state on its own image.
    if (const auto* button = item.node->GetComponent<engine::Button>()) c = Times(c, button->Tint());
    Rgba color = ToRgba(c, item.alpha);
    float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0 || color.a == 0) return;
    GLuint texture = textures.Of(tex);
    switch (image.fillMethod) {
        case engine::FillMethod::Horizontal:
            batch.Quad({rect.x, rect.y, rect.w * fill, rect.h}, color, texture, {0, 0, fill, 1});
            return;
        case engine::FillMethod::Vertical:
            batch.Quad({rect.x, rect.y + rect.h * (1 - fill), rect.w, rect.h * fill}, color, texture,
                       {0, 1 - fill, 1, fill});
            return;
        case engine::FillMethod::Radial: break;
    }
    if (fill >= 1) {
        batch.Quad(rect, color, texture);
        return;
    }
    RadialFill(batch, rect, fill, color, texture);
}

GLuint Renderer::LabelTexture(const TextSource::Label& label) {
    auto [it, made] = labels.try_emplace(label.id, LabelTex{0, frame});
    if (made) it->second.id = Textures::Make(label.pixels, true, false);
    it->second.lastFrame = frame;
    return it->second.id;
}

void Renderer::DrawLabel(std::string_view label, int fontSize, const Color& color, float alpha, int alignment,
                         const Rect& rect, float scale, bool wrapToRect) {
    if (label.empty()) return;
    int pixelSize = std::clamp(int(std::lround(float(fontSize) * scale)), 1, kMaxPixelSize);
    // A wrapped label is as wide as its wrap: a line laid out already is not wrapped again.
    int wrap = wrapToRect && rect.w >= float(pixelSize) ? int(rect.w) : 0;
    const TextSource::Label* l = text.Get(label, pixelSize, wrap, HorizontalOf(alignment));
    if (!l) return;
    float w = float(l->pixels.width), h = float(l->pixels.height);
    int column = alignment % 3, row = alignment / 3;
    float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.w - w) / 2 : rect.x + rect.w - w;
    float y = row == 0 ? rect.y : row == 1 ? rect.y + (rect.h - h) / 2 : rect.y + rect.h - h;
    Rgba c = ToRgba(color, alpha);
    GLuint texture = LabelTexture(*l);
    // A soft shadow keeps a label legible over any ground.
    float shadow = std::max(1.0f, float(pixelSize) / 18);
    Rect at{std::round(x), std::round(y), w, h};
    batch.Quad({at.x + shadow, at.y + shadow, w, h}, Rgba{0, 0, 0, uint8_t(c.a / 2)}, texture);
    batch.Quad(at, c, texture);
    ++counts.labels;
}

void Renderer::Links(const engine::Engine& engine, std::vector<LinkArea>& out) {
    out.clear();
    engine.ui.Collect(engine, items);
    for (size_t i = 0; i < items.size(); ++i) {
        const engine::UiItem& item = items[i];
        auto* label = item.node->GetComponent<engine::LinkText>();
        if (!label || !label->IsEnabled() || item.canvas->worldSpace) continue;
        // Laid out in the label's canvas pixels as DrawLinkText draws it, so a link's words are found
        // on every line they wrap onto.
        LayOut(GlyphAtlas::Default(), label->text, kLinkFontSize, item.rect, engine::TextAnchor::MiddleCenter,
               linkLayout);
        engine::CanvasFit fit = engine::CanvasFit::Of(item.canvas->referenceSize, engine::kReferenceScreen);
        for (const TextLayout::Link& link : linkLayout.links)
            for (const UiRect& r : linkLayout.RectsOf(link))
                out.push_back({label,
                               std::string(link.name),
                               {r.left * fit.scale + fit.offsetX, r.top * fit.scale + fit.offsetY,
                                r.right * fit.scale + fit.offsetX, r.bottom * fit.scale + fit.offsetY},
                               i});
    }
}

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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (std::string e = GlErrors(); !e.empty()) {
        why = "cannot read the picture: " + e;
        return false;
    }
    // GL's rows run bottom up; a picture's top down.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> swap(row);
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
