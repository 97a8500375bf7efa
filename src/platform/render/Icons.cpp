/*
 * Draws the interface's icons, the logo and the loading pictures from plain shapes added to a
 * UiBatch, without any image. IconOf and LoadingTheatre turn sprite names into the values that
 * DrawIcon and DrawLoadingPicture take. Both draw through a Pen, which maps units of 0 to 1 onto a
 * rect and fades each colour by the picture's alpha. The pictures rely on paint order: later
 * shapes cover parts of earlier ones, so reordering calls changes what is seen.
 */
#include "platform/render/Icons.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Holds the batch by reference, so it is meant to live only within one draw call. Positions scale
// with the box's width and height separately, but radii, line widths and blur with its width
// alone; the two agree only in a square box.
struct Pen {
    UiBatch& batch;
    Rect box;  // the icon's square
    float alpha;

    // The clamp keeps the product within 0 to 255, which a byte can hold; a colour alpha of 150 at
    // 0.5 gives 75.
    Rgba Fade(Rgba c) const { return {c.r, c.g, c.b, uint8_t(std::lround(c.a * std::clamp(alpha, 0.0f, 1.0f)))}; }
    // A part of the square, in its units (0 to 1).
    Rect At(float x, float y, float w, float h) const {
        return {box.x + x * box.w, box.y + y * box.h, w * box.w, h * box.h};
    }
    float Px(float units) const { return units * box.w; }
    void Box(float x, float y, float w, float h, float radius, Rgba c) const {
        batch.RoundBox(At(x, y, w, h), Px(radius), Fade(c));
    }
    // A box whose corner radius is half its side. It is round only in a square box, as the icons
    // and badges have; the loading picture's box is the whole rect, so it does not use this.
    void Circle(float cx, float cy, float r, Rgba c) const { Box(cx - r, cy - r, 2 * r, 2 * r, r, c); }
    void Ring(float cx, float cy, float r, float width, Rgba c) const {
        batch.RoundRing(At(cx - r, cy - r, 2 * r, 2 * r), Px(r), Px(width), Fade(c));
    }
    void Tri(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c) const {
        Rgba f = Fade(c);
        auto v = [&](float x, float y) { return UiVertex{box.x + x * box.w, box.y + y * box.h, 0, 0, f}; };
        batch.Triangle(v(x0, y0), v(x1, y1), v(x2, y2));
    }
    void Line(float x0, float y0, float x1, float y1, float width, Rgba c) const {
        batch.Line(box.x + x0 * box.w, box.y + y0 * box.h, box.x + x1 * box.w, box.y + y1 * box.h, Px(width), Fade(c));
    }
    // The batch's blurred shadow in a bright colour serves as a halo.
    void Glow(float x, float y, float w, float h, float radius, float blur, Rgba c) const {
        batch.Shadow(At(x, y, w, h), Px(radius), Px(blur), Fade(c));
    }
};

constexpr Rgba kBrass{226, 178, 62, 255}, kBrassDark{150, 104, 30, 255}, kCopper{196, 110, 60, 255};
constexpr Rgba kSteel{196, 204, 212, 255}, kSteelDark{92, 100, 110, 255}, kRed{214, 52, 40, 255};
constexpr Rgba kRedDark{140, 28, 24, 255}, kWhite{250, 250, 250, 255}, kInk{28, 30, 34, 255};

// The tip reaches down to 0.4 of the height while the case starts at 0.28, so the tip, drawn
// later, hides the case's upper edge. The base sticks out by 6% of the width on both sides.
void Cartridge(const Pen& p, float x, float y, float w, float h) {
    p.Box(x, y + h * 0.28f, w, h * 0.72f, w * 0.18f, kBrass);
    p.Box(x + w * 0.62f, y + h * 0.3f, w * 0.22f, h * 0.66f, w * 0.1f, {255, 226, 140, 255});
    p.Box(x + w * 0.1f, y, w * 0.8f, h * 0.4f, w * 0.4f, kCopper);
    p.Box(x - w * 0.06f, y + h * 0.9f, w * 1.12f, h * 0.1f, w * 0.05f, kBrassDark);
}

