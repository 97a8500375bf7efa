// The skin of the screen canvases' images: what each image is dressed as, read from its sprite and
// its node alone, and how each look is drawn.

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/InputKit.h"
#include "platform/render/Icons.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererParts.h"

namespace render {

using engine::Color;

namespace {

bool IsPanelSprite(std::string_view s) {
    return s == "PanelFrame" || s == "PanelBackground" || s == "MessageBox" || s == "PriceTag";
}

// A child that makes a dark veil a dialog's: a panel box or a button of its own.
bool HoldsDialog(const engine::Node& node) {
    for (const auto& child : node.Children()) {
        if (!child->ActiveSelf()) continue;
        if (child->GetComponent<engine::Button>()) return true;
        if (const auto* image = child->GetComponent<engine::Image>())
            if (image->sprite.asset && IsPanelSprite(image->sprite.asset->name)) return true;
    }
    return false;
}

bool IsStick(const engine::Node& node) {
    if (node.GetComponent<InputKit::VirtualStick>()) return true;
    return node.Parent() && node.Parent()->GetComponent<InputKit::VirtualStick>();
}

uint8_t Scale(uint8_t v, float k) { return uint8_t(std::clamp(std::lround(v * k), 0L, 255L)); }

// The padlock on a dark disc a little larger than `rect`, centred on it.
void LockDisc(UiBatch& batch, const Rect& rect, float scale, float alpha) {
    float side = std::min(rect.w, rect.h) * 1.15f;
    Rect disc{rect.x + (rect.w - side) / 2, rect.y + (rect.h - side) / 2, side, side};
    batch.RoundBox(disc, side / 2, ToRgba({0.1f, 0.1f, 0.12f, 0.9f}, alpha));
    batch.RoundRing(disc, side / 2, 1.5f * scale, ToRgba({1, 0.8f, 0.3f, 0.6f}, alpha));
    Rect inner{rect.x + rect.w * 0.18f, rect.y + rect.h * 0.16f, rect.w * 0.64f, rect.h * 0.64f};
    DrawIcon(batch, Icon::Lock, inner, alpha);
}

}  // namespace

Look LookOf(const engine::Node& node, const engine::Sprite* sprite, bool textured, bool fullScreen,
            const Color& color) {
    std::string_view name = sprite ? std::string_view(sprite->name) : std::string_view();
    if (LoadingTheatre(name) >= 0) return Look::Loading;
    if (IconOf(name) != Icon::None) return Look::Icon;
    if (IsStick(node)) return Look::Round;
    if (name == "HintRing") return Look::Highlight;
    // A see-through veil that takes a tap anywhere (a hint's) is no button to look at.
    if (node.GetComponent<engine::Button>()) return fullScreen || (!sprite && color.a < 1) ? Look::Plain : Look::Button;
    bool dark = color.r + color.g + color.b < 0.45f;
    if ((name.empty() || name == "Dim") && !textured && fullScreen && dark && color.a < 1 && HoldsDialog(node))
        return Look::Dim;
    if (fullScreen) return Look::Plain;
    if (IsPanelSprite(name) || name == "MissionFrame" || name == "LevelFrame") return Look::Panel;
    // A colour of the scene's own stays as it is drawn, but for a label's backing; a sprite without
    // art of its own is the skin's to dress.
    if (!sprite) return node.GetComponent<engine::Text>() ? Look::Rounded : Look::Plain;
    return textured ? Look::Plain : Look::Rounded;
}

void Renderer::DrawImage(const engine::UiItem& item, const Rect& rect, float scale, const View& view) {
    const auto& image = *item.node->GetComponent<engine::Image>();
    Color c = image.color;
    const engine::Texture* tex = nullptr;
    const engine::Sprite* sprite = image.sprite.asset;
    if (sprite) {
        tex = sprite->texture;
        if (sprite->color)
            c = Times(c, *sprite->color);
        else if (!tex)
            c = Times(c, NamedColor(sprite->name));
    }
    if (tex) c = Times(c, tex->color);
    // A button shows its state on its own image.
    if (const auto* button = item.node->GetComponent<engine::Button>()) c = Times(c, button->Tint());
    float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    bool fullScreen = rect.w >= view.screen.scale * engine::kReferenceScreen.width * 0.95f &&
                      rect.h >= view.screen.scale * engine::kReferenceScreen.height * 0.9f;
    Look look = LookOf(*item.node, sprite, tex != nullptr, fullScreen, c);
    if (look == Look::Loading) {
        DrawLoading(item, rect, scale, LoadingTheatre(sprite->name));
        return;
    }
    if (look == Look::Icon) {
        Icon icon = IconOf(sprite->name);
        if (rect.w > rect.h * 1.6f && icon != Icon::Logo) {
            // A badge: a dark pill with the icon at its left, the label centred on the rest.
            batch.RoundBox(rect, rect.h / 2, ToRgba({0.08f, 0.09f, 0.1f, 0.82f}, item.alpha));
            batch.RoundRing(rect, rect.h / 2, 1.5f * scale, ToRgba({1, 0.8f, 0.3f, 0.55f}, item.alpha));
            float inset = rect.h * 0.1f;
            DrawIcon(batch, icon, {rect.x + inset, rect.y + inset, rect.h - 2 * inset, rect.h - 2 * inset}, item.alpha);
        } else if (icon == Icon::Lock) {
            // Hiding what it locks (a level's number).
            LockDisc(batch, rect, scale, item.alpha);
        } else {
            DrawIcon(batch, icon, rect, item.alpha * c.a);
        }
        return;
    }
    Rgba color = ToRgba(c, item.alpha);
    if (fill <= 0 || color.a == 0) return;
    GLuint texture = textures.Of(tex);
    if (look == Look::Dim) {
        // Dark enough that no label of the screen behind reads through it.
        color.a = std::max(color.a, uint8_t(std::lround(kDimAlpha * 255 * item.alpha)));
        batch.Quad(rect, color, texture);
        return;
    }
    bool whole = fill >= 1 || image.fillMethod == engine::FillMethod::Radial;
    if (look == Look::Plain || (!whole && look != Look::Rounded)) {
        PlainImage(image, rect, fill, color, texture);
        return;
    }
    float radius = std::min(rect.h / 2, kCornerRadius * scale);
    switch (look) {
        case Look::Round:
            radius = std::min(rect.w, rect.h) / 2;
            batch.RoundBox(rect, radius, color, texture);
            batch.RoundRing(rect, radius, 2 * scale, {255, 255, 255, Scale(color.a, 0.35f)});
            return;
        case Look::Button: {
            // Raised: a soft shadow under it, a lighter top, a darker rim.
            bool round = sprite && sprite->name == "FireButton";
            if (round) radius = std::min(rect.w, rect.h) / 2;
            // A see-through button (a disabled one) would show its own shadow through it.
            if (color.a == 255)
                batch.Shadow({rect.x, rect.y + 3 * scale, rect.w, rect.h}, radius, 6 * scale, {0, 0, 0, 100});
            batch.RoundBox(rect, radius, color, texture);
            Rect shine = round ? Rect{rect.x + rect.w * 0.18f, rect.y + rect.h * 0.06f, rect.w * 0.64f, rect.h * 0.4f}
                               : Rect{rect.x + 2 * scale, rect.y + 2 * scale, rect.w - 4 * scale, rect.h * 0.45f};
            batch.RoundBox(shine, round ? shine.h / 2 : radius * 0.8f, {255, 255, 255, Scale(color.a, 0.16f)});
            batch.RoundRing(rect, radius, 2 * scale, {0, 0, 0, Scale(color.a, 0.35f)});
            // A base mission not open yet (its button not interactable) wears a padlock in its corner.
            if (const auto* button = item.node->GetComponent<engine::Button>();
                sprite && sprite->name == "MissionFrame" && button && !button->interactable)
                LockDisc(batch, {rect.x + rect.w - 40 * scale, rect.y + 8 * scale, 32 * scale, 32 * scale}, scale,
                         item.alpha);
            return;
        }
        case Look::Highlight: {
            // The button it rings is round when it is square, as the fire button is.
            if (std::abs(rect.w - rect.h) <= 0.05f * std::max(rect.w, rect.h)) radius = std::min(rect.w, rect.h) / 2;
            batch.RoundBox(rect, radius, color);
            batch.RoundRing(rect, radius, 3 * scale, {color.r, color.g, color.b, Scale(255, item.alpha * 0.9f)});
            return;
        }
        case Look::Panel:
            // Opaque, lifted off what lies behind by its shadow.
            color.a = Scale(255, item.alpha * c.a > 0 ? item.alpha : 0);
            radius = std::min(rect.h / 2, kPanelRadius * scale);
            batch.Shadow({rect.x, rect.y + 6 * scale, rect.w, rect.h}, radius, 16 * scale,
                         {0, 0, 0, Scale(color.a, 0.55f)});
            batch.RoundBox(rect, radius, color, texture);
            batch.RoundRing(rect, radius, 2 * scale, {255, 255, 255, Scale(color.a, 0.14f)});
            return;
        default: break;
    }
    if (whole) {
        batch.RoundBox(rect, radius, color, texture);
        return;
    }
    if (image.fillMethod == engine::FillMethod::Horizontal)
        batch.RoundBox({rect.x, rect.y, rect.w * fill, rect.h}, radius, color, texture, {0, 0, fill, 1});
    else
        batch.RoundBox({rect.x, rect.y + rect.h * (1 - fill), rect.w, rect.h * fill}, radius, color, texture,
                       {0, 1 - fill, 1, fill});
}

void Renderer::PlainImage(const engine::Image& image, const Rect& rect, float fill, Rgba color, GLuint texture) {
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

// The picture, its words and a bar that fills as the wait for the scene's load runs out: the wait
// is the last delayed call pending when the picture first showed.
void Renderer::DrawLoading(const engine::UiItem& item, const Rect& rect, float scale, int theatre) {
    DrawLoadingPicture(batch, theatre, rect, item.alpha);
    const engine::Engine& engine = *currentEngine;
    double now = engine.clock.Time();
    if (loading.node != item.node || loading.frame + 1 < frame) {
        loading.node = item.node;
        loading.start = now;
        loading.end = engine.LastCallDue();
    }
    loading.frame = frame;
    float progress = loading.end > loading.start + 1e-6
                         ? float(std::clamp((now - loading.start) / (loading.end - loading.start), 0.0, 1.0))
                         : 1.0f;
    if (engine.scenes.LoadRequested()) progress = 1;
    loading.progress = progress;
    Rect bar{rect.x + rect.w * 0.25f, rect.y + rect.h * 0.86f, rect.w * 0.5f, 18 * scale};
    batch.Shadow(bar, bar.h / 2, 8 * scale, ToRgba({0, 0, 0, 0.5f}, item.alpha));
    batch.RoundBox(bar, bar.h / 2, ToRgba({0.08f, 0.09f, 0.1f, 0.85f}, item.alpha));
    Rect inner{bar.x + 3 * scale, bar.y + 3 * scale, (bar.w - 6 * scale) * progress, bar.h - 6 * scale};
    batch.RoundBox(inner, inner.h / 2, ToRgba({0.98f, 0.66f, 0.16f, 1}, item.alpha));
    if (drawText)
        DrawLabel("Loading...", 34, {1, 1, 1, 1}, item.alpha, int(engine::TextAnchor::MiddleCenter),
                  {bar.x, bar.y - 60 * scale, bar.w, 50 * scale}, scale);
}

}  // namespace render
