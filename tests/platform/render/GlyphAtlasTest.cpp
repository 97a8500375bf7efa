/*
 * Tests the baked glyph atlas and the text layout built on it. The tests read one default atlas,
 * and layouts are written into a TextLayout that the caller owns and can use again. A laid-out
 * glyph keeps its line, its link and the byte of the text it came from, and the tests use these to
 * rebuild the text of a line or to measure where its ink lies. Expected positions are worked out
 * from the atlas's own measures, scaled by text size over base size, or from widths measured by a
 * first layout.
 */
#include "platform/render/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AllocationCounter.h"

namespace {

using engine::TextAnchor;
using engine::UiRect;

const render::GlyphAtlas& Atlas() { return render::GlyphAtlas::Default(); }

// The characters of a UTF-8 text; a broken sequence fails the test.
std::vector<char32_t> Characters(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int more = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        // The lead byte keeps its low bits by sequence length: mask 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. Each later byte adds six more, so C3 A9 becomes 3, then 3 << 6 |
        // 0x29 = E9.
        char32_t c = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) c = (c << 6) | (static_cast<unsigned char>(s.at(i + size_t(k))) & 0x3F);
        out.push_back(c);
        i += size_t(more) + 1;
    }
    return out;
}

void CollectTexts(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        auto type = j.find("type");
        auto text = j.find("text");
        if (type != j.end() && type->is_string() && (*type == "Text" || *type == "LinkText") && text != j.end() &&
            text->is_string())
            out.push_back(*text);
        for (const auto& [key, value] : j.items()) CollectTexts(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectTexts(value, out);
    }
}

TEST(GlyphAtlasTest, HoldsEveryCharacterTheScenesTextsUse) {
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(STEELDUNE_SOURCE_DIR "/scenes")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        CollectTexts(nlohmann::json::parse(in), texts);
    }
    // Without texts there would be nothing missing either, and the loop below would pass having
    // checked nothing.
    ASSERT_GT(texts.size(), 20u) << "the scenes' labels were not found";
    std::set<char32_t> missing;
    for (const std::string& text : texts)
        for (char32_t c : Characters(text))
            if (c != '\n' && !Atlas().Find(c)) missing.insert(c);
    // The message is built only when the check fails, so begin() is not read from an empty set.
    EXPECT_TRUE(missing.empty()) << "first missing: U+" << std::hex << uint32_t(*missing.begin());
    // The typographic marks the game's other texts are written with.
    for (char32_t c : Characters("×−…‘’“”–—€")) EXPECT_NE(Atlas().Find(c), nullptr) << "U+" << std::hex << uint32_t(c);
}

