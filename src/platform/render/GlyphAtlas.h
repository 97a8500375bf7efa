#pragma once

// The game's text: one atlas of DejaVu Sans as signed-distance fields, baked into the program at
// build time, and the layout of a label in its rect. A distance field is sampled with a threshold
// at 128 (the outline), smoothed over about one screen pixel, so one atlas is crisp at every size.
//
// Layout: words wrap at the box's width, breaking only at spaces (a word longer than the box stays
// on its line, whole); a newline breaks. The lines are aligned by the anchor's column and the block
// by its row, as the window's labels always were: a box narrower than the font size does not wrap.
// <link=NAME>words</link> and <link="NAME">words</link> are not drawn; the words between are, and
// each link reports the rects its words cover, one a line. A mark without its closing '>' is text;
// a link left open runs to the end.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/Layout.h"
#include "platform/engine/Widgets.h"

namespace render {

namespace baked {
struct Atlas;
}

// One character as baked, at the atlas's base size, y down from the baseline's pen point.
struct Glyph {
    char32_t code = 0;
    engine::UiRect uv;        // its box in the atlas, 0 to 1
    float left = 0, top = 0;  // from the pen on the baseline to the box's top left corner (top < 0: above)
    float width = 0, height = 0;
    float advance = 0;
    bool Blank() const { return width <= 0 || height <= 0; }
};

class GlyphAtlas {
   public:
    // The atlas built into the program.
    static const GlyphAtlas& Default();

    int Width() const;
    int Height() const;
    // Width() × Height() bytes, a row after another from the top: 128 on the outline, more inside,
    // falling by 128 / Spread() a pixel outside.
    const unsigned char* Pixels() const;
    int BaseSize() const;
    int Spread() const;
    // At the base size; Descent is below the baseline, so negative.
    float Ascent() const;
    float Descent() const;
    float LineGap() const;
    float LineHeight() const { return Ascent() - Descent() + LineGap(); }

    // The glyph of a character, or nullptr when the atlas has none.
    const Glyph* Find(char32_t code) const;
    // What is drawn for a character the atlas lacks (the replacement character, else '?').
    const Glyph& Fallback() const { return *fallback; }
    // Pixels at the base size to add to the advance between two characters.
    float Kerning(char32_t left, char32_t right) const;

    std::span<const Glyph> Glyphs() const { return glyphs; }

    explicit GlyphAtlas(const baked::Atlas& data);

   private:
    const baked::Atlas& data;
    std::vector<Glyph> glyphs;  // sorted by code
    const Glyph* fallback = nullptr;
};

struct TextLayout {
    struct Quad {
        engine::UiRect rect;  // in the box's pixels
        engine::UiRect uv;
        int link = -1;  // the link it belongs to, an index into links
        int line = 0;
        uint32_t source = 0;  // the byte of the text its character starts at
    };
    struct Link {
        std::string_view name;  // a view of the text laid out
        uint32_t firstRect = 0, rectCount = 0;
    };
    std::vector<Quad> glyphs;
    std::vector<Link> links;
    std::vector<engine::UiRect> linkRects;  // each link's, one a line it covers
    engine::UiRect bounds;                  // the block of lines as placed in the box
    int lines = 0;
    float lineHeight = 0;

    std::span<const engine::UiRect> RectsOf(const Link& link) const {
        return std::span<const engine::UiRect>(linkRects).subspan(link.firstRect, link.rectCount);
    }

    // Scratch the layout reuses, so a layout into the same TextLayout allocates nothing once warm.
    struct Placed {
        const Glyph* glyph;
        uint32_t source;
        float x;  // pen position on its line, in box pixels from the line's start
        float advance;
        int link;
        bool space, newline;
    };
    std::vector<Placed> placed;
    struct Line {
        uint32_t begin, end;  // into placed, end past the last shown character
        float width;
    };
    std::vector<Line> lineList;
};

// Lays the text out at this font size (box pixels) in the box, aligned by the anchor; `out` is
// filled afresh. Invalid UTF-8 shows as the fallback glyph; a tab is a space; a carriage return
// is nothing.
void LayOut(const GlyphAtlas& atlas, std::string_view utf8, float fontSize, const engine::UiRect& box,
            engine::TextAnchor alignment, TextLayout& out);

}  // namespace render
