/*
 * Gathers the UI's triangles in memory and draws them in the order they were added, with one
 * shader program that picks each fragment's look from the fill number in its vertices. Init comes
 * first, with a GL context current; Begin then sets the screen size and zeroes the counters, the
 * shape calls append vertices, and Flush uploads, draws and empties them. Neighbouring triangles
 * of one texture share a run, which is one draw call. Flush may come several times after one
 * Begin, and the counters add up.
 */
#include "platform/render/UiBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/Shaders.h"

namespace render {

UiBatch::~UiBatch() {
    // The white texture was handed to Init and is not deleted here.
    if (program) glDeleteProgram(program);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (atlas) glDeleteTextures(1, &atlas);
}

bool UiBatch::Init(GLuint whiteTexture, const GlyphAtlas& glyphs, std::string& why) {
    white = whiteTexture;
    program = BuildProgram(kUiVertex, kUiFragment, why);
    if (!program) return false;
    screenAt = glGetUniformLocation(program, "uScreen");
    // glUniform1i writes to the program in use, so this has to come before the sampler units are
    // set.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(program, "uAtlas"), 1);
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // The atlas has one byte a pixel; under the default alignment of 4, a row 510 wide would be
    // read as 512 bytes and the glyphs would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ++Made().textureImages;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, glyphs.Width(), glyphs.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 glyphs.Pixels());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // The vertex array records each pointer below together with the buffer bound at that moment,
    // so both are bound first. The locations match those in kUiVertex.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    // Normalised: the bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, fill)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, px)));
    glEnableVertexAttribArray(5);
    // Reads hw, hh, radius and softness as one vec4, so these four must stay side by side in
    // UiVertex.
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, hw)));
    glBindVertexArray(0);
    return true;
}

void UiBatch::Begin(int w, int h) {
    // The vertex shader divides by the screen size, so it may not be 0.
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
    vertices.clear();
    runs.clear();
    triangles = batches = 0;
}

// Order is kept over batching: textures A, A, B, A make three runs, not two. A texture of 0 means
// white.
void UiBatch::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, GLuint tex) {
    if (tex == 0) tex = white;
    if (runs.empty() || runs.back().texture != tex) runs.push_back({tex, vertices.size()});
    vertices.insert(vertices.end(), {a, b, c});
}

void UiBatch::Quad(const Rect& r, Rgba color, GLuint tex, Rect uv) {
    if (r.w <= 0 || r.h <= 0) return;
    UiVertex a{r.x, r.y, uv.x, uv.y, color, 0}, b{r.x + r.w, r.y, uv.x + uv.w, uv.y, color, 0},
        c{r.x + r.w, r.y + r.h, uv.x + uv.w, uv.y + uv.h, color, 0}, d{r.x, r.y + r.h, uv.x, uv.y + uv.h, color, 0};
    Triangle(a, b, c, tex);
    Triangle(a, c, d, tex);
}

void UiBatch::Glyph(const Rect& r, const Rect& uv, Rgba color) {
    if (r.w <= 0 || r.h <= 0) return;
    // Glyphs join whatever run is open, because the shader reads them from the atlas on unit 1,
    // whatever unit 0 holds. Text between shapes therefore costs no extra draw call; a run is
    // opened only when there is none.
    if (runs.empty()) runs.push_back({white, vertices.size()});
    UiVertex a{r.x, r.y, uv.x, uv.y, color, 1}, b{r.x + r.w, r.y, uv.x + uv.w, uv.y, color, 1},
        c{r.x + r.w, r.y + r.h, uv.x + uv.w, uv.y + uv.h, color, 1}, d{r.x, r.y + r.h, uv.x, uv.y + uv.h, color, 1};
    vertices.insert(vertices.end(), {a, b, c, a, c, d});
}

namespace {

// The four corners of a shape's quad, each knowing where it lies from the shape's centre.
void ShapeQuad(UiBatch& batch, const Rect& quad, const Rect& shape, const Rect& uv, Rgba color, Fill fill, float radius,
               float soft, GLuint texture) {
    float cx = shape.x + shape.w / 2, cy = shape.y + shape.h / 2, hw = shape.w / 2, hh = shape.h / 2;
    // Texture coordinates are measured against the shape, not the quad, so a larger quad runs past
    // them: a shape at x 100, 50 wide, in a quad from x 90 gives u = -0.2 at the left for a uv of
    // 0..1. The offset from the centre is interpolated, and from it the shader measures each
    // fragment's distance to the edge.
    auto corner = [&](float x, float y) {
        float u = uv.x + (shape.w > 0 ? (x - shape.x) / shape.w : 0) * uv.w;
        float v = uv.y + (shape.h > 0 ? (y - shape.y) / shape.h : 0) * uv.h;
        return UiVertex{x, y, u, v, color, float(fill), x - cx, y - cy, hw, hh, radius, soft};
    };
    UiVertex a = corner(quad.x, quad.y), b = corner(quad.x + quad.w, quad.y),
             c = corner(quad.x + quad.w, quad.y + quad.h), d = corner(quad.x, quad.y + quad.h);
    batch.Triangle(a, b, c, texture);
    batch.Triangle(a, c, d, texture);
}

// At most half the shorter side: a 100 by 40 box asked for 30 gets 20, and a negative radius gives
// square corners.
float ClampRadius(const Rect& r, float radius) { return std::fmax(0.0f, std::fmin(radius, std::fmin(r.w, r.h) / 2)); }

}  // namespace

