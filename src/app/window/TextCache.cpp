/*
 * Finds the DejaVu Sans file, rasterises labels with SDL_ttf and keeps their RGBA pixels by text,
 * size, wrap width and alignment. Get answers from the kept labels or rasterises a new one,
 * stamping it with the current frame; EndFrame advances that frame and drops labels whose stamp is
 * too old. Fonts are opened on first use, one per pixel size, and shared by drawing and measuring
 * until the cache is destroyed, which must come before TTF_Quit.
 */
#include "app/window/TextCache.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace window {

namespace {

const char* const kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Labels drawn again within this many frames stay rasterised; a timer's old seconds go.
constexpr uint64_t kKeepFrames = 180;

// Gives an empty path on any failure. Both substitutions have to run before the match, since
// FcFontMatch expects a completed pattern.
std::filesystem::path AskFontconfig() {
    std::filesystem::path found;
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
        // The family and file strings belong to the match; found has copied the path by now.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::filesystem::path TextCache::FindFont() {
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(kDebianFont, ec)) return kDebianFont;
    std::filesystem::path viaFontconfig = AskFontconfig();
    if (!viaFontconfig.empty() && std::filesystem::is_regular_file(viaFontconfig, ec)) return viaFontconfig;
    throw FontError(std::string("the font DejaVu Sans is missing: not at ") + kDebianFont +
                    " and not known to fontconfig (install the Debian package fonts-dejavu-core)");
}

TextCache::TextCache(std::filesystem::path file) : fontFile(std::move(file)) {
    // Opened once here so a bad font file is an error at start, not a blank label later.
    if (!Font(16)) throw FontError("cannot open the font " + fontFile.string() + ": " + TTF_GetError());
}

TextCache::~TextCache() {
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
}

// Multiplying between fields makes their order count, so size 20 with wrap 30 and size 30 with
// wrap 20 mix differently.
size_t TextCache::KeyHash::operator()(const KeyView& k) const noexcept {
    size_t h = std::hash<std::string_view>{}(k.text);
    for (int v : {k.pixelSize, k.wrapWidth, k.align}) h = h * 1000003u ^ std::hash<int>{}(v);
    return h;
}

TTF_Font* TextCache::Font(int pixelSize) {
    auto it = fonts.find(pixelSize);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), pixelSize);
    fonts[pixelSize] = font;  // a failure is kept too, so it is not tried every frame
    return font;
}

// The pointer stays good while other labels are added, but only until EndFrame drops this one.
// Null means empty text or a label that could not be rasterised.
const TextCache::Label* TextCache::Get(std::string_view text, int pixelSize, int wrapWidth, Align align) {
    if (text.empty()) return nullptr;
    // A negative wrap width becomes 0, so -5 and 0 share one entry.
    KeyView key{text, pixelSize, std::max(wrapWidth, 0), int(align)};
    if (auto it = labels.find(key); it != labels.end()) {
        it->second.lastDrawn = frame;
        return it->second.pixels.width > 0 ? &it->second : nullptr;
    }
    Label label;
    label.lastDrawn = frame;
    if (TTF_Font* font = Font(pixelSize)) {
        // Alignment is state of the font, which labels of this size share, so it is set before
        // each rasterising.
        TTF_SetFontWrappedAlign(font, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == Align::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                               : TTF_WRAPPED_ALIGN_RIGHT);
        // SDL_ttf needs a terminating NUL, which a string_view does not promise.
        std::string owned(text);
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(key.wrapWidth));
        ++rasterised;
        SDL_Surface* rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rgba && rgba->w > 0 && rgba->h > 0) {
            // The count was just raised, so ids start at 1 and a label rasterised again after
            // being dropped gets a new one.
            label.id = rasterised;
            label.pixels.width = rgba->w;
            label.pixels.height = rgba->h;
            label.pixels.rgba.resize(size_t(rgba->w) * rgba->h * 4);
            // Copied row by row because a surface's pitch may exceed width * 4, while the label's
            // rows are packed.
            for (int y = 0; y < rgba->h; ++y) {
                const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
                std::copy(row, row + size_t(rgba->w) * 4, &label.pixels.rgba[size_t(y) * rgba->w * 4]);
            }
        }
        if (rgba) SDL_FreeSurface(rgba);
        if (surface) SDL_FreeSurface(surface);
    }
    // A failed label is stored too, with width 0, so it is not tried again while it keeps being
    // asked for.
    auto [it, inserted] = labels.emplace(Key{std::string(text), key.pixelSize, key.wrapWidth, key.align}, label);
    return it->second.pixels.width > 0 ? &it->second : nullptr;
}

int TextCache::Width(std::string_view text, int pixelSize) {
    TTF_Font* font = Font(pixelSize);
    if (!font || text.empty()) return 0;
    std::string owned(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, owned.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextCache::LineHeight(int pixelSize) {
    TTF_Font* font = Font(pixelSize);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

// Sweeps every 60th frame. A label last drawn at frame 10 survives the sweep at 180 (170 frames
// old) and goes at 240 (230), so labels go 181 to 240 frames after their last use.
void TextCache::EndFrame() {
    ++frame;
    if (frame % 60 != 0) return;
    for (auto it = labels.begin(); it != labels.end();) {
        if (frame - it->second.lastDrawn > kKeepFrames) {
            it = labels.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace window
