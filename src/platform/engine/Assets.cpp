/*
 * Turns the assets object of a build file into named clips, textures, sprites and materials. Load
 * takes the kinds in a fixed order and reads an entry's keys into locals before it touches the
 * store, so a bad entry is reported and skipped while its neighbours still load. The readers
 * report through a shared context, which collects the problems in the caller's error list. The Add
 * methods return the object already held under a known name, so pointers kept by sprites and
 * materials stay good when a name is loaded again.
 */
#include "platform/engine/Assets.h"

#include "platform/engine/Reflection.h"

namespace engine {

namespace {
// Asset data is read outside any scene, so node and template lookups find nothing here.
class AssetContext : public ReadContext {
   public:
    Node* FindNode(const std::string&) override { return nullptr; }
    const TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
    Assets& GetAssets() override { return *assets; }
    // Not owned. It must be set before GetAssets is called, which dereferences it; Load does so
    // straight after construction.
    Assets* assets = nullptr;
};
// An object holding only the given keys; false (reported) otherwise.
bool ReadObject(ReadContext& ctx, const json& j, const char* expected, std::initializer_list<const char*> keys) {
    // The comma operator reports the error and then yields false; the readers below use the same
    // form.
    if (!j.is_object()) return ctx.Error(expected, j), false;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        std::string names;
        // The loop does not stop at a match, because it also builds the list of names for the
        // message, such as "colors, scale, seed".
        for (const char* k : keys) {
            known = known || it.key() == k;
            names += (names.empty() ? "" : ", ") + std::string(k);
        }
        if (!known) {
            ReadContext::Scope s(ctx, it.key());
            ctx.ErrorMessage("expected one of " + names + ", found \"" + it.key() + "\"");
            // Goes on to the next key, so one pass reports all unknown keys of the object.
            ok = false;
        }
    }
    return ok;
}

const char* const kColorExpected = "a colour [r, g, b] or [r, g, b, a], each from 0 to 1";

// Writes out after all checks have passed, so a failed read leaves it unchanged. [1, 0.5, 0] gives
// {1, 0.5, 0, 1}: the alpha stays at the 1 that v starts with.
bool ReadRgba(ReadContext& ctx, const json& j, Color& out) {
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    float v[4] = {1, 1, 1, 1};
    // Testing ok first ends the loop at the first bad item and keeps a value that is no list from
    // being indexed.
    for (size_t i = 0; ok && i < j.size(); ++i) {
        ok = j[i].is_number() && j[i].get<double>() >= 0 && j[i].get<double>() <= 1;
        if (ok) v[i] = j[i].get<float>();
    }
    if (!ok) return ctx.Error(kColorExpected, j), false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Adds the color key to the place named in an error. Noise colours and component fields sit under
// other keys, so they call ReadRgba directly.
bool ReadColor(ReadContext& ctx, const json& j, Color& out) {
    ReadContext::Scope s(ctx, "color");
    return ReadRgba(ctx, j, out);
}

// A texture file is read from the assets folder only: a relative path that never climbs out of it.
bool ReadTextureFile(ReadContext& ctx, const json& j, std::string& out) {
    ReadContext::Scope s(ctx, "file");
    const char* expected = "a relative path of a .png file under the assets folder, without \"..\"";
    if (!j.is_string()) return ctx.Error(expected, j), false;
    std::string path = j.get<std::string>();
    // The length test refuses a bare ".png". A backslash separates folders on Windows, and a NUL
    // would end the path early in C file calls, so neither may appear.
    bool ok = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0 && path[0] != '/' &&
              path.find('\\') == std::string::npos && path.find('\0') == std::string::npos;
    // Compares whole parts between slashes: "a/../b.png" fails at its second part, while
    // "a..b.png" passes. At the last part end is the path's length, so start moves past it and the
    // loop ends.
    for (size_t start = 0; ok && start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        ok = path.compare(start, end - start, "..") != 0;
        start = end + 1;
    }
    if (!ok) return ctx.Error(expected, j), false;
    out = std::move(path);
    return true;
}

// Colours are required; scale and seed keep their defaults when left out. The fields are filled
// one by one, so out may be partly changed when this returns false, and the caller must then drop
// it.
bool ReadNoise(ReadContext& ctx, const json& j, Texture::Noise& out) {
    ReadContext::Scope s(ctx, "noise");
    if (!ReadObject(ctx, j, "an object {\"colors\": [RGBA, RGBA], \"scale\": CELLS, \"seed\": N}",
                    {"colors", "scale", "seed"}))
        return false;
    bool ok = true;
    if (!j.contains("colors") || !j["colors"].is_array() || j["colors"].size() != 2) {
        ReadContext::Scope cs(ctx, "colors");
        // A missing key is reported as a null value, since there is nothing to show.
        ctx.Error("two colours [RGBA, RGBA]", j.contains("colors") ? j["colors"] : json());
        ok = false;
    } else {
        ReadContext::Scope cs(ctx, "colors");
        ok = ReadRgba(ctx, j["colors"][0], out.from) && ReadRgba(ctx, j["colors"][1], out.to);
    }
    if (j.contains("scale")) {
        ReadContext::Scope cs(ctx, "scale");
        const json& v = j["scale"];
        if (!v.is_number() || v.get<double>() < 1 || v.get<double>() > 256)
            ctx.Error("a number of noise cells from 1 to 256", v), ok = false;
        else
            out.scale = v.get<float>();
    }
    if (j.contains("seed")) {
        ReadContext::Scope cs(ctx, "seed");
        const json& v = j["seed"];
        // Compared as 64 bits, so 4294967296 is refused instead of being cut to 0 by the cast to
        // uint32_t.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > int64_t(UINT32_MAX))
            ctx.Error("a whole number from 0 to 4294967295", v), ok = false;
        else
            out.seed = uint32_t(v.get<int64_t>());
    }
    return ok;
}

}  // namespace

// Describes a colour as a list of floats, with the wording the read errors use. Built on the first
// call and shared after that.
const ValueType& ValueTraits<Color>::Type() {
    static ValueType t{ValueKind::List, kColorExpected, &TypeOf<float>()};
    return t;
}

bool ValueTraits<Color>::Read(const json& j, Color& out, ReadContext& ctx) { return ReadRgba(ctx, j, out); }

// Writes four numbers even for a colour that was read from three, so its alpha becomes explicit.
json ValueTraits<Color>::Write(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

// A known name keeps its object and gets the new length in place, so those who hold a pointer to
// the clip see the change.
AudioClip& Assets::AddClip(const std::string& name, float length) {
    auto& slot = clips[name];
    if (!slot) slot = std::make_unique<AudioClip>();
    slot->name = name;
    slot->length = length;
    return *slot;
}

// Leaves a known texture as it is, unlike AddClip. The list form in Load therefore keeps an
// earlier colour or file, while the object form overwrites them after this call.
Texture& Assets::AddTexture(const std::string& name) {
    auto& slot = textures[name];
    if (!slot) slot = std::make_unique<Texture>(Texture{name, {}, {}, {}});
    return *slot;
}

Sprite& Assets::AddSprite(const std::string& name) {
    auto& slot = sprites[name];
    if (!slot) slot = std::make_unique<Sprite>(Sprite{name, nullptr, std::nullopt});
    return *slot;
}

// Replaces the texture of a known material, even with null, but leaves colour and offset to the
// caller.
Material& Assets::AddMaterial(const std::string& name, const Texture* texture) {
    auto& slot = materials[name];
    if (!slot) slot = std::make_unique<Material>();
    slot->name = name;
    slot->texture = texture;
    return *slot;
}

void Assets::Load(const json& j, const std::string& file, std::vector<LoadError>& errors) {
    AssetContext ctx;
    ctx.assets = this;
    ctx.file = file;
    ctx.errors = &errors;
    ReadContext::Scope top(ctx, "assets");
    // A null value means there are no assets to read and is no error.
    if (j.is_null()) return;
    if (!j.is_object()) return ctx.Error("an object of asset lists", j);
    // An unknown kind is reported, but the known ones beside it are still loaded.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "clips" && it.key() != "textures" && it.key() != "sprites" && it.key() != "materials") {
            ReadContext::Scope s(ctx, it.key());
            ctx.ErrorMessage("expected one of clips, textures, sprites, materials, found \"" + EscapeText(it.key()) +
                             "\"");
        }
    // Textures first: materials name them.
    for (std::string kind : {"clips", "textures", "sprites", "materials"}) {
        if (!j.contains(kind)) continue;
        ReadContext::Scope s(ctx, kind);
        const json& v = j[kind];
        if (kind == "clips") {
            if (!v.is_object()) {
                ctx.Error("an object {NAME: LENGTH IN SECONDS}", v);
                continue;
            }
            for (auto c = v.begin(); c != v.end(); ++c) {
                ReadContext::Scope cs(ctx, c.key());
                // The number test comes before the range test: 1e300 is a number and not negative,
                // yet does not fit a float.
                if (!c.value().is_number() || c.value().get<double>() < 0)
                    ctx.Error("a clip length in seconds", c.value());
                else if (!ValueTraits<float>::InRange(c.value()))
                    ctx.Error("a clip length in seconds in float range", c.value());
                else
                    AddClip(c.key(), c.value().get<float>());
            }
        } else if (kind == "textures" && v.is_object()) {
            for (auto t = v.begin(); t != v.end(); ++t) {
                ReadContext::Scope ts(ctx, t.key());
                const json& d = t.value();
                Color color;
                // Hides the parameter of the same name: within this loop, file is the image path
                // and not the file named in errors.
                std::string file;
                std::optional<Texture::Noise> noise;
                if (!ReadObject(ctx, d, "an object {\"color\": RGBA, \"file\": \"PATH.png\", \"noise\": {...}}",
                                {"color", "file", "noise"}))
                    continue;
                bool ok = !d.contains("color") || ReadColor(ctx, d["color"], color);
                // The reader stands before && so that it runs even when an earlier key failed, and
                // one load reports all bad keys of the entry.
                ok = (!d.contains("file") || ReadTextureFile(ctx, d["file"], file)) && ok;
                // emplace creates a noise with scale 16 and seed 1, which stand unless the keys
                // replace them.
                if (d.contains("noise")) ok = ReadNoise(ctx, d["noise"], noise.emplace()) && ok;
                if (ok && noise && !file.empty()) {
                    ctx.Error("a file or a noise, not both", d);
                    ok = false;
                }
                if (!ok) continue;
                // From here on the store changes. All three fields are written, so loading a
                // texture again with a key left out resets that field: white, no file or no noise.
                Texture& tex = AddTexture(t.key());
                tex.color = color;
                tex.file = std::move(file);
                tex.noise = noise;
            }
        } else if (kind == "sprites" && v.is_object()) {
            for (auto sp = v.begin(); sp != v.end(); ++sp) {
                ReadContext::Scope ss(ctx, sp.key());
                const json& d = sp.value();
                if (!ReadObject(ctx, d, "an object {\"texture\": NAME, \"color\": RGBA}", {"texture", "color"}))
                    continue;
                const Texture* tex = nullptr;
                bool ok = true;
                if (d.contains("texture")) {
                    ReadContext::Scope ts(ctx, "texture");
                    const json& t = d["texture"];
                    // A value that is not a string is turned into null here, because
                    // get<std::string> would throw on it; both cases then share one error.
                    tex = t.is_string() ? GetTexture(t.get<std::string>()) : nullptr;
                    if (!tex) ctx.Error("the name of a listed texture", t), ok = false;
                }
                Color color;
                if (d.contains("color")) ok = ReadColor(ctx, d["color"], color) && ok;
                if (!ok) continue;
                Sprite& sprite = AddSprite(sp.key());
                sprite.texture = tex;
                // Set only when given, because a sprite without a colour differs from a white one.
                if (d.contains("color")) sprite.color = color;
            }
        } else if (kind == "textures" || kind == "sprites") {
            // The value is not an object here, so it must be the short form, a list of bare names.
            if (!v.is_array()) {
                ctx.Error(kind == "textures" ? "a list of names or an object {NAME: {\"color\": RGBA, \"file\": "
                                               "\"PATH.png\"}}"
                                             : "a list of names or an object {NAME: {\"texture\": NAME, \"color\": "
                                               "RGBA}}",
                          v);
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                ReadContext::Scope cs(ctx, i);
                // A bad item is reported and the rest of the list is still added.
                if (!v[i].is_string())
                    ctx.Error("a name", v[i]);
                else if (kind == "textures")
                    AddTexture(v[i].get<std::string>());
                else
                    AddSprite(v[i].get<std::string>());
            }
        } else if (kind == "materials") {
            // Materials, like clips, have no list form.
            if (!v.is_object()) {
                ctx.Error("an object {NAME: {\"texture\": NAME, \"color\": RGBA, \"offset\": [X, Y]}}", v);
                continue;
            }
            for (auto m = v.begin(); m != v.end(); ++m) {
                ReadContext::Scope ms(ctx, m.key());
                const json& d = m.value();
                if (!ReadObject(ctx, d, "an object {\"texture\": NAME, \"color\": RGBA, \"offset\": [X, Y]}",
                                {"texture", "color", "offset"}))
                    continue;
                const Texture* tex = nullptr;
                Color color;
                float offset[2] = {0, 0};
                bool ok = true;
                if (d.contains("texture")) {
                    ReadContext::Scope ts(ctx, "texture");
                    const json& t = d["texture"];
                    tex = t.is_string() ? GetTexture(t.get<std::string>()) : nullptr;
                    if (!tex) ctx.Error("the name of a listed texture", t), ok = false;
                }
                if (d.contains("color")) ok = ReadColor(ctx, d["color"], color) && ok;
                if (d.contains("offset")) {
                    ReadContext::Scope os(ctx, "offset");
                    const json& o = d["offset"];
                    // Any pair of numbers will do, negative or above 1, since an offset shifts the
                    // texture and is no position within it.
                    if (o.is_array() && o.size() == 2 && o[0].is_number() && o[1].is_number()) {
                        offset[0] = o[0].get<float>();
                        offset[1] = o[1].get<float>();
                    } else {
                        ctx.Error("a list [x, y] of numbers", o);
                        ok = false;
                    }
                }
                if (!ok) continue;
                // A material already in use is changed in place, so its wearers follow. Keys left
                // out give no texture, white and a zero offset.
                Material& mat = AddMaterial(m.key(), tex);
                mat.color = color;
                mat.offsetX = offset[0];
                mat.offsetY = offset[1];
            }
        }
    }
}

}  // namespace engine
