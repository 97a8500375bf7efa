#pragma once

// The window's picture of a frame, drawn from the engine's components alone:
//  - The world, top-down and orthographic: world x to the right, world z up the screen. The view
//    is the main camera's extent as the bot sees it (app::ViewExtent: centred on its target, as
//    deep as 5 times its distance, 16:9), fitted into the window. Each active node with an enabled
//    MeshRenderer draws its mesh of the node's world scale, turned by its rotation, in its
//    material's colour times its texture's (the texture's PNG file where it has one; a box or a
//    quad shows it scrolled by the material's offset, wrapping). Lower tops draw first; ties keep
//    tree order.
//  - World-space canvases, centred on their node's point, in screen-sized canvas pixels.
//  - Screen canvases in drawing order (Ui::Collect), each fitted into the 1280×720 reference
//    screen, which is fitted into the window and letterboxed. Image, RawImage, Text and LinkText
//    draw; CanvasGroup alpha multiplies down the tree. A button's Image wears the tint of the
//    button's state (Button::Tint).
//  - The mini-map's markers in its rect: the rect of the map controller's node when it is a UI
//    node, else kDefaultMapRect of the reference screen.
//  - Screen overlays, then the ad stand-ins' views (AdViews.h), over everything.

#include <SDL.h>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/window/Png.h"
#include "app/window/TextCache.h"
#include "platform/engine/Layout.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/sdk/AdViews.h"

namespace engine {
class Engine;
class Node;
class LinkText;
class MeshRenderer;
struct Texture;
}  // namespace engine

namespace MiniMapKit {
class MapController;
}

namespace window {

inline constexpr engine::UiRect kDefaultMapRect{10, 110, 210, 310};
// How far from the player the mini-map reaches, in metres, from its centre to its edge.
inline constexpr float kMapRadius = 60;

// Where things land in the output, in its pixels.
struct View {
    int width = 0, height = 0;
    float centerX = 0, centerZ = 0;  // the world point at the middle of the output
    float pixelsPerMetre = 12;
    engine::CanvasFit screen;  // the reference screen in the output
    void WorldToPixels(float x, float z, float& px, float& py) const {
        px = float(width) / 2 + (x - centerX) * pixelsPerMetre;
        py = float(height) / 2 - (z - centerZ) * pixelsPerMetre;
    }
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
    Renderer(SDL_Renderer* sdl, TextCache& text, std::filesystem::path assetsDir, std::ostream& err);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene as it stands into the whole output; Present shows it.
    void Draw(const engine::Engine& engine);
    // The view of the output as it is now (its size read again).
    View ViewOf(const engine::Engine& engine) const;
    // The links of the rich-text labels on screen now, in drawing order, one area a line a link's
    // words lie on, in reference-screen pixels.
    void Links(const engine::Engine& engine, std::vector<LinkArea>& out);
    // What the output shows now; false with the reason when it cannot be read.
    bool ReadPixels(Pixels& out, std::string& why);

    // Off for the benchmark's baseline: every draw but the labels.
    bool drawText = true;

    struct Counts {
        size_t meshes = 0, uiItems = 0, labels = 0, triangles = 0, batches = 0;
    };
    const Counts& LastCounts() const { return counts; }
    // The ad views as last drawn, for the taps that land on them.
    SDL_Renderer* Sdl() const { return sdl; }

   private:
    struct Mesh {
        float top;
        size_t order;
        const engine::Node* node;
        const engine::MeshRenderer* renderer;
    };

    void Scan(const engine::Node& node, size_t& order);
    void DrawWorld(const View& view);
    void DrawMesh(const View& view, const Mesh& mesh);
    void DrawUi(const engine::Engine& engine, const View& view);
    void DrawItem(const engine::UiItem& item, const SDL_FRect& rect, float scale);
    void DrawImage(const engine::UiItem& item, const SDL_FRect& rect);
    void DrawLinkText(const engine::LinkText& link, const engine::UiItem& item, const SDL_FRect& rect, float scale);
    void DrawLabel(std::string_view text, int fontSize, const engine::Color& color, float alpha, int alignment,
                   const SDL_FRect& rect, float scale);
    void DrawMap(const engine::Engine& engine, const View& view, const MiniMapKit::MapController& map,
                 const SDL_FRect& rect);
    void DrawOverlays(const engine::Engine& engine, const View& view);
    void DrawAds(const engine::Engine& engine, const View& view);

    // Triangles go into one batch per texture, flushed before anything drawn another way.
    void Triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, SDL_Texture* texture = nullptr);
    void Quad(const SDL_FRect& r, SDL_Color color, SDL_Texture* texture = nullptr, SDL_FRect uv = {0, 0, 1, 1});
    void Line(float x0, float y0, float x1, float y1, float width, SDL_Color color);
    void Flush();

    SDL_Texture* TextureOf(const engine::Texture* texture);
    SDL_FRect ItemRect(const engine::UiItem& item, const View& view, float& scale) const;

    SDL_Renderer* sdl;
    TextCache& text;
    std::filesystem::path assetsDir;
    std::ostream& err;
    std::map<std::string, SDL_Texture*> files;  // by file; nullptr for one that could not be read
    std::vector<Mesh> meshes;
    std::vector<const MiniMapKit::MapController*> maps;
    std::vector<engine::UiItem> items;
    std::vector<engine::OverlayPart> parts;
    render::TextLayout linkLayout;
    AdViews ads;
    std::vector<AdView> adList;
    std::vector<SDL_Vertex> batch;
    SDL_Texture* batchTexture = nullptr;
    bool batchOpaque = false;
    Counts counts;
};

}  // namespace window
