#pragma once

// The GL textures of the engine's texture assets, each made on first use and kept: a texture's PNG
// file (read by whoever reads files), its noise generated here, or plain white for a colour alone.

#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/render/Gl.h"
#include "platform/render/Image.h"

namespace render {

// Value noise of the texture's two colours, `size` pixels square, wrapping at its edges so a tiled
// ground shows no seams; the same seed gives the same pixels.
Image NoiseImage(const engine::Texture::Noise& noise, int size);

class Textures {
   public:
    // Reads a PNG file under the assets folder; false with the reason.
    using FileReader = std::function<bool(const std::string& file, Image& out, std::string& why)>;
    Textures(FileReader read, std::ostream& err) : read(std::move(read)), err(err) {}
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // A 1×1 white texture, for what has a colour alone.
    GLuint White();
    // The texture's pixels in GL; White() for a colour alone or a file that cannot be read (said once).
    GLuint Of(const engine::Texture* texture);
    // Whether a texture Of made has texels one can see through (alpha under 1).
    bool SeeThrough(GLuint id) const { return seeThrough.count(id) > 0; }
    // Makes a texture of these pixels: linear filtering and repeat, mipmapped when asked.
    static GLuint Make(const Image& image, bool smooth, bool mipmaps);

   private:
    FileReader read;
    std::ostream& err;
    GLuint white = 0;
    std::map<std::string, GLuint> files;  // by file; 0 for one that could not be read
    std::map<const engine::Texture*, GLuint> generated;
    std::set<GLuint> seeThrough;
    GLuint Keep(const Image& image, bool smooth);
};

}  // namespace render