// cx is the middle and top the tip of the nose. The fins add 0.45 of w on each side, so the whole
// is 1.9 times w wide: 0.38 for a w of 0.2. The nose overlaps the body by 0.02 of h to leave no
// gap.
void Rocket(const Pen& p, float cx, float top, float w, float h, Rgba body, Rgba nose) {
    float x = cx - w / 2;
    p.Tri(x, top + h * 0.72f, x - w * 0.45f, top + h, x, top + h * 0.98f, kSteelDark);
    p.Tri(x + w, top + h * 0.72f, x + w * 1.45f, top + h, x + w, top + h * 0.98f, kSteelDark);
    p.Box(x, top + h * 0.22f, w, h * 0.78f, w * 0.2f, body);
    p.Box(x + w * 0.6f, top + h * 0.25f, w * 0.22f, h * 0.7f, w * 0.1f, {255, 255, 255, 70});
    p.Tri(x, top + h * 0.24f, cx, top, x + w, top + h * 0.24f, nose);
    p.Box(x, top + h * 0.55f, w, h * 0.07f, 0, kRed);
}

// A round badge: a tank on a dune under the sun.
void Emblem(const Pen& p) {
    // The second circle leaves 0.06 of the first showing as the rim.
    p.Circle(0.5f, 0.5f, 0.48f, {232, 150, 40, 255});
    p.Circle(0.5f, 0.5f, 0.42f, {96, 150, 206, 255});
    p.Circle(0.66f, 0.34f, 0.1f, {255, 220, 120, 255});
    p.Box(0.12f, 0.58f, 0.76f, 0.34f, 0.17f, {226, 182, 110, 255});
    p.Box(0.24f, 0.5f, 0.52f, 0.12f, 0.04f, {40, 44, 36, 255});
    p.Box(0.34f, 0.41f, 0.26f, 0.11f, 0.05f, {52, 58, 46, 255});
    p.Line(0.58f, 0.45f, 0.84f, 0.38f, 0.04f, {40, 44, 36, 255});
    p.Box(0.2f, 0.6f, 0.6f, 0.08f, 0.04f, {24, 24, 22, 255});
}

// A plate the title's words sit on, a badge at each end.
void DrawLogo(UiBatch& batch, const Rect& r, float alpha) {
    // This pen only fades colours; the plate is laid out in pixels, mostly by its height, so a
    // wider plate keeps its corners and border.
    Pen plate{batch, r, alpha};
    float radius = std::min(r.w, r.h) * 0.25f;
    batch.Shadow({r.x, r.y + r.h * 0.06f, r.w, r.h}, radius, r.h * 0.15f, plate.Fade({0, 0, 0, 150}));
    batch.RoundBox(r, radius, plate.Fade({58, 46, 34, 255}));
    batch.RoundBox({r.x + r.h * 0.06f, r.y + r.h * 0.06f, r.w - r.h * 0.12f, r.h * 0.44f}, radius * 0.8f,
                   plate.Fade({255, 255, 255, 28}));
    batch.RoundRing(r, radius, std::max(2.0f, r.h * 0.05f), plate.Fade({232, 150, 40, 255}));
    // On a 400 by 100 plate the badges are 84 wide and stand 12 from the ends, which leaves 208
    // for the words.
    float side = std::min(r.w, r.h) * 0.84f, gap = (r.h - side) / 2;
    Emblem({batch, {r.x + gap * 1.5f, r.y + gap, side, side}, alpha});
    // A plate no wider than three times its height keeps only the left badge, leaving more room
    // for the words.
    if (r.w > 3 * r.h) Emblem({batch, {r.x + r.w - side - gap * 1.5f, r.y + gap, side, side}, alpha});
}

}  // namespace

// The match is exact, case included. A name not in the table gives None, for which DrawIcon draws
// nothing.
Icon IconOf(std::string_view s) {
    struct Entry {
        std::string_view sprite;
        Icon icon;
    };
    static constexpr Entry table[] = {
        {"Icon_bullets", Icon::Bullets}, {"Icon_guidedmissile", Icon::GuidedMissile},
        {"Icon_missile", Icon::Missile}, {"Icon_minirocket", Icon::MiniRocket},
        {"Icon_laser", Icon::Laser},     {"Icon_fuel", Icon::Fuel},
        {"CoinBadge", Icon::Coin},       {"Icon_coin", Icon::Coin},
        {"Icon_pause", Icon::Pause},     {"LevelLock", Icon::Lock},
        {"TankLock", Icon::Lock},        {"Logo", Icon::Logo},
    };
    for (const Entry& e : table)
        if (e.sprite == s) return e.icon;
    return Icon::None;
}

