// The skin's rules, read back from the pixels: rounded and opaque boxes, the dim behind a dialog,
// the icons, the loading screen's bar, and the HUD's crosshair and edge arrows.

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Engine.h"
#include "platform/kits/WeaponKit.h"
#include "tests/app/window/WindowFixture.h"

namespace {

using windowtest::Canvas;
using windowtest::ImageOf;
using windowtest::kGround;
using windowtest::Near;
using windowtest::Pinned;
using windowtest::Rgb;

int Luma(Rgb c) { return (c.r * 30 + c.g * 59 + c.b * 11) / 100; }

// Schedules one call `seconds` ahead when it starts, as a screen does before it loads the next scene.
class LaterCall : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LaterCall>& c) {
        c.Configured("seconds", &LaterCall::seconds).Op("Done", &LaterCall::Done);
    }
    float seconds = 2;
    void Done() {}

   protected:
    void Start() override { Invoke(&LaterCall::Done, seconds); }
};

class RendererSkinTest : public windowtest::WindowFixture {
   protected:
    RendererSkinTest() { engine::TypeRegistry::Global().Register<LaterCall>("LaterCall"); }

    // The least and the most luma over a rect of the picture.
    static std::pair<int, int> LumaRange(const window::Pixels& p, int x0, int y0, int x1, int y1) {
        int lo = 255, hi = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int l = Luma(At(p, x, y));
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        return {lo, hi};
    }
};

// Buttons and panels are cut to rounded boxes: their corner pixel shows what lies under them, their
// middle is theirs; a panel is opaque whatever its sprite's alpha, and its shadow darkens the ground
// under its bottom edge.
TEST_F(RendererSkinTest, ButtonsAndPanelsHaveRoundCornersAndPanelsAreOpaqueWithAShadow) {
    BootScene(Canvas(Pinned("Btn", "[100, 100, 300, 180]", ImageOf("[1, 1, 1]") + R"(, {"type": "Button"})") + "," +
                     Pinned("Panel", "[500, 100, 900, 400]", R"({"type": "Image", "sprite": "PanelFrame"})")),
              1280, 720, R"({"sprites": {"PanelFrame": {"color": [0.2, 0.4, 0.8, 0.5]}}})");
    window::Pixels p = Draw();
    EXPECT_TRUE(Near(At(p, 100, 100), kGround, 12)) << "the button's corner: " << At(p, 100, 100);
    EXPECT_TRUE(Near(At(p, 200, 170), {255, 255, 255}, 30)) << "the button's middle: " << At(p, 200, 170);
    EXPECT_TRUE(Near(At(p, 500, 100), kGround, 12)) << "the panel's corner: " << At(p, 500, 100);
    EXPECT_TRUE(Near(At(p, 700, 300), {51, 102, 204}, 4)) << "the panel, opaque: " << At(p, 700, 300);
    Rgb under = At(p, 700, 405);
    EXPECT_LT(Luma(under), Luma(kGround) - 8) << "the panel's shadow below it: " << under;
    EXPECT_TRUE(Near(At(p, 700, 470), kGround, 3)) << "the ground clear of the shadow";
}

// A hint's highlight rings its button in the button's shape: round around a square (the fire
// button), with rounded corners around a wide one; glowing at its rim, see-through inside.
TEST_F(RendererSkinTest, AHintsHighlightTakesTheShapeOfTheButtonItRings) {
    const std::string ring =
        R"({"type": "Image", "sprite": "HintRing", "color": [1, 0.85, 0.2, 0.35], "raycastTarget": false})";
    BootScene(
        Canvas(Pinned("Square", "[100, 100, 300, 300]", ring) + "," + Pinned("Wide", "[500, 100, 900, 200]", ring)),
        1280, 720, R"({"sprites": {"HintRing": {}}})");
    window::Pixels p = Draw();
    EXPECT_TRUE(Near(At(p, 125, 125), kGround, 4)) << "outside the circle, inside its box: " << At(p, 125, 125);
    Rgb middle = At(p, 200, 200);
    EXPECT_TRUE(middle.r > kGround.r + 40 && middle.b < middle.r - 60) << "yellow, over the ground: " << middle;
    Rgb rim = At(p, 200, 101);
    EXPECT_GT(Luma(rim), Luma(middle) + 40) << "the rim glows: " << rim;
    EXPECT_TRUE(Near(At(p, 501, 101), kGround, 4)) << "the wide one's corner is cut: " << At(p, 501, 101);
    EXPECT_FALSE(Near(At(p, 530, 101), kGround, 4)) << "but not as a circle: its top edge is lit: " << At(p, 530, 101);
}

