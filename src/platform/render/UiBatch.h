#pragma once

// Flat triangles in window pixels (y down), coloured and textured, gathered into one draw per run
// of the same texture and drawn in the order they came. Glyphs of the text atlas ride along in any
// run: the atlas has a texture unit of its own, so text breaks no batch.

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
struct UiVertex {
    float x, y, u, v;
    Rgba color;
    float glyph;  // 1: u, v sample the glyph atlas's distance field; 0: the run's texture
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
    // A glyph's box in window pixels and in the atlas (0 to 1), drawn with a soft dark rim.
    void Glyph(const Rect& r, const Rect& uv, Rgba color);
    void Flush();

    size_t triangles = 0, batches = 0;

   private:
    GLuint program = 0, vao = 0, vbo = 0, white = 0, atlas = 0;
    GLint screenAt = -1;
    int width = 1, height = 1;
    std::vector<UiVertex> vertices;
    GLuint texture = 0;
};

}  // namespace render
