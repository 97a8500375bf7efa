#pragma once

// What the build's atlas baker (tools/bake_atlas) writes into the build tree: the signed-distance
// pixels and the metrics of DejaVu Sans at the base size. Only GlyphAtlas.cpp reads it.

#include <cstddef>
#include <cstdint>

namespace render::baked {

struct Glyph {
    uint32_t code;        // the character, glyphs sorted by it
    uint16_t x, y, w, h;  // its box in the atlas, in pixels, spread included
    float left, top;      // the box's offset from the pen on the baseline, y up
    float advance;        // unhinted, in pixels
};

struct Kern {
    uint32_t left, right;  // sorted by left, then right
    float amount;          // pixels added to the advance between the two
};

struct Atlas {
    int width, height;
    int baseSize;  // the pixel size the glyphs were rendered at
    int spread;    // pixels of distance between 0 and 128 (the outline) in the pixels
    float ascent, descent, lineGap;
    const unsigned char* pixels;
    const Glyph* glyphs;
    size_t glyphCount;
    const Kern* kerns;
    size_t kernCount;
};

extern const Atlas kDejaVuSans;

}  // namespace render::baked