TEST(GlyphAtlasTest, GlyphsAreDistanceFieldsInTheirBoxes) {
    const render::GlyphAtlas& a = Atlas();
    EXPECT_EQ(a.BaseSize(), 48);
    EXPECT_EQ(a.Spread(), 8);
    EXPECT_GT(a.Ascent(), 0);
    EXPECT_LT(a.Descent(), 0);
    EXPECT_NEAR(a.LineHeight(), 48 * 1.164f, 0.5f) << "DejaVu Sans's line spacing";
    EXPECT_EQ(a.Find(0x4E00), nullptr);
    ASSERT_NE(a.Find(0xFFFD), nullptr);
    EXPECT_EQ(&a.Fallback(), a.Find(0xFFFD));
    const render::Glyph* space = a.Find(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->Blank());
    EXPECT_GT(space->advance, 10);
    EXPECT_LT(a.Kerning('A', 'V'), -1) << "the font's kerning pairs are baked";
    EXPECT_EQ(a.Kerning('a', 'b'), 0);

    // 'l' is one upright stem: inside at its box's centre, outside at its corners, and 128 between.
    const render::Glyph* l = a.Find('l');
    ASSERT_NE(l, nullptr);
    // uv holds fractions of the atlas; times its size they give the box's corner in pixels, and
    // rounding takes off the float error.
    int x0 = int(std::lround(l->uv.left * float(a.Width()))), y0 = int(std::lround(l->uv.top * float(a.Height())));
    int w = int(l->width), h = int(l->height);
    auto at = [&](int x, int y) { return int(a.Pixels()[size_t(y0 + y) * size_t(a.Width()) + size_t(x0 + x)]); };
    EXPECT_GT(at(w / 2, h / 2), 140);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(w - 1, h - 1), 0);
    EXPECT_LT(at(w / 2 - 4, h / 2), at(w / 2, h / 2));
    // The stem stands on the baseline and reaches near the ascent; the box has the spread around it.
    EXPECT_NEAR(l->top + l->height, float(a.Spread()), 1.5f);
    // top is measured downwards from the baseline, so it is negative here. Without the 8 pixels of
    // spread, the ink rises about 0.76 × 48 = 36.5.
    EXPECT_NEAR(-l->top - float(a.Spread()), 0.76f * 48, 2.0f);
    // Every box lies inside the atlas and no two overlap.
    std::vector<UiRect> boxes;
    for (const render::Glyph& g : a.Glyphs()) {
        if (g.Blank()) continue;
        EXPECT_GE(g.uv.left, 0);
        EXPECT_LE(g.uv.right, 1);
        EXPECT_LE(g.uv.bottom, 1);
        UiRect px{g.uv.left * float(a.Width()), g.uv.top * float(a.Height()), g.uv.right * float(a.Width()),
                  g.uv.bottom * float(a.Height())};
        // Each new box is compared with those before it, so every pair is met once. The strict
        // comparisons let boxes share an edge.
        for (const UiRect& o : boxes)
            ASSERT_FALSE(px.left < o.right && o.left < px.right && px.top < o.bottom && o.top < px.bottom)
                << "U+" << std::hex << uint32_t(g.code);
        boxes.push_back(px);
    }
}

// The text of each laid-out line, read back from where its glyphs came from, the marks taken out.
std::vector<std::string> LinesOf(const render::TextLayout& out, const std::string& text) {
    std::vector<std::string> lines(size_t(out.lines));
    // Starts as an empty range the wrong way round, so the first glyph sets both ends. A line
    // without glyphs keeps UINT32_MAX and gives an empty string.
    std::vector<std::pair<uint32_t, uint32_t>> spans(size_t(out.lines), {UINT32_MAX, 0});
    for (const auto& q : out.glyphs) {
        auto& s = spans.at(size_t(q.line));
        s.first = std::min(s.first, q.source);
        s.second = std::max(s.second, q.source + 1);
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        if (spans[l].first == UINT32_MAX) continue;
        // To the end of the last character's UTF-8 sequence.
        while (spans[l].second < text.size() && (static_cast<unsigned char>(text[spans[l].second]) & 0xC0) == 0x80)
            ++spans[l].second;
        // Cutting from first to last glyph brings back the spaces between, which have no glyphs of
        // their own; marks inside the range come along and are removed next.
        std::string raw = text.substr(spans[l].first, spans[l].second - spans[l].first);
        lines[l] = std::regex_replace(raw, std::regex("<link=[^>]*>|</link>"), "");
    }
    return lines;
}

// The width of a text laid out on one line, to size boxes that must wrap at a known word.
float WidthOf(const std::string& text, float size) {
    render::TextLayout out;
    render::LayOut(Atlas(), text, size, {0, 0, 10000, 100}, TextAnchor::UpperLeft, out);
    return out.bounds.Width();
}

struct LayoutCase {
    const char* name;
    std::string text;
    TextAnchor anchor;
    std::string wrapAfter;  // the box is just wider than this text; else 600 pixels wide
    std::vector<std::string> lines;
    float boxWidth = 600;
};

class LayOutTableTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayOutTableTest, LinesAndTheirPlaceInTheBox) {
    const LayoutCase& c = GetParam();
    const float size = 24;
    // One spare pixel keeps rounding from wrapping the text the box was measured for, and is too
    // little for another word.
    float width = c.wrapAfter.empty() ? c.boxWidth : WidthOf(c.wrapAfter, size) + 1;
    UiRect box{100, 50, 100 + width, 450};
    render::TextLayout out;
    render::LayOut(Atlas(), c.text, size, box, c.anchor, out);
    EXPECT_EQ(LinesOf(out, c.text), c.lines);
    ASSERT_EQ(out.lines, int(c.lines.size()));
    float lineHeight = Atlas().LineHeight() * size / float(Atlas().BaseSize());
    EXPECT_FLOAT_EQ(out.lineHeight, lineHeight);
    EXPECT_NEAR(out.bounds.Height(), lineHeight * float(out.lines), 1e-3);

    // This needs the anchors numbered row by row from UpperLeft at 0: MiddleCenter, 4, gives
    // column 1 and row 1, and LowerRight, 8, gives 2 and 2.
    int column = int(c.anchor) % 3, row = int(c.anchor) / 3;
    if (row == 0) {
        EXPECT_FLOAT_EQ(out.bounds.top, box.top);
    }
    if (row == 1) {
        EXPECT_NEAR(out.bounds.top - box.top, box.bottom - out.bounds.bottom, 1e-3);
    }
    if (row == 2) {
        EXPECT_FLOAT_EQ(out.bounds.bottom, box.bottom);
    }
    // Each line by the column: its ink from the first glyph to the last, the spread's margin off.
    float margin = float(Atlas().Spread()) * size / float(Atlas().BaseSize());
    // The ends start crossed, so the first glyph replaces both. The margin taken off each side is
    // 8 × 24 / 48 = 4 pixels.
    std::vector<std::pair<float, float>> ink(size_t(out.lines), {1e9f, -1e9f});
    for (const auto& q : out.glyphs) {
        auto& e = ink[size_t(q.line)];
        e.first = std::min(e.first, q.rect.left + margin);
        e.second = std::max(e.second, q.rect.right - margin);
        EXPECT_GE(q.rect.top + margin, out.bounds.top + float(q.line) * lineHeight - 1);
        EXPECT_LE(q.rect.bottom - margin, out.bounds.top + float(q.line + 1) * lineHeight + 1);
    }
    for (size_t l = 0; l < ink.size(); ++l) {
        if (c.lines[l].empty()) continue;
        // A line longer than the box overflows it by the same rule: past its right, both sides, its left.
        if (column == 0) {
            // The 3 pixels allow for the gap a font leaves beside a letter's ink.
            EXPECT_NEAR(ink[l].first, box.left, 3) << "line " << l;
        }
        if (column == 1) {
            EXPECT_NEAR((ink[l].first + ink[l].second) / 2, (box.left + box.right) / 2, 2) << "line " << l;
        }
        if (column == 2) {
            EXPECT_NEAR(ink[l].second, box.right, 3) << "line " << l;
        }
    }
}

