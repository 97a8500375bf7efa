/*
 * Turns the baked glyph and kerning tables into lookups and lays UTF-8 text out as textured quads.
 * The atlas is filled once by its constructor and only read afterwards, so glyph pointers taken
 * from it hold as long as the atlas does. LayOut works in passes over one list of placed
 * characters: it decodes the text and takes out the link marks, sums the advances into pen
 * positions, cuts the list into lines, then puts each line in the box and emits quads and link
 * rects.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>
#include <limits>

#include "platform/render/GlyphAtlasBaked.h"

namespace render {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next character of the text at i, moving i past it; an invalid sequence is one byte of U+FFFD.
char32_t Decode(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // How many bytes follow the lead byte. 0x80 to 0xC1 (continuation bytes and overlong two-byte
    // leads) and 0xF5 upwards cannot start a character and give -1.
    int more = b >= 0xF5 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
    // A sequence cut off by the end of the text is refused before its absent bytes are read. A
    // failure moves on by one byte only, so a valid character right after the bad byte is still
    // found.
    if (more < 0 || i + size_t(more) >= s.size()) {
        ++i;
        return kReplacement;
    }
    // The mask keeps the lead byte's own bits: 5, 4 or 3 of them for 1, 2 or 3 following bytes. E2
    // 82 AC starts as 2, becomes 0x82, then 0x20AC.
    char32_t c = b & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        unsigned char next = byte(i + size_t(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's end are not characters.
    bool overlong = (more == 2 && c < 0x800) || (more == 3 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return kReplacement;
    }
    i += size_t(more) + 1;
    return c;
}

}  // namespace

// Keeps the baked order, which must ascend by code for Find's binary search. data is held by
// reference and must outlive the atlas; it needs at least one glyph for the last fallback.
GlyphAtlas::GlyphAtlas(const baked::Atlas& data) : data(data) {
    float w = float(data.width), h = float(data.height);
    glyphs.reserve(data.glyphCount);
    for (size_t i = 0; i < data.glyphCount; ++i) {
        const baked::Glyph& b = data.glyphs[i];
        Glyph g;
        g.code = b.code;
        g.uv = {float(b.x) / w, float(b.y) / h, float(b.x + b.w) / w, float(b.y + b.h) / h};
        g.left = b.left;
        // Baked offsets have y up, the layout has y down: a top 20 pixels above the baseline
        // becomes -20.
        g.top = -b.top;
        g.width = b.w;
        g.height = b.h;
        g.advance = b.advance;
        glyphs.push_back(g);
    }
    // Set only once the list is complete, because the pointer goes into the vector's storage.
    fallback = Find(kReplacement);
    if (!fallback) fallback = Find('?');
    if (!fallback) fallback = &glyphs.front();
}

const GlyphAtlas& GlyphAtlas::Default() {
    static const GlyphAtlas atlas(baked::kDejaVuSans);
    return atlas;
}

int GlyphAtlas::Width() const { return data.width; }
int GlyphAtlas::Height() const { return data.height; }
const unsigned char* GlyphAtlas::Pixels() const { return data.pixels; }
int GlyphAtlas::BaseSize() const { return data.baseSize; }
int GlyphAtlas::Spread() const { return data.spread; }
float GlyphAtlas::Ascent() const { return data.ascent; }
float GlyphAtlas::Descent() const { return data.descent; }
float GlyphAtlas::LineGap() const { return data.lineGap; }

const Glyph* GlyphAtlas::Find(char32_t code) const {
    auto it =
        std::lower_bound(glyphs.begin(), glyphs.end(), code, [](const Glyph& g, char32_t c) { return g.code < c; });
    // The search stops at the first code not below the one sought, so an absent character lands on
    // a neighbour or the end.
    return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

float GlyphAtlas::Kerning(char32_t left, char32_t right) const {
    const baked::Kern* begin = data.kerns;
    const baked::Kern* end = data.kerns + data.kernCount;
    // This order must match the table's: left first, then right. A pair without an entry adds 0.
    const baked::Kern* it = std::lower_bound(begin, end, std::pair{left, right}, [](const baked::Kern& k, auto pair) {
        return k.left != pair.first ? k.left < pair.first : k.right < pair.second;
    });
    return it != end && it->left == left && it->right == right ? it->amount : 0;
}

void LayOut(const GlyphAtlas& atlas, std::string_view text, float fontSize, const engine::UiRect& box,
            engine::TextAnchor alignment, TextLayout& out) {
    out.glyphs.clear();
    out.links.clear();
    out.linkRects.clear();
    out.placed.clear();
    out.lineList.clear();
    out.lines = 0;
    float scale = fontSize > 0 ? fontSize / float(atlas.BaseSize()) : 0;
    out.lineHeight = atlas.LineHeight() * scale;

    // The characters shown, with their advances; the link marks become link numbers.
    int link = -1;
    char32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 6, "<link=") == 0) {
            size_t close = text.find('>', i + 6);
            if (close != std::string_view::npos) {
                std::string_view name = text.substr(i + 6, close - i - 6);
                // Two characters at least, or a lone quote would count as both the opening and the
                // closing one.
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                    name = name.substr(1, name.size() - 2);
                out.links.push_back({name, 0, 0});
                link = int(out.links.size()) - 1;
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 7, "</link>") == 0) {
            link = -1;
            i += 7;
            continue;
        }
        size_t source = i;
        char32_t c = Decode(text, i);
        if (c == '\r') continue;
        if (c == '\t') c = ' ';
        TextLayout::Placed p{nullptr, uint32_t(source), 0, 0, link, c == ' ', c == '\n'};
        if (!p.newline) {
            p.glyph = atlas.Find(c);
            if (!p.glyph) p.glyph = &atlas.Fallback();
            p.advance = p.glyph->advance * scale;
            // Kerning goes into the advance of the character before, which moves this one. Link
            // marks and carriage returns leave previous alone, so the pair around them is still
            // kerned.
            if (previous && !out.placed.empty()) out.placed.back().advance += atlas.Kerning(previous, c) * scale;
        }
        previous = p.newline ? 0 : c;
        out.placed.push_back(p);
    }
    // Each one's pen position from the text's start, and one more past the end.
    float pen = 0;
    for (auto& p : out.placed) {
        p.x = pen;
        pen += p.advance;
    }
    auto xAt = [&](size_t k) { return k < out.placed.size() ? out.placed[k].x : pen; };

    // Lines: greedy, broken at the last run of spaces before a word that overflows.
    const size_t n = out.placed.size();
    float wrap = box.Width() >= fontSize ? box.Width() : std::numeric_limits<float>::infinity();
    // Trailing spaces go before the width is taken, or they would shift centred and right-aligned
    // lines.
    auto endLine = [&](size_t begin, size_t end) {
        while (end > begin && out.placed[end - 1].space) --end;
        out.lineList.push_back({uint32_t(begin), uint32_t(end), xAt(end) - xAt(begin)});
    };
    // breakAt is the first space after the line's last complete word; n means there is nowhere to
    // break yet.
    size_t lineStart = 0, breakAt = n;
    // i runs up to n itself to close the last line. A text ending in a newline gets an empty last
    // line; an empty text gets no line.
    for (size_t i = 0; n > 0 && i <= n; ++i) {
        if (i == n || out.placed[i].newline) {
            endLine(lineStart, i);
            lineStart = i + 1;
            breakAt = n;
            continue;
        }
        if (out.placed[i].space) {
            if (i > lineStart && !out.placed[i - 1].space) breakAt = i;
            continue;
        }
        // With advances of 10 and a wrap of 50, "abc def" overflows at the e (60 > 50): the line
        // ends after the c, 30 wide, and the next starts at the d.
        if (breakAt < n && xAt(i + 1) - xAt(lineStart) > wrap) {
            endLine(lineStart, breakAt);
            // The skip over the spaces ends at i at the latest, since i is not a space.
            lineStart = breakAt;
            while (out.placed[lineStart].space) ++lineStart;
            breakAt = n;
        }
    }
    out.lines = int(out.lineList.size());

    // The block in the box by the anchor's row, each line by its column.
    int column = int(alignment) % 3, row = int(alignment) / 3;
    float blockHeight = float(out.lines) * out.lineHeight;
    float top = row == 0 ? box.top : row == 1 ? box.top + (box.Height() - blockHeight) / 2 : box.bottom - blockHeight;
    float ascent = atlas.Ascent() * scale;
    // The bounds start with no width at the anchor and grow line by line, so a text without lines
    // still has a place.
    float anchorX = column == 0 ? box.left : column == 1 ? (box.left + box.right) / 2 : box.right;
    out.bounds = {anchorX, top, anchorX, top + blockHeight};
    for (int l = 0; l < out.lines; ++l) {
        const TextLayout::Line& line = out.lineList[size_t(l)];
        float left = column == 0   ? box.left
                     : column == 1 ? box.left + (box.Width() - line.width) / 2
                                   : box.right - line.width;
        out.bounds.left = std::min(out.bounds.left, left);
        out.bounds.right = std::max(out.bounds.right, left + line.width);
        float lineTop = top + float(l) * out.lineHeight, baseline = lineTop + ascent;
        // Pen positions run on through the whole text; taking off the line's first one makes them
        // start at left.
        float origin = left - xAt(line.begin);
        // Reset on each line, so a link that wraps opens a new rect there.
        int runLink = -1;
        for (uint32_t k = line.begin; k < line.end; ++k) {
            const TextLayout::Placed& p = out.placed[k];
            float x = origin + p.x;
            const Glyph& g = *p.glyph;
            // A blank glyph gets no quad but still widens its link's rect below, so the rect has
            // no gap between words.
            if (!g.Blank())
                out.glyphs.push_back({{x + g.left * scale, baseline + g.top * scale, x + (g.left + g.width) * scale,
                                       baseline + (g.top + g.height) * scale},
                                      g.uv,
                                      p.link,
                                      l,
                                      p.source});
            if (p.link < 0) {
                runLink = -1;
                continue;
            }
            // A link's words on one line are one rect, from its first pen point to its last advance.
            float right = x + g.advance * scale;
            TextLayout::Link& owner = out.links[size_t(p.link)];
            if (runLink == p.link) {
                out.linkRects.back().right = right;
                continue;
            }
            // Links do not nest, so the rects of one link follow each other, and a first index
            // with a count describes them.
            if (owner.rectCount == 0) owner.firstRect = uint32_t(out.linkRects.size());
            ++owner.rectCount;
            out.linkRects.push_back({x, lineTop, right, lineTop + out.lineHeight});
            runLink = p.link;
        }
    }
}

}  // namespace render