void DrawIcon(UiBatch& batch, Icon icon, const Rect& r, float alpha) {
    if (icon == Icon::None || r.w <= 0 || r.h <= 0) return;
    // The logo fills the whole rect, so it must branch off before the others are fitted to a
    // square.
    if (icon == Icon::Logo) {
        DrawLogo(batch, r, alpha);
        return;
    }
    // The largest square that fits, centred: in a 100 by 60 rect it is 60 wide and starts 20 from
    // the left.
    float side = std::min(r.w, r.h);
    Pen p{batch, {r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side}, alpha};
    switch (icon) {
        case Icon::Bullets:
            // The cartridges start at 0.14, 0.40 and 0.66 and are 0.2 wide, so the last ends at
            // 0.86 and the margins match.
            for (int i = 0; i < 3; ++i) Cartridge(p, 0.14f + 0.26f * float(i), 0.14f, 0.2f, 0.74f);
            break;
        case Icon::GuidedMissile:
            p.Ring(0.5f, 0.5f, 0.42f, 0.05f, kRed);
            // The ring's top is at 0.08, so this tick from 0.02 to 0.16 crosses it; the next one
            // does the same at the bottom.
            p.Line(0.5f, 0.02f, 0.5f, 0.16f, 0.05f, kRed);
            p.Line(0.5f, 0.84f, 0.5f, 0.98f, 0.05f, kRed);
            Rocket(p, 0.5f, 0.16f, 0.2f, 0.66f, kSteel, kRed);
            break;
        case Icon::Missile: Rocket(p, 0.5f, 0.06f, 0.26f, 0.86f, {120, 132, 96, 255}, kRedDark); break;
        case Icon::MiniRocket:
            Rocket(p, 0.3f, 0.2f, 0.16f, 0.66f, kSteel, kRed);
            Rocket(p, 0.7f, 0.2f, 0.16f, 0.66f, kSteel, kRed);
            // Last because its fins overlap those of the two beside it, and it should stand in
            // front.
            Rocket(p, 0.5f, 0.1f, 0.16f, 0.66f, kSteel, kRed);
            break;
        case Icon::Laser:
            // The halo goes under the beam, and the emitter below then covers the beam's left end.
            p.Glow(0.08f, 0.44f, 0.84f, 0.12f, 0.06f, 0.12f, {255, 60, 90, 200});
            p.Box(0.08f, 0.46f, 0.86f, 0.08f, 0.04f, {255, 200, 210, 255});
            p.Box(0.04f, 0.34f, 0.26f, 0.32f, 0.06f, kSteelDark);
            p.Box(0.07f, 0.37f, 0.2f, 0.08f, 0.04f, kSteel);
            p.Circle(0.86f, 0.5f, 0.1f, {255, 120, 150, 255});
            break;
        case Icon::Fuel:
            p.Box(0.18f, 0.16f, 0.64f, 0.78f, 0.1f, kRed);
            p.Box(0.58f, 0.06f, 0.16f, 0.16f, 0.03f, kRedDark);
            p.Box(0.24f, 0.1f, 0.3f, 0.14f, 0.07f, kRedDark);
            p.Box(0.31f, 0.14f, 0.16f, 0.06f, 0.03f, {0, 0, 0, 0});
            p.Line(0.3f, 0.36f, 0.7f, 0.84f, 0.07f, {255, 150, 130, 255});
            p.Line(0.7f, 0.36f, 0.3f, 0.84f, 0.07f, {255, 150, 130, 255});
            break;
        case Icon::Coin:
            // The same disc 0.04 lower, left showing under the face as the coin's edge.
            p.Circle(0.5f, 0.53f, 0.44f, kBrassDark);
            p.Circle(0.5f, 0.49f, 0.44f, kBrass);
            p.Ring(0.5f, 0.49f, 0.32f, 0.05f, {255, 232, 150, 255});
            p.Box(0.43f, 0.28f, 0.14f, 0.42f, 0.04f, {255, 232, 150, 255});
            break;
        case Icon::Pause:
            p.Box(0.24f, 0.18f, 0.18f, 0.64f, 0.05f, kWhite);
            p.Box(0.58f, 0.18f, 0.18f, 0.64f, 0.05f, kWhite);
            break;
        case Icon::Lock:
            // A full ring: the body drawn next starts at its centre height, 0.42, and hides the
            // lower half, which leaves the shackle.
            p.Ring(0.5f, 0.42f, 0.24f, 0.09f, kSteel);
            p.Box(0.16f, 0.42f, 0.68f, 0.52f, 0.1f, kBrass);
            p.Box(0.16f, 0.84f, 0.68f, 0.1f, 0.05f, kBrassDark);
            p.Circle(0.5f, 0.6f, 0.07f, kInk);
            p.Box(0.47f, 0.62f, 0.06f, 0.16f, 0.02f, kInk);
            break;
        default: break;
    }
}