void UiBatch::RoundBox(const Rect& r, float radius, Rgba color, GLuint tex, Rect uv) {
    if (r.w <= 0 || r.h <= 0) return;
    ShapeQuad(*this, r, r, uv, color, Fill::Box, ClampRadius(r, radius), 0, tex);
}

// The shader lays the ring's width inward from the edge, so the quad need be no larger than the
// box.
void UiBatch::RoundRing(const Rect& r, float radius, float w, Rgba color) {
    if (r.w <= 0 || r.h <= 0 || w <= 0) return;
    ShapeQuad(*this, r, r, {0, 0, 1, 1}, color, Fill::Ring, ClampRadius(r, radius), w, 0);
}

void UiBatch::Shadow(const Rect& r, float radius, float blur, Rgba color) {
    if (r.w <= 0 || r.h <= 0) return;
    // The shader fades from half the blur inside the edge to the whole blur outside it, a range
    // that must not be empty.
    blur = std::fmax(blur, 1.0f);
    // Grown by the blur on each side, or the fade would be cut off at the box.
    Rect quad{r.x - blur, r.y - blur, r.w + 2 * blur, r.h + 2 * blur};
    ShapeQuad(*this, quad, r, {0, 0, 1, 1}, color, Fill::Shadow, ClampRadius(r, radius), blur, 0);
}

void UiBatch::Line(float x0, float y0, float x1, float y1, float w, Rgba color) {
    float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    // A level or upright line becomes a plain rectangle reaching half the width past both ends, so
    // that joined lines fill their corner: (10, 20) to (110, 20) at width 4 gives x 8, y 18, 104
    // by 4. A slanted line stops at its ends.
    if (std::fabs(dx) < 0.01f || std::fabs(dy) < 0.01f) {
        float h = w / 2;
        Quad({std::fmin(x0, x1) - h, std::fmin(y0, y1) - h, std::fabs(dx) + w, std::fabs(dy) + w}, color);
        return;
    }
    // The line's normal, half the width long: from (0, 0) to (30, 40) at width 10 it is (-4, 3),
    // added on one side and taken off on the other.
    float nx = -dy / len * w / 2, ny = dx / len * w / 2;
    UiVertex a{x0 + nx, y0 + ny, 0, 0, color, 0}, b{x1 + nx, y1 + ny, 0, 0, color, 0},
        c{x1 - nx, y1 - ny, 0, 0, color, 0}, d{x0 - nx, y0 - ny, 0, 0, color, 0};
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Leaves blending on and the depth test off, so whoever draws next sets its own state.
void UiBatch::Flush() {
    if (vertices.empty()) return;
    glUseProgram(program);
    glUniform2f(screenAt, float(width), float(height));
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it builds up as coverage: 0.5 over an opaque 1 stays 1,
    // where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // Unit 0 is made active again because the loop below binds each run's texture there.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The buffer grows and is then written in place, so steady frames allocate nothing for it.
    if (vertices.size() > capacity) {
        // Counted in vertices and at least doubled: 900 against a capacity of 600 makes it 1200.
        capacity = std::max(vertices.size(), capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * sizeof(UiVertex)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(UiVertex)), vertices.data());
    for (size_t i = 0; i < runs.size(); ++i) {
        // A run stores only its start; it ends where the next begins, the last one at the end of
        // the vertices.
        const size_t end = i + 1 < runs.size() ? runs[i + 1].first : vertices.size();
        glBindTexture(GL_TEXTURE_2D, runs[i].texture);
        glDrawArrays(GL_TRIANGLES, GLint(runs[i].first), GLsizei(end - runs[i].first));
    }
    glBindVertexArray(0);
    triangles += vertices.size() / 3;
    batches += runs.size();
    vertices.clear();
    runs.clear();
}

}  // namespace render
