#pragma once

// Flat triangles in window pixels (y down), coloured and textured, gathered into one draw per run
// of the same texture and drawn in the order they came, all at Flush: gathering calls no GL, so a
// frame's UI can be laid out while GL is busy with its world. Glyphs of the text atlas ride along in any
// run: the atlas has a texture unit of its own, so text breaks no batch. Rounded boxes, rings and
// soft shadows are cut by a signed distance in the fragment shader, so their edges stay smooth at
// any size and cost one quad each.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Gl.h"
#include "platform/render/GlyphAtlas.h"

namespace render {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};
struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
// How a vertex's fragments are coloured.
enum class Fill : uint8_t {
    Image = 0,   // the run's texture times the colour
    Glyph = 1,   // u, v sample the glyph atlas's distance field
    Box = 2,     // the texture, cut to a rounded box
    Shadow = 3,  // a rounded box blurred over `soft` pixels
    Ring = 4,    // the rim of a rounded box, `soft` pixels wide
};
struct UiVertex {
    float x, y, u, v;
    Rgba color;
    float fill = 0;              // a Fill
    float px = 0, py = 0;        // the point from the shape's centre, in pixels
    float hw = 0, hh = 0;        // the shape's half size
    float radius = 0, soft = 0;  // its corners' radius; the shadow's blur or the ring's width
};

class UiBatch {
   public:
    UiBatch() = default;
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;
    // Uploads the atlas once, as one channel.
    bool Init(GLuint white, const GlyphAtlas& atlas, std::string& why);

    // Starts a frame of this many pixels.
    void Begin(int width, int height);
    void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, GLuint texture = 0);
    void Quad(const Rect& r, Rgba color, GLuint texture = 0, Rect uv = {0, 0, 1, 1});
    void Line(float x0, float y0, float x1, float y1, float width, Rgba color);
    // A box with round corners of `radius` pixels (a circle when it is half the shorter side).
    void RoundBox(const Rect& r, float radius, Rgba color, GLuint texture = 0, Rect uv = {0, 0, 1, 1});
    // The rim of a rounded box, `width` pixels wide inside its edge.
    void RoundRing(const Rect& r, float radius, float width, Rgba color);
    // A rounded box's shadow, fading out over `blur` pixels around it.
    void Shadow(const Rect& r, float radius, float blur, Rgba color);
    // A glyph's box in window pixels and in the atlas (0 to 1), drawn with a soft dark rim.
    void Glyph(const Rect& r, const Rect& uv, Rgba color);
    // Draws what was gathered since Begin (or the last Flush), one draw a run.
    void Flush();

    size_t triangles = 0, batches = 0;

   private:
    GLuint program = 0, vao = 0, vbo = 0, white = 0, atlas = 0;
    GLint screenAt = -1;
    int width = 1, height = 1;
    std::vector<UiVertex> vertices;
    struct Run {
        GLuint texture;
        size_t first;
    };
    std::vector<Run> runs;
    size_t capacity = 0;  // of the vertex buffer, in vertices
};

}  // namespace render
