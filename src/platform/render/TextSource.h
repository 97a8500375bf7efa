#pragma once

// Where the renderer's labels come from: white glyphs on a clear ground, rasterised once per
// distinct label by whoever owns the font (the window); the renderer tints and places them.

#include <cstdint>
#include <string_view>

#include "platform/render/Image.h"

namespace render {

class TextSource {
   public:
    virtual ~TextSource() = default;
    enum class Align { Left, Center, Right };
    struct Label {
        Image pixels;
        uint64_t id = 0;  // new for every rasterisation, so a texture made of it is made once
        uint64_t lastDrawn = 0;
    };
    // The label of this text at this pixel size, wrapped at wrapWidth pixels (0: one line per
    // newline); nullptr for an empty text or one the font cannot draw.
    virtual const Label* Get(std::string_view text, int pixelSize, int wrapWidth, Align align) = 0;
    // The width in pixels of a text on one line.
    virtual int Width(std::string_view text, int pixelSize) = 0;
    virtual int LineHeight(int pixelSize) = 0;
    // Ends a frame: labels not drawn for a while may be let go.
    virtual void EndFrame() = 0;
};

}  // namespace render
