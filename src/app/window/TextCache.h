#pragma once

// Labels rasterised once in DejaVu Sans and kept as pixels while they are drawn: an unchanged label
// is never rasterised again (the renderer makes its texture once).

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/TextSource.h"

namespace window {

struct FontError : std::runtime_error {
    using runtime_error::runtime_error;
};

class TextCache final : public render::TextSource {
   public:
    // DejaVu Sans at its Debian path, else wherever fontconfig has it; FontError when neither has it.
    static std::filesystem::path FindFont();

    // Throws FontError when the font cannot be opened. TTF must be initialised.
    explicit TextCache(std::filesystem::path fontFile);
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    const Label* Get(std::string_view text, int pixelSize, int wrapWidth, Align align) override;
    int Width(std::string_view text, int pixelSize) override;
    int LineHeight(int pixelSize) override;
    // Labels not drawn for a few seconds of frames are let go.
    void EndFrame() override;

    // How many labels were rasterised since the cache was made.
    uint64_t Rasterised() const { return rasterised; }
    size_t Size() const { return labels.size(); }

   private:
    struct Key {
        std::string text;
        int pixelSize, wrapWidth, align;
    };
    struct KeyView {
        std::string_view text;
        int pixelSize, wrapWidth, align;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const KeyView& k) const noexcept;
        size_t operator()(const Key& k) const noexcept {
            return (*this)(KeyView{k.text, k.pixelSize, k.wrapWidth, k.align});
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView View(const Key& k) { return {k.text, k.pixelSize, k.wrapWidth, k.align}; }
        static const KeyView& View(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const KeyView &x = View(a), &y = View(b);
            return x.pixelSize == y.pixelSize && x.wrapWidth == y.wrapWidth && x.align == y.align && x.text == y.text;
        }
    };
    TTF_Font* Font(int pixelSize);

    std::filesystem::path fontFile;
    std::map<int, TTF_Font*> fonts;
    std::unordered_map<Key, Label, KeyHash, KeyEqual> labels;
    uint64_t frame = 1;
    uint64_t rasterised = 0;
};

}  // namespace window
