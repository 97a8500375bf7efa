#pragma once

// Assets by name, shared by every scene for the whole run. Materials are shared too, so a skin
// put on a material in the garage is worn in the mission.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/LoadError.h"
#include "platform/engine/Object.h"
#include "platform/engine/fwd.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;
};
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};
// Seeded value noise between two colours, `scale` cells across the texture. Outside Texture so
// that it is complete where Texture's optional of it is declared (clang insists).
struct TextureNoise {
    Color from, to;
    float scale = 16;
    uint32_t seed = 1;
};

struct Texture {
    std::string name;
    Color color;
    // A PNG image under the assets folder (a relative path); empty: the colour alone.
    std::string file;
    // Generated where it is drawn, in place of a file (TextureNoise).
    using Noise = TextureNoise;
    std::optional<Noise> noise;
};
struct Sprite {
    std::string name;
    // What the sprite shows; none: the image's colour alone.
    const Texture* texture = nullptr;
    // Its own colour, times the image's; none: the window makes one from its name.
    std::optional<Color> color;
};
// What a renderer wears: its colour times its texture's, the texture shifted by the offset (in
// texture units, so 1 is a whole turn of a track's scroll).
struct Material {
    std::string name;
    Color color;
    const Texture* texture = nullptr;
    float offsetX = 0, offsetY = 0;
};

class Assets {
   public:
    // Reads the "assets" object of build.json: {"clips": {NAME: LENGTH}, "textures": [NAME] or
    // {NAME: {"color": RGBA, "file": "PATH.png", "noise": {"colors": [RGBA, RGBA], "scale": CELLS,
    // "seed": N}}}, "sprites": [NAME] or {NAME: {"texture": NAME,
    // "color": RGBA}},
    // "materials": {NAME: {"texture": NAME, "color": RGBA, "offset": [X, Y]}}}, every key of a
    // texture, sprite or material optional; RGBA is [r, g, b] or [r, g, b, a], each from 0 to 1.
    void Load(const json& j, const std::string& file, std::vector<LoadError>& errors);

    const AudioClip* Clip(const std::string& name) const { return Lookup(clips, name); }
    const Texture* GetTexture(const std::string& name) const { return Lookup(textures, name); }
    const Sprite* GetSprite(const std::string& name) const { return Lookup(sprites, name); }
    Material* GetMaterial(const std::string& name) const { return Lookup(materials, name); }

    template <class A>
    const A* Find(const std::string& name) const;

    AudioClip& AddClip(const std::string& name, float length);
    Texture& AddTexture(const std::string& name);
    Sprite& AddSprite(const std::string& name);
    Material& AddMaterial(const std::string& name, const Texture* texture);

   private:
    template <class A>
    static A* Lookup(const std::map<std::string, std::unique_ptr<A>, std::less<>>& m, const std::string& name) {
        auto it = m.find(name);
        return it == m.end() ? nullptr : it->second.get();
    }
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
    std::map<std::string, std::unique_ptr<Texture>, std::less<>> textures;
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
    std::map<std::string, std::unique_ptr<Material>, std::less<>> materials;
};

template <>
inline const AudioClip* Assets::Find<AudioClip>(const std::string& n) const {
    return Clip(n);
}
template <>
inline const Texture* Assets::Find<Texture>(const std::string& n) const {
    return GetTexture(n);
}
template <>
inline const Sprite* Assets::Find<Sprite>(const std::string& n) const {
    return GetSprite(n);
}
template <>
inline const Material* Assets::Find<Material>(const std::string& n) const {
    return GetMaterial(n);
}

// A colour field of a component: [r, g, b] or [r, g, b, a], each from 0 to 1.
template <>
struct ValueTraits<Color> {
    static const ValueType& Type();
    static bool Read(const json& j, Color& out, ReadContext& ctx);
    static json Write(const Color& c);
};

template <class A>
struct AssetKindName;
template <>
struct AssetKindName<AudioClip> {
    static constexpr const char* value = "audio clip";
};
template <>
struct AssetKindName<Texture> {
    static constexpr const char* value = "texture";
};
template <>
struct AssetKindName<Sprite> {
    static constexpr const char* value = "sprite";
};
template <>
struct AssetKindName<Material> {
    static constexpr const char* value = "material";
};

// A configured asset, by name; empty when the field was not set.
template <class A>
struct AssetRef {
    A* asset = nullptr;
    explicit operator bool() const { return asset != nullptr; }
    A* operator->() const {
        if (!asset)
            throw NullReferenceError(std::string("no ") + AssetKindName<std::remove_const_t<A>>::value + " set");
        return asset;
    }
    const std::string& Name() const {
        static const std::string none;
        return asset ? asset->name : none;
    }
};

using ClipRef = AssetRef<const AudioClip>;
using TextureRef = AssetRef<const Texture>;
using SpriteRef = AssetRef<const Sprite>;
using MaterialRef = AssetRef<Material>;

}  // namespace engine
