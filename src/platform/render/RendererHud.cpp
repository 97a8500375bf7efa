// The battle HUD drawn over the world: a crosshair where the player's gun puts its shell, and
// arrows around the middle of the view toward the enemy units the view does not hold.

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/kits/InputKit.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/WeaponKit.h"
#include "platform/render/Renderer.h"

namespace render {

namespace {

const WeaponKit::GunLauncher* PlayerGun(const engine::Node& node) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return nullptr;
    if (const auto* gun = node.GetComponent<WeaponKit::GunLauncher>();
        gun && gun->IsEnabled() && gun->Ch_Type == GlobalClass::CharacterType::Player)
        return gun;
    for (const auto& child : node.Children())
        if (const auto* gun = PlayerGun(*child)) return gun;
    return nullptr;
}

// Whether the dashboard's drive stick shows: the player is in command of the tank, not watching a
// cut scene or a menu.
bool StickShows(const engine::Node& node) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return false;
    if (const auto* stick = node.GetComponent<InputKit::VirtualStick>(); stick && stick->IsEnabled()) return true;
    for (const auto& child : node.Children())
        if (StickShows(*child)) return true;
    return false;
}

// The half axes of the arrows' ellipse, in parts of the view's width and height.
constexpr float kArrowReachX = 0.34f, kArrowReachY = 0.25f;

}  // namespace

void Renderer::DrawHud(const engine::Engine& engine, const View& view) {
    // Cleared, not remade: the arrows keep their room.
    hud.crosshair.reset();
    hud.arrows.clear();
    if (!view.camera) return;
    const CameraView& cam = *view.camera;
    const Rect& w = view.world;
    float s = view.screen.scale;
    const WeaponKit::GunLauncher* gun = nullptr;
    for (const auto& root : engine.Roots())
        if ((gun = PlayerGun(*root))) break;
    // Only a gun the player commands gets the HUD: none in a cut scene or on a menu's tank model.
    if (!gun || !gun->GetNode().ActiveInHierarchy()) return;
    if (std::none_of(engine.Roots().begin(), engine.Roots().end(), [](const auto& root) { return StickShows(*root); }))
        return;
    float range = gun->Range();
    const engine::Node& muzzle = gun->MuzzleNode();
    engine::Vec3 aim = muzzle.WorldPosition() + muzzle.Forward() * (range > 0 ? range : 40);
    float vx = 0, vy = 0;
    if (cam.ToViewport(aim, vx, vy) && vx >= 0 && vx <= 1 && vy >= 0 && vy <= 1) {
        float x = w.x + vx * w.w, y = w.y + vy * w.h;
        hud.crosshair = {x, y};
        Rgba ink{255, 255, 255, 235}, rim{0, 0, 0, 150};
        float r = 16 * s, gap = 6 * s, len = 12 * s;
        batch.Shadow({x - r, y - r, 2 * r, 2 * r}, r, 4 * s, {0, 0, 0, 50});
        batch.RoundRing({x - r - s, y - r - s, 2 * r + 2 * s, 2 * r + 2 * s}, r + s, 4 * s, rim);
        batch.RoundRing({x - r, y - r, 2 * r, 2 * r}, r, 2 * s, ink);
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            float x0 = x + dx * gap, y0 = y + dy * gap, x1 = x + dx * (gap + len), y1 = y + dy * (gap + len);
            batch.Line(x0, y0, x1, y1, 4 * s, rim);
            batch.Line(x0, y0, x1, y1, 2 * s, ink);
        }
        batch.RoundBox({x - 2 * s, y - 2 * s, 4 * s, 4 * s}, 2 * s, {255, 80, 60, 255});
    }
    // The arrows ride an ellipse around the middle of the view, inside the dashboard's buttons at its
    // edges, each where the line toward its enemy crosses it.
    float cx = w.x + w.w / 2, cy = w.y + w.h / 2, rx = w.w * kArrowReachX, ry = w.h * kArrowReachY;
    if (rx <= 0 || ry <= 0) return;
    MiniMapKit::MapMarker::ShownMarkers(engine, markers);
    for (const MiniMapKit::MapMarker* m : markers) {
        if (m->kind != "enemy") continue;
        engine::Vec3 p = m->Position();
        if (cam.ToViewport(p, vx, vy) && vx >= 0 && vx <= 1 && vy >= 0 && vy <= 1) continue;
        engine::Vec3 d = p - cam.eye;
        float dx = engine::Dot(d, cam.right), dy = -engine::Dot(d, cam.up);
        // Straight behind: point down, toward the player's back.
        if (std::hypot(dx, dy) < 1e-4f) dx = 0, dy = 1;
        float len = std::hypot(dx, dy);
        dx /= len, dy /= len;
        float t = 1 / std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
        float tx = cx + dx * t, ty = cy + dy * t;
        hud.arrows.push_back({tx, ty});
        // An arrowhead with a notched back, so its point reads at a glance.
        float size = 30 * s, nx = -dy, ny = dx;
        auto v = [&](float x, float y, Rgba c) { return UiVertex{x, y, 0, 0, c}; };
        auto arrow = [&](float grow, Rgba c) {
            float tipX = tx + dx * grow, tipY = ty + dy * grow;
            float bx = tx - dx * (size + grow), by = ty - dy * (size + grow), half = size * 0.55f + grow;
            float notchX = tx - dx * size * 0.6f, notchY = ty - dy * size * 0.6f;
            UiVertex tip = v(tipX, tipY, c), notch = v(notchX, notchY, c);
            batch.Triangle(tip, v(bx + nx * half, by + ny * half, c), notch);
            batch.Triangle(tip, notch, v(bx - nx * half, by - ny * half, c));
        };
        arrow(3 * s, {0, 0, 0, 160});
        arrow(0, {235, 60, 45, 240});
    }
}

}  // namespace render
