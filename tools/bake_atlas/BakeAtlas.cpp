// Bakes the game's glyph atlas at build time: DejaVu Sans rendered by FreeType as signed-distance
// fields, packed into one single-channel texture and written out as a C++ source, so builds that
// cannot run FreeType (the browser's) still draw crisp text at every size.
//
//   bake_atlas OUT.cpp [--font FILE] [--depfile FILE] [--size PIXELS] [--spread PIXELS]
//
// Without --font the font is found as the window finds it: at its Debian path, else through
// fontconfig. The depfile names the font, so a changed font bakes again.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Printable ASCII, Latin-1's letters and signs, and the few typographic marks the game's texts use.
std::vector<uint32_t> Characters() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
    for (uint32_t c : {0x2212u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                       0x2122u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0xFFFDu})
        codes.push_back(c);
    return codes;
}

std::string AskFontconfig() {
    std::string found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    if (!pattern) return found;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        // fontconfig answers with its nearest font; only DejaVu Sans itself will do.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            std::string_view(reinterpret_cast<const char*>(family)) == "DejaVu Sans")
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

struct Baked {
    uint32_t code;
    int w = 0, h = 0, x = 0, y = 0;
    float left = 0, top = 0, advance = 0;
    std::vector<unsigned char> pixels;
};

struct Kern {
    uint32_t left, right;
    float amount;
};

// Shelves of glyphs, tallest first, one pixel apart so sampling never bleeds into a neighbour.
// The height needed, or -1 when a glyph is wider than the atlas.
int Pack(std::vector<Baked*>& order, int width) {
    int x = 1, y = 1, shelf = 0;
    for (Baked* g : order) {
        if (g->w == 0) continue;
        if (g->w + 2 > width) return -1;
        if (x + g->w + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->w + 1;
        shelf = std::max(shelf, g->h);
    }
    return y + shelf + 1;
}

void WriteFloat(std::ostream& out, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4ff", double(v));
    out << buf;
}

int Fail(const std::string& why) {
    std::cerr << "bake_atlas: " << why << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outFile, fontFile, depFile;
    int size = 48, spread = 8;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--font" && hasValue)
            fontFile = argv[++i];
        else if (a == "--depfile" && hasValue)
            depFile = argv[++i];
        else if (a == "--size" && hasValue)
            size = std::atoi(argv[++i]);
        else if (a == "--spread" && hasValue)
            spread = std::atoi(argv[++i]);
        else if (outFile.empty() && !a.starts_with("--"))
            outFile = argv[i];
        else
            return Fail("unknown argument " + std::string(a));
    }
    if (outFile.empty())
        return Fail("usage: bake_atlas OUT.cpp [--font FILE] [--depfile FILE] [--size N] [--spread N]");
    if (size < 8 || size > 256) return Fail("--size must be from 8 to 256 pixels");
    if (spread < 2 || spread > 32) return Fail("--spread must be from 2 to 32 pixels (FreeType's range)");
    std::error_code ec;
    if (fontFile.empty()) fontFile = std::filesystem::is_regular_file(kDebianFont, ec) ? kDebianFont : AskFontconfig();
    if (fontFile.empty())
        return Fail(std::string("the font DejaVu Sans is missing: not at ") + kDebianFont +
                    " and not known to fontconfig (install the Debian package fonts-dejavu-core)");

    FT_Library library;
    if (FT_Init_FreeType(&library)) return Fail("FreeType does not start");
    FT_Int ftSpread = spread;
    if (FT_Property_Set(library, "sdf", "spread", &ftSpread))
        return Fail("this FreeType has no SDF renderer (2.11 or later is needed)");
    FT_Face face;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face)) return Fail("cannot open the font " + fontFile);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size))) return Fail("cannot size the font " + fontFile);
    float perUnit = float(size) / float(face->units_per_EM);

    std::vector<uint32_t> codes = Characters();
    std::vector<Baked> glyphs;
    std::vector<FT_UInt> indices;
    for (uint32_t code : codes) {
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0) {
            std::cerr << "bake_atlas: " << fontFile << " has no glyph for U+" << std::hex << code << std::dec
                      << "; left out\n";
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING))
            return Fail("cannot load the glyph of U+" + std::to_string(code));
        Baked g;
        g.code = code;
        g.advance = float(face->glyph->linearHoriAdvance) / 65536.0f;
        FT_Outline& outline = face->glyph->outline;
        // Blank glyphs (the spaces) have nothing to render; the SDF renderer refuses them.
        if (outline.n_points > 0) {
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF))
                return Fail("cannot render the glyph of U+" + std::to_string(code));
            const FT_Bitmap& b = face->glyph->bitmap;
            g.w = int(b.width);
            g.h = int(b.rows);
            g.left = float(face->glyph->bitmap_left);
            g.top = float(face->glyph->bitmap_top);
            g.pixels.resize(size_t(g.w) * g.h);
            for (int row = 0; row < g.h; ++row)
                std::copy_n(b.buffer + ptrdiff_t(row) * b.pitch, g.w, g.pixels.begin() + ptrdiff_t(row) * g.w);
        }
        glyphs.push_back(std::move(g));
        indices.push_back(index);
    }

    std::vector<Kern> kerns;
    if (FT_HAS_KERNING(face))
        for (size_t a = 0; a < glyphs.size(); ++a)
            for (size_t b = 0; b < glyphs.size(); ++b) {
                FT_Vector k;
                if (FT_Get_Kerning(face, indices[a], indices[b], FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
                    kerns.push_back({glyphs[a].code, glyphs[b].code, float(k.x) * perUnit});
            }

    std::vector<Baked*> order;
    for (Baked& g : glyphs) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Baked* a, const Baked* b) { return a->h > b->h; });
    int width = 0, height = 0;
    for (int side = 128; side <= 4096 && width == 0; side *= 2) {
        int needed = Pack(order, side);
        if (needed < 0 || needed > side) continue;
        width = side;
        height = 1;
        while (height < needed) height *= 2;
    }
    if (width == 0) return Fail("the glyphs do not fit a 4096-pixel atlas");
    std::vector<unsigned char> atlas(size_t(width) * height, 0);
    for (const Baked& g : glyphs)
        for (int row = 0; row < g.h; ++row)
            std::copy_n(g.pixels.begin() + ptrdiff_t(row) * g.w, g.w,
                        atlas.begin() + ptrdiff_t(g.y + row) * width + g.x);

    std::ofstream out(outFile, std::ios::binary);
    if (!out) return Fail("cannot write " + outFile);
    out << "// Baked by tools/bake_atlas from " << std::filesystem::path(fontFile).filename().string() << " at " << size
        << " px, spread " << spread << " px. Do not edit.\n"
        << "#include \"platform/render/GlyphAtlasBaked.h\"\n\nnamespace render::baked {\nnamespace {\n\n";
    out << "const unsigned char kPixels[" << atlas.size() + 1 << "] =\n";
    // Octal escapes of three digits never swallow the character after them.
    for (size_t i = 0; i < atlas.size(); i += 96) {
        out << "    \"";
        for (size_t j = i; j < std::min(atlas.size(), i + 96); ++j) {
            unsigned c = atlas[j];
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
                out << char(c);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", c);
                out << buf;
            }
        }
        out << "\"\n";
    }
    out << ";\n\nconst Glyph kGlyphs[] = {\n";
    std::sort(glyphs.begin(), glyphs.end(), [](const Baked& a, const Baked& b) { return a.code < b.code; });
    for (const Baked& g : glyphs) {
        out << "    {" << g.code << ", " << g.x << ", " << g.y << ", " << g.w << ", " << g.h << ", ";
        WriteFloat(out, g.left);
        out << ", ";
        WriteFloat(out, g.top);
        out << ", ";
        WriteFloat(out, g.advance);
        out << "},\n";
    }
    out << "};\n\nconst Kern kKerns[] = {\n";
    std::sort(kerns.begin(), kerns.end(),
              [](const Kern& a, const Kern& b) { return a.left != b.left ? a.left < b.left : a.right < b.right; });
    for (const Kern& k : kerns) {
        out << "    {" << k.left << ", " << k.right << ", ";
        WriteFloat(out, k.amount);
        out << "},\n";
    }
    if (kerns.empty()) out << "    {0, 0, 0},\n";
    out << "};\n\n}  // namespace\n\nconst Atlas kDejaVuSans{" << width << ", " << height << ", " << size << ", "
        << spread << ", ";
    WriteFloat(out, float(face->ascender) * perUnit);
    out << ", ";
    WriteFloat(out, float(face->descender) * perUnit);
    out << ", ";
    WriteFloat(out, float(face->height - face->ascender + face->descender) * perUnit);
    out << ",\n    kPixels, kGlyphs, " << glyphs.size() << ", kKerns, " << kerns.size() << "};\n\n"
        << "}  // namespace render::baked\n";
    out.close();
    if (!out) return Fail("cannot write " + outFile);

    if (!depFile.empty()) {
        std::ofstream dep(depFile);
        // Make's escaping, which Ninja reads too: a space in a path is "\ ".
        auto escaped = [](const std::string& path) {
            std::string e;
            for (char c : path) e += c == ' ' ? std::string("\\ ") : std::string(1, c);
            return e;
        };
        dep << escaped(outFile) << ": " << escaped(fontFile) << "\n";
        if (!dep) return Fail("cannot write " + depFile);
    }
    std::cerr << "bake_atlas: " << glyphs.size() << " glyphs, " << kerns.size() << " kerning pairs, " << width << "x"
              << height << " at " << size << " px\n";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