// A base mission not open yet wears a padlock in its corner; an open one does not.
TEST_F(RendererSkinTest, ALockedMissionWearsAPadlock) {
    const std::string frame = R"({"type": "Image", "sprite": "MissionFrame"}, {"type": "Button", "interactable": )";
    BootScene(Canvas(Pinned("Open", "[100, 100, 300, 250]", frame + "true}") + "," +
                     Pinned("Locked", "[400, 100, 600, 250]", frame + "false}")),
              1280, 720, R"({"sprites": {"MissionFrame": {"color": [0.5, 0.55, 0.6]}}})");
    window::Pixels p = Draw();
    // The disc's middle, 40 - 16 px from the right edge and 8 + 16 px below the top.
    auto [openLo, openHi] = LumaRange(p, 270, 118, 290, 130);
    auto [lockedLo, lockedHi] = LumaRange(p, 570, 118, 590, 130);
    EXPECT_LT(openHi - openLo, 30) << "an open mission's corner is its plain face";
    EXPECT_LT(lockedLo, openLo - 30) << "the dark disc";
    EXPECT_GT(lockedHi, lockedLo + 80) << "the gold padlock on it";
}

// A dialog's veil dims the screen behind it so that a label there no longer reads, and takes the
// taps meant for what it covers; without a dialog the same veil is left as the scene made it.
TEST_F(RendererSkinTest, ADialogsDimCoversTheLabelsBehindItAndBlocksTaps) {
    const std::string label = Pinned(
        "Btn", "[100, 300, 500, 400]",
        ImageOf("[0.1, 0.1, 0.1]") +
            R"(, {"type": "Button", "onClick": [{"target": "Probe", "component": "WindowProbe", "op": "Pressed", "args": ["under"]}]},
                  {"type": "Text", "text": "READ ME", "fontSize": 60})");
    auto veil = [](const std::string& children) {
        return R"({"name": "Dim", "components": [{"type": "RectLayout"}, {"type": "Image", "color": [0, 0, 0, 0.55]}],
                   "children": [)" +
               children + "]}";
    };
    const std::string dialog = Pinned("Box", "[700, 200, 1100, 500]", R"({"type": "Image", "sprite": "PanelFrame"})");
    const std::string sprites = R"({"sprites": {"PanelFrame": {}}})";

    BootScene(Canvas(label), 1280, 720, sprites);
    auto [bareLo, bareHi] = LumaRange(Draw(), 120, 310, 480, 390);
    ASSERT_GT(bareHi - bareLo, 150) << "the label reads on its own";
    TearDown();

    library = engine::SceneLibrary();
    BootScene(Canvas(label + "," + veil(dialog)), 1280, 720, sprites);
    auto [lo, hi] = LumaRange(Draw(), 120, 310, 480, 390);
    EXPECT_LT(hi - lo, 40) << "behind the dialog's dim the label's contrast is " << hi - lo;
    PushClick(300, 350);
    eng->Frames(2);
    for (const std::string& line : printed) EXPECT_EQ(line.find("pressed"), std::string::npos) << line;
    TearDown();

    // A veil that holds no dialog (a hint's shade) keeps its own alpha.
    library = engine::SceneLibrary();
    BootScene(Canvas(label + "," + veil("")), 1280, 720, sprites);
    auto [shadeLo, shadeHi] = LumaRange(Draw(), 120, 310, 480, 390);
    EXPECT_GT(shadeHi - shadeLo, 60) << "under a plain shade the label still shows";
}

