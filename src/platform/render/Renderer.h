#pragma once

// The window's picture of a frame through OpenGL ES 3.0, drawn from the engine's components alone:
//  - The world (World.h) through the scene's main camera (engine::Camera::Main), in the whole
//    output below the banner strip when a banner shows; without a camera the output is cleared to
//    kGround and no world is drawn.
//  - World-space canvases, centred on their node's point as the camera sees it, in screen-sized
//    canvas pixels.
//  - Screen canvases in drawing order (Ui::Collect), each fitted into the 1280×720 reference
//    screen, which is fitted into the window and letterboxed. Image, RawImage, Text and LinkText
//    draw; CanvasGroup alpha multiplies down the tree. A button's Image wears the tint of the
//    button's state (Button::Tint).
//  - The mini-map's markers in its rect: the rect of the map controller's node when it is a UI
//    node, else kDefaultMapRect of the reference screen.
//  - Screen overlays, then the ad stand-ins' views (AdViews.h), over everything.
// It knows GL and the engine, nothing of the window system: the output's size and the PNG files come
// from whoever owns the window; the labels are drawn from the glyph atlas built into the program.

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Layout.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/Textures.h"
#include "platform/render/UiBatch.h"
#include "platform/render/World.h"
#include "platform/sdk/AdViews.h"

namespace engine {
class Engine;
class Image;
class LinkText;
struct Sprite;
}  // namespace engine

namespace MiniMapKit {
class MapController;
class MapMarker;
}  // namespace MiniMapKit

namespace render {

struct RenderError : std::runtime_error {
    using runtime_error::runtime_error;
};

inline constexpr engine::UiRect kDefaultMapRect{10, 110, 210, 310};
// How far from the player the mini-map reaches, in metres, from its centre to its edge.
inline constexpr float kMapRadius = 60;
// What the output shows where nothing is drawn: the letterbox of a scene without a camera.
inline constexpr Rgba kGround{46, 50, 42, 255};
// The least opacity of the veil behind a dialog: no label of the screen under it reads through.
inline constexpr float kDimAlpha = 0.92f;
// The corners of buttons and small boxes, and of panels, in reference-screen pixels.
inline constexpr float kCornerRadius = 14;
inline constexpr float kPanelRadius = 22;

// What a screen image is dressed as. Loading pictures and the sprites of icons are drawn as
// pictures; buttons are raised and rounded; panels opaque, rounded and lifted by a shadow; the dark
// veil that holds a dialog dims everything behind it; the on-screen stick is round; other sprites
// without art of their own and labels' backings get round corners; a hint's highlight ("HintRing")
// glows in the shape of the button it rings, round when it is square. Full-screen images, textures
// and plain colours stay as they are.
enum class Look { Plain, Rounded, Round, Button, Panel, Dim, Icon, Loading, Highlight };
Look LookOf(const engine::Node& node, const engine::Sprite* sprite, bool textured, bool fullScreen,
            const engine::Color& color);

// Where things land in the output, in its pixels (y down).
struct View {
    int width = 0, height = 0;
    engine::CanvasFit screen;  // the reference screen in the output
    Rect world;                // where the world is drawn
    std::optional<CameraView> camera;
};

// A link of a rich-text label as it lies on the reference screen.
struct LinkArea {
    engine::LinkText* label = nullptr;
    std::string name;
    engine::UiRect rect;
    size_t item = 0;  // the label's place in the drawing order
};

// The text of a rich-text label without its link marks, and where each link starts and ends in it.
struct LinkSpan {
    std::string name;
    size_t begin = 0, end = 0;
};
std::string StripLinks(const std::string& text, std::vector<LinkSpan>* links = nullptr);

class Renderer {
   public:
    // The output's size in pixels now.
    using OutputSize = std::function<void(int& width, int& height)>;
    // Needs a current GLES 3.0 context; throws RenderError when its programs do not build.
    Renderer(Textures::FileReader files, OutputSize size, std::ostream& err);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene as it stands into the whole output; the window shows it.
    void Draw(const engine::Engine& engine);
    // The view of the output as it is now (its size read again).
    View ViewOf(const engine::Engine& engine);
    // The links of the rich-text labels on screen now, in drawing order, one area a line a link's
    // words lie on, in reference-screen pixels.
    void Links(const engine::Engine& engine, std::vector<LinkArea>& out);
    // The link a click at (x, y), in reference-screen pixels, lands on: the topmost one drawn there that
    // no tappable node drawn above it covers, and none under an ad; nullptr for none. Valid until the
    // next call.
    const LinkArea* LinkAt(const engine::Engine& engine, float x, float y);
    // What the output shows now; false with the reason when it cannot be read.
    bool ReadPixels(Image& out, std::string& why);
    // The GL errors the last frame raised ("" when none); checked after every frame in debug builds.
    const std::string& FrameErrors() const { return frameErrors; }