// Some cases turn on the box's width. The one with marks is measured from its words alone, so it
// breaks after "Terms" only if the marks take up no room. The long word gets a box as wide as "a
// b" and must overflow on a line of its own rather than be split. The 20-pixel box is narrower
// than the text size of 24, where the words stay on one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayOutTableTest,
    ::testing::Values(
        LayoutCase{"UpperLeft", "Hello there", TextAnchor::UpperLeft, "", {"Hello there"}},
        LayoutCase{"MiddleCenter", "Hello there", TextAnchor::MiddleCenter, "", {"Hello there"}},
        LayoutCase{"LowerRight", "Hello there", TextAnchor::LowerRight, "", {"Hello there"}},
        LayoutCase{"UpperRight", "Hello there", TextAnchor::UpperRight, "", {"Hello there"}},
        LayoutCase{"LowerLeft", "Hello there", TextAnchor::LowerLeft, "", {"Hello there"}},
        LayoutCase{"WrapsAtTheBoxWidth",
                   "one two three four",
                   TextAnchor::MiddleCenter,
                   "one two three",
                   {"one two three", "four"}},
        LayoutCase{"EachWrappedLineByTheColumn",
                   "one two three four",
                   TextAnchor::UpperRight,
                   "one two three",
                   {"one two three", "four"}},
        LayoutCase{"SpacesAtAWrapGo", "one two     three", TextAnchor::LowerLeft, "one two", {"one two", "three"}},
        LayoutCase{"NewlinesBreak", "one\ntwo\n\nfour", TextAnchor::MiddleLeft, "", {"one", "two", "", "four"}},
        LayoutCase{"ALongWordStaysWhole",
                   "a incomprehensibilities b",
                   TextAnchor::UpperCenter,
                   "a b",
                   {"a", "incomprehensibilities", "b"}},
        LayoutCase{"ABoxNarrowerThanTheFontDoesNotWrap", "one two", TextAnchor::MiddleCenter, "", {"one two"}, 20},
        LayoutCase{"MarksAreNotDrawn",
                   "Read the <link=\"terms\">Terms of Use</link> now",
                   TextAnchor::MiddleCenter,
                   "Read the Terms",
                   {"Read the Terms", "of Use now"}},
        LayoutCase{"LatinAndSymbols", "Café × 2 … “ok”", TextAnchor::UpperLeft, "", {"Café × 2 … “ok”"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A link that wraps covers its words on both lines, and nothing of the words around it.
TEST(LayOutLinkTest, ALinkAcrossAWrapHasARectOnEachLine) {
    std::string text = "You can read our <link=privacy>Privacy Policy</link> and our <link=terms>Terms of Use</link>.";
    // Measured without the marks, the box ends just after the first word of the second link, so
    // that link is cut into "Terms" and "of Use".
    UiRect box{0, 0, WidthOf("You can read our Privacy Policy and our Terms", 24) + 1, 300};
    render::TextLayout out;
    render::LayOut(Atlas(), text, 24, box, TextAnchor::MiddleCenter, out);
    ASSERT_EQ(out.lines, 2);
    ASSERT_EQ(out.links.size(), 2u);
    EXPECT_EQ(out.links[0].name, "privacy");
    EXPECT_EQ(out.links[1].name, "terms");
    ASSERT_EQ(out.RectsOf(out.links[0]).size(), 1u);
    ASSERT_EQ(out.RectsOf(out.links[1]).size(), 2u);
    UiRect first = out.RectsOf(out.links[1])[0], second = out.RectsOf(out.links[1])[1];
    EXPECT_LT(first.bottom, second.bottom);
    EXPECT_FLOAT_EQ(first.bottom, second.top);
    // Every glyph's centre is inside its own link's rects and outside every other's.
    size_t termsGlyphs = 0;
    for (const auto& q : out.glyphs) {
        // The height is taken from the middle of the line's rect, not from the glyph, so that low
        // marks such as the full stop are tested inside the line too.
        float cx = (q.rect.left + q.rect.right) / 2, cy = (first.top + first.bottom) / 2;
        if (q.line == 1) cy = (second.top + second.bottom) / 2;
        for (size_t k = 0; k < out.links.size(); ++k) {
            bool inside = false;
            for (const UiRect& r : out.RectsOf(out.links[k])) inside = inside || r.Contains(cx, cy);
            // q.link is an index into links, and a glyph outside both must match neither, so its
            // number has to be other than 0 or 1.
            EXPECT_EQ(inside, q.link == int(k)) << "glyph from byte " << q.source << ", link " << k;
        }
        termsGlyphs += q.link == 1;
    }
    // Spaces get no glyph, so the link's 12 characters count as 10.
    EXPECT_EQ(termsGlyphs, std::string("TermsofUse").size());
    // The name is a view into the laid-out text, so that text must stay alive and unchanged for as
    // long as the name is read.
    EXPECT_EQ(out.links[1].name.data() >= text.data() && out.links[1].name.data() < text.data() + text.size(), true);
}

TEST(LayOutLinkTest, UnclosedMarksAreTextAndAnOpenLinkRunsToTheEnd) {
    render::TextLayout out;
    std::string text = "a <link= b";
    render::LayOut(Atlas(), text, 24, {0, 0, 600, 100}, TextAnchor::UpperLeft, out);
    // With no closing bracket the mark opens nothing and its characters are drawn.
    EXPECT_EQ(LinesOf(out, text), std::vector<std::string>{"a <link= b"});
    EXPECT_TRUE(out.links.empty());
    text = "x <link=end>to the end";
    render::LayOut(Atlas(), text, 24, {0, 0, 600, 100}, TextAnchor::UpperLeft, out);
    ASSERT_EQ(out.links.size(), 1u);
    EXPECT_EQ(out.links[0].name, "end");
    ASSERT_EQ(out.RectsOf(out.links[0]).size(), 1u);
    // Without an end mark the link covers the text to its last glyph, so both end at the same
    // right edge.
    EXPECT_NEAR(out.RectsOf(out.links[0])[0].right, out.bounds.right, 1e-3);
}

TEST(LayOutTest, BrokenUtf8ShowsTheFallbackAndEmptyTextNothing) {
    render::TextLayout out;
    // Each byte that fits no valid sequence takes one fallback: C3 is followed by a bracket and
    // not a continuation, F5 can't start a character, 80 stands alone, and E2 82 lacks its third
    // byte and counts as two. With a, ( and z that makes 8 glyphs.
    render::LayOut(Atlas(), "a\xC3(\xF5\x80z\xE2\x82", 24, {0, 0, 600, 100}, TextAnchor::UpperLeft, out);
    size_t fallbacks = 0;
    for (const auto& q : out.glyphs) fallbacks += q.uv == Atlas().Fallback().uv;
    EXPECT_EQ(fallbacks, 5u) << "C3, F5, 80, E2, 82 each";
    EXPECT_EQ(out.glyphs.size(), 8u);
    render::LayOut(Atlas(), "", 24, {0, 0, 600, 100}, TextAnchor::MiddleCenter, out);
    EXPECT_EQ(out.lines, 0);
    EXPECT_TRUE(out.glyphs.empty());
    EXPECT_FLOAT_EQ(out.bounds.Height(), 0);
}

TEST(LayOutTest, SizesScaleTheLayout) {
    render::TextLayout small, big;
    // A box at the origin with an upper left anchor adds no offset, so positions scale by 96 / 12
    // = 8 just as widths do.
    render::LayOut(Atlas(), "Scale", 12, {0, 0, 1000, 1000}, TextAnchor::UpperLeft, small);
    render::LayOut(Atlas(), "Scale", 96, {0, 0, 1000, 1000}, TextAnchor::UpperLeft, big);
    ASSERT_EQ(small.glyphs.size(), big.glyphs.size());
    EXPECT_NEAR(big.bounds.Width(), small.bounds.Width() * 8, 1e-2);
    for (size_t i = 0; i < small.glyphs.size(); ++i) {
        EXPECT_NEAR(big.glyphs[i].rect.left, small.glyphs[i].rect.left * 8, 1e-2);
        EXPECT_EQ(big.glyphs[i].uv, small.glyphs[i].uv);
    }
}

TEST(LayOutTest, AReusedLayoutAllocatesNothing) {
    std::string text =
        "Steel Dune shows advertisements. You can read our <link=privacy>Privacy Policy</link> and our "
        "<link=\"terms-of-use-and-more\">Terms of Use</link>\nbefore you answer.";
    render::TextLayout out;
    UiRect box{40, 110, 600, 430};
    // This first layout may allocate as its storage grows. The count is read after it, and the
    // later texts are no longer than this one, so they fit in the room it made.
    render::LayOut(Atlas(), text, 24, box, TextAnchor::MiddleCenter, out);
    ASSERT_GT(out.lines, 2);
    size_t before = testsupport::Allocations();
    for (int i = 0; i < 10; ++i) {
        render::LayOut(Atlas(), text, 24, box, TextAnchor::MiddleCenter, out);
        render::LayOut(Atlas(), "short", 30, box, TextAnchor::LowerRight, out);
    }
    EXPECT_EQ(testsupport::Allocations(), before);
}

}  // namespace