// Every icon sprite draws a picture of its own, in several colours, unlike every other; a badge
// (a rect much wider than tall) gets a dark pill with the icon at its left.
TEST_F(RendererSkinTest, EveryIconSpriteDrawsAPictureOfItsOwn) {
    const char* icons[] = {"Icon_bullets", "Icon_guidedmissile", "Icon_missile", "Icon_minirocket", "Icon_laser",
                           "Icon_fuel",    "CoinBadge",          "Icon_pause",   "LevelLock"};
    std::string nodes, sprites;
    int i = 0;
    for (const char* icon : icons) {
        int left = 20 + 140 * i++;
        nodes += (nodes.empty() ? "" : ",") +
                 Pinned(icon, "[" + std::to_string(left) + ", 100, " + std::to_string(left + 120) + ", 220]",
                        std::string(R"({"type": "Image", "sprite": ")") + icon + "\"}");
        sprites += std::string(sprites.empty() ? "" : ",") + "\"" + icon + "\": {}";
    }
    nodes += "," + Pinned("Badge", "[100, 400, 400, 460]", R"({"type": "Image", "sprite": "CoinBadge"})");
    BootScene(Canvas(nodes), 1280, 720, "{\"sprites\": {" + sprites + "}}");
    window::Pixels p = Draw();
    std::set<std::vector<int>> pictures;
    for (int k = 0; k < i; ++k) {
        int left = 20 + 140 * k;
        std::set<int> colours;
        std::vector<int> picture;
        for (int y = 100; y < 220; y += 4)
            for (int x = left; x < left + 120; x += 4) {
                Rgb c = At(p, x, y);
                colours.insert((c.r / 32) * 64 + (c.g / 32) * 8 + c.b / 32);
                picture.push_back(c.r * 65536 + c.g * 256 + c.b);
            }
        EXPECT_GE(colours.size(), 3u) << icons[k] << " is no flat box";
        EXPECT_TRUE(pictures.insert(picture).second) << icons[k] << " looks like another icon";
    }
    Rgb pill = At(p, 350, 430), coin = At(p, 130, 412);
    EXPECT_LT(Luma(pill), 40) << "the badge's pill: " << pill;
    EXPECT_TRUE(coin.r > 150 && coin.g > 100 && coin.b < 120) << "the coin at the badge's left: " << coin;
}

// The loading picture's bar fills as the wait for the pending call runs out: empty at first, about
// half way at half the wait, full at its end.
TEST_F(RendererSkinTest, TheLoadingScreensBarFillsAsTheWaitForTheLoadRunsOut) {
    BootScene(R"({"nodes": [{"name": "Later", "components": [{"type": "LaterCall", "seconds": 2}]},
                  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                    {"name": "Loading", "components": [{"type": "RectLayout"}, {"type": "Image", "sprite": "Loading_Snow"}]}]}]})",
              1280, 720, R"({"sprites": {"Loading_Snow": {}}})");
    eng->Frames(1);
    Draw();
    EXPECT_LT(renderer->LoadingProgress(), 0.05f);
    eng->Frames(60);
    window::Pixels half = Draw();
    EXPECT_NEAR(renderer->LoadingProgress(), 0.5f, 0.05f);
    // The bar spans the middle half of the screen, near its bottom: filled (orange) to its middle.
    Rgb filled = At(half, 640 - 60, 628), empty = At(half, 640 + 60, 628);
    EXPECT_TRUE(filled.r > 200 && filled.b < 100) << "the filled part: " << filled;
    EXPECT_LT(Luma(empty), 50) << "the part still to fill: " << empty;
    eng->Frames(70);
    Draw();
    EXPECT_FLOAT_EQ(renderer->LoadingProgress(), 1.0f);
}