// Gives the number DrawLoadingPicture takes, or -1 for a name that is not a loading picture.
int LoadingTheatre(std::string_view s) {
    if (s == "Loading_Desert") return 0;
    if (s == "Loading_Snow") return 1;
    if (s == "Loading_Base") return 2;
    return -1;
}

// Theatre 1 has the snow colours and any other value the desert ones; 2 adds the base to them. The
// pen's box is the whole rect, so shapes stretch with it unless corrected as the sun and tank are.
void DrawLoadingPicture(UiBatch& batch, int theatre, const Rect& s, float alpha) {
    Pen p{batch, s, alpha};
    bool snow = theatre == 1;
    Rgba skyTop = snow ? Rgba{120, 150, 190, 255} : Rgba{96, 150, 206, 255};
    Rgba skyLow = snow ? Rgba{214, 226, 240, 255} : Rgba{246, 212, 150, 255};
    Rgba far = snow ? Rgba{188, 204, 222, 255} : Rgba{214, 160, 96, 255};
    Rgba near = snow ? Rgba{236, 242, 250, 255} : Rgba{232, 188, 120, 255};
    Rgba ground = snow ? Rgba{250, 252, 255, 255} : Rgba{240, 204, 140, 255};
    // The sky, banded from its top to the horizon.
    const int bands = 40;
    // Each band is 0.015 high plus 0.002 of overlap, so rounding opens no seams; the ground drawn
    // next covers what the last one adds. Dividing by 39 makes the last band exactly skyLow.
    for (int i = 0; i < bands; ++i) {
        float t = float(i) / (bands - 1);
        // The difference is a signed int, so a channel may fall as well as rise: 206 to 150 works
        // like 96 to 246.
        auto mix = [&](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
        p.Box(0, 0.6f * float(i) / bands, 1, 0.6f / bands + 0.002f, 0,
              {mix(skyTop.r, skyLow.r), mix(skyTop.g, skyLow.g), mix(skyTop.b, skyLow.b), 255});
    }
    p.Box(0, 0.6f, 1, 0.4f, 0, ground);
    // The height is corrected to make the sun round: at 1600 by 900 it is 160 pixels wide, and
    // 0.178 of 900 is 160 too.
    p.batch.Shadow(p.At(0.7f, 0.16f, 0.1f, 0.1f * s.w / std::max(s.h, 1.0f)), p.Px(0.05f), p.Px(0.05f),
                   p.Fade(snow ? Rgba{255, 255, 255, 200} : Rgba{255, 240, 180, 220}));
    // Two rows of hills, drawn as wide round boxes that sink below the horizon.
    for (int i = 0; i < 5; ++i) p.Box(-0.15f + 0.28f * float(i), 0.5f + 0.03f * float(i % 2), 0.42f, 0.3f, 0.2f, far);
    // The nearer row comes second and hides the lower part of the far one. Both rows run past the
    // left and right edges, so no hill ends in view.
    for (int i = 0; i < 4; ++i)
        p.Box(-0.25f + 0.36f * float(i), 0.6f + 0.04f * float((i + 1) % 2), 0.55f, 0.4f, 0.25f, near);
    if (theatre == 2) {
        // A walled base on the skyline.
        p.Box(0.08f, 0.44f, 0.26f, 0.14f, 0.005f, {110, 96, 80, 255});
        p.Box(0.12f, 0.38f, 0.06f, 0.2f, 0.005f, {96, 84, 70, 255});
        p.Box(0.14f, 0.32f, 0.015f, 0.07f, 0, {60, 52, 44, 255});
        p.Box(0.155f, 0.32f, 0.05f, 0.03f, 0, {210, 30, 30, 255});
    }
    // A tank in silhouette on the near dune, its gun raised to the right.
    Rgba hull{38, 42, 34, 255};
    float u = s.h / std::max(s.w, 1.0f);  // keeps the tank's proportions on any screen
    // Sizes are in units of the screen's height: at 1600 by 900 a w of 0.5 is 450 pixels. x stays
    // a fraction of the width.
    auto tank = [&](float x, float y, float w, float h, float r) { p.Box(x, y, w * u, h, r * u, hull); };
    tank(0.58f, 0.66f, 0.5f, 0.09f, 0.04f);
    tank(0.6f, 0.6f, 0.42f, 0.08f, 0.03f);
    tank(0.64f, 0.54f, 0.22f, 0.08f, 0.05f);
    // The gun starts at 0.2 of the turret's 0.22 width, both scaled by u, so they stay joined on
    // any screen shape.
    p.Line(0.64f + 0.2f * u, 0.57f, 0.64f + 0.52f * u, 0.53f, 0.012f, hull);
}

}  // namespace render