    // Off for the benchmark's baseline: every draw but the labels.
    bool drawText = true;

    struct Counts {
        size_t meshes = 0, uiItems = 0, labels = 0, triangles = 0, batches = 0, drawCalls = 0;
        size_t particles = 0;     // sprites of particles and ground marks, all in one draw
        size_t shadowPasses = 0;  // 1 when the shadow map was drawn again, 0 when it still held
    };
    const Counts& LastCounts() const { return counts; }

    // Where the HUD's marks went in the last frame, in output pixels.
    struct Hud {
        std::optional<std::pair<float, float>> crosshair;
        std::vector<std::pair<float, float>> arrows;  // each arrow's tip
    };
    const Hud& LastHud() const { return hud; }
    // How far the loading screen's bar had filled in the last frame that showed it (0 to 1).
    float LoadingProgress() const { return loading.progress; }

   private:
    std::vector<LinkArea> linkAreas;  // scratch of LinkAt
    View MakeView(const engine::Engine& engine, float bannerBottom);
    bool ItemRect(const engine::UiItem& item, const View& view, Rect& rect, float& scale) const;
    void DrawUi(const engine::Engine& engine, const View& view);
    void DrawItem(const engine::UiItem& item, const Rect& rect, float scale, const View& view);
    void DrawImage(const engine::UiItem& item, const Rect& rect, float scale, const View& view);
    void PlainImage(const engine::Image& image, const Rect& rect, float fill, Rgba color, GLuint texture);
    void DrawLoading(const engine::UiItem& item, const Rect& rect, float scale, int theatre);
    // The gun's crosshair and the arrows to enemies off screen, over the world and under the canvases.
    void DrawHud(const engine::Engine& engine, const View& view);
    void DrawLinkText(const engine::LinkText& link, const engine::UiItem& item, const Rect& rect, float scale);
    void DrawLabel(std::string_view text, int fontSize, const engine::Color& color, float alpha, int alignment,
                   const Rect& rect, float scale);
    // The glyphs of `layout`, each at (x, y) + its place × scale.
    void DrawGlyphs(float x, float y, float scale, Rgba color);
    void DrawMap(const engine::Engine& engine, const View& view, const MiniMapKit::MapController& map,
                 const Rect& rect);
    void DrawOverlays(const engine::Engine& engine, const View& view);
    void DrawAds(const View& view);
    void FindMaps(const engine::Node& node);

    struct LoadingScreen {
        const engine::Node* node = nullptr;
        uint64_t frame = 0;
        double start = 0, end = 0;
        float progress = 0;
    };

    OutputSize outputSize;
    std::ostream& err;
    Textures textures;
    World world;
    UiBatch batch;
    std::vector<const MiniMapKit::MapController*> maps;
    std::vector<const MiniMapKit::MapMarker*> markers;
    std::vector<engine::UiItem> items;
    std::vector<engine::OverlayPart> parts;
    TextLayout layout;
    AdViews ads;
    std::vector<AdView> adList;
    uint64_t frame = 0;
    const engine::Engine* currentEngine = nullptr;
    LoadingScreen loading;
    Hud hud;
    Counts counts;
    std::string frameErrors;
};

}  // namespace render
