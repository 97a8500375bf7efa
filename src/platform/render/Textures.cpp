/*
 * Turns engine texture assets into GL textures and keeps them until the object goes. Of is the way
 * in: it looks the asset up by its address when it has noise, by its path when it has a file, and
 * on a miss builds the pixels and passes them through Keep to Make. White stands in for whatever
 * has no pixels of its own. The GL calls, the destructor's among them, need the context current.
 */
#include "platform/render/Textures.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace render {

namespace {

constexpr int kNoiseSize = 256;

// Unsigned products wrap by definition, so the same lattice point and seed give the same bits on
// every platform.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Value noise on a lattice of `cells` cells that wraps, smoothly interpolated, at (u, v) in 0..1.
float Value(float u, float v, int cells, uint32_t seed) {
    // With 4 cells, u = 0.9 gives x = 3.6: cell 3, 0.6 of the way to corner 4, which wraps round
    // to corner 0.
    float x = u * float(cells), y = v * float(cells);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto corner = [&](int cx, int cy) {
        uint32_t wx = uint32_t(((cx % cells) + cells) % cells), wy = uint32_t(((cy % cells) + cells) % cells);
        return float(Hash(wx, wy, seed) & 0xFFFF) / 65535.0f;
    };
    // These weights are flat at 0 and 1, so no crease shows along the lattice lines.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

Image NoiseImage(const engine::Texture::Noise& noise, int size) {
    Image image;
    image.width = image.height = size;
    image.rgba.resize(size_t(size) * size * 4);
    // Only a whole number of cells can wrap without a seam, and at least 1 keeps the modulo in
    // Value from dividing by zero.
    int cells = std::max(1, int(std::lround(noise.scale)));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // u stops one texel short of 1, since the repeated texture's first column stands
            // there.
            float u = float(x) / float(size), v = float(y) / float(size);
            // Three octaves: broad dunes with grain on them.
            float t = 0.55f * Value(u, v, cells, noise.seed) + 0.3f * Value(u, v, cells * 2, noise.seed + 1) +
                      0.15f * Value(u, v, cells * 4, noise.seed + 2);
            uint8_t* p = &image.rgba[(size_t(y) * size + x) * 4];
            // The octave weights add up to 1, so t stays in 0..1 and each channel between its two
            // ends.
            const engine::Color &a = noise.from, &b = noise.to;
            p[0] = Byte(a.r + (b.r - a.r) * t);
            p[1] = Byte(a.g + (b.g - a.g) * t);
            p[2] = Byte(a.b + (b.b - a.b) * t);
            p[3] = Byte(a.a + (b.a - a.a) * t);
        }
    return image;
}

// Leaves the new texture bound and the unpack alignment at 1.
GLuint Textures::Make(const Image& image, bool smooth, bool mipmaps) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ++Made().textureImages;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    GLint mag = smooth ? GL_LINEAR : GL_NEAREST;
    // A mipmap filter on a texture without mipmaps would leave it incomplete, so that case takes
    // the plain one.
    GLint min = mipmaps ? (smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR) : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id;
}

// Mipmapped, and noted when any texel is see-through.
GLuint Textures::Keep(const Image& image, bool smooth) {
    GLuint id = Make(image, smooth, true);
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] < 255) {
            seeThrough.insert(id);
            break;
        }
    return id;
}

Textures::~Textures() {
    if (white) glDeleteTextures(1, &white);
    // A file that failed is held as 0 and has nothing to delete.
    for (auto& [file, id] : files)
        if (id) glDeleteTextures(1, &id);
    for (auto& [texture, id] : generated) glDeleteTextures(1, &id);
}

GLuint Textures::White() {
    if (!white) white = Make(Image{1, 1, {255, 255, 255, 255}}, false, false);
    return white;
}

// Noise wins over a file when an asset has both.
GLuint Textures::Of(const engine::Texture* texture) {
    if (!texture) return White();
    if (texture->noise) {
        auto [it, made] = generated.try_emplace(texture, 0);
        if (made) it->second = Keep(NoiseImage(*texture->noise, kNoiseSize), true);
        return it->second;
    }
    if (texture->file.empty()) return White();
    // Assets that name the same file share one GL texture.
    auto it = files.find(texture->file);
    if (it == files.end()) {
        Image image;
        std::string why;
        GLuint id = 0;
        // Pixel art stays crisp up close, and mipmaps keep it calm far away.
        if (read(texture->file, image, why) && image.width > 0 && image.height > 0)
            id = Keep(image, false);
        else
            err << "window: texture " << texture->name << ": " << texture->file << ": " << why << '\n';
        // A failure is stored too, so the file is neither read nor reported again.
        it = files.emplace(texture->file, id).first;
    }
    return it->second ? it->second : White();
}

}  // namespace render