const char* const kBattle = R"({"nodes": [
    {"name": "Eye", "tag": "MainCamera", "position": [0, 2, -6], "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "Tank", "components": [{"type": "SphereCollider", "radius": 1}], "children": [
      {"name": "Gun", "position": [0, 1, 0], "components": [{"type": "WeaponKit::GunLauncher", "projectile": "Shell"}]}]},
    {"name": "Target", "position": [0, 1, 30], "components": [{"type": "MeshRenderer", "material": "Red"}]},
    {"name": "Ahead", "position": [2, 0, 20], "components": [{"type": "MiniMapKit::MapMarker", "kind": "enemy"}]},
    {"name": "LeftBehind", "position": [-40, 0, -20], "components": [{"type": "MiniMapKit::MapMarker", "kind": "enemy"}]},
    {"name": "Pickup", "position": [40, 0, -20], "components": [{"type": "MiniMapKit::MapMarker", "kind": "pickup"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Stick", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [1100, 540, 1180, 620]},
        {"type": "InputKit::VirtualStick"}]}]}
  ],
  "templates": {"Shell": {"name": "Shell", "components": [{"type": "SphereCollider", "radius": 0.25},
    {"type": "WeaponKit::Projectile", "speed": 30, "lifeTime": 1}]}}})";

// The crosshair lies over the point the gun's shell reaches (30 m ahead: the red target there),
// follows the gun when it turns, and is gone with the gun or with the dashboard's stick.
TEST_F(RendererSkinTest, TheCrosshairSitsWhereTheGunsShellLands) {
    BootScene(kBattle, 1280, 720, R"({"materials": {"Red": {"color": [1, 0, 0]}}})");
    eng->Frames(1);
    engine::Node& gun = *eng->Find("Tank")->Children().front();
    ASSERT_FLOAT_EQ(gun.GetComponent<WeaponKit::GunLauncher>()->Range(), 30);
    Draw();
    ASSERT_TRUE(renderer->LastHud().crosshair);
    auto [x, y] = *renderer->LastHud().crosshair;
    gun.GetComponent<WeaponKit::GunLauncher>()->SetEnabled(false);
    window::Pixels bare = Draw();
    EXPECT_FALSE(renderer->LastHud().crosshair) << "no gun, no crosshair";
    Rgb target = At(bare, int(x), int(y));
    EXPECT_TRUE(target.r > 90 && target.r > 2 * target.g)
        << "under the crosshair at (" << x << ", " << y << "): " << target;
    EXPECT_NEAR(x, 640, 2) << "straight ahead";
    gun.GetComponent<WeaponKit::GunLauncher>()->SetEnabled(true);
    gun.SetLocalRotation(engine::Quat::FromEuler({0, 20, 0}));
    Draw();
    ASSERT_TRUE(renderer->LastHud().crosshair);
    EXPECT_GT(renderer->LastHud().crosshair->first, 640 + 100) << "turned right, the crosshair goes right";
    // Without the dashboard's stick the player commands nothing: a cut scene shows no HUD.
    eng->Find("Canvas")->Children().front()->SetActive(false);
    Draw();
    EXPECT_FALSE(renderer->LastHud().crosshair);
    EXPECT_TRUE(renderer->LastHud().arrows.empty());
}

// Enemies out of view get an arrow on their side of the view, on a ring around its middle; those
// in view and markers of other kinds get none.
TEST_F(RendererSkinTest, EnemiesOffScreenGetAnArrowOnTheirSide) {
    BootScene(kBattle, 1280, 720, R"({"materials": {"Red": {"color": [1, 0, 0]}}})");
    eng->Frames(1);
    window::Pixels p = Draw();
    const auto& arrows = renderer->LastHud().arrows;
    ASSERT_EQ(arrows.size(), 1u) << "one enemy is out of view";
    auto [x, y] = arrows.front();
    EXPECT_LT(x, 640 - 300) << "on the left";
    EXPECT_GT(y, 360) << "below the middle: it lies behind";
    Rgb tip = At(p, int(x + 12), int(y - 4));
    EXPECT_TRUE(tip.r > 150 && tip.g < 100) << "the arrow is drawn there: " << tip;
}

}  // namespace
