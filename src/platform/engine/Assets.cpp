#include "platform/engine/Assets.h"

namespace engine {

namespace {
class AssetContext : public ReadContext {
   public:
    Node* FindNode(const std::string&) override { return nullptr; }
    const TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
    Assets& GetAssets() override { return *assets; }
    Assets* assets = nullptr;
};
}  // namespace

AudioClip& Assets::AddClip(const std::string& name, float length) {
    auto& slot = clips[name];
    if (!slot) slot = std::make_unique<AudioClip>();
    slot->name = name;
    slot->length = length;
    return *slot;
}

Texture& Assets::AddTexture(const std::string& name) {
    auto& slot = textures[name];
    if (!slot) slot = std::make_unique<Texture>(Texture{name});
    return *slot;
}

Sprite& Assets::AddSprite(const std::string& name) {
    auto& slot = sprites[name];
    if (!slot) slot = std::make_unique<Sprite>(Sprite{name});
    return *slot;
}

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
    if (j.is_null()) return;
    if (!j.is_object()) return ctx.Error("an object of asset lists", j);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "clips" && it.key() != "textures" && it.key() != "sprites" && it.key() != "materials") {
            ReadContext::Scope s(ctx, it.key());
            ctx.ErrorMessage("expected one of clips, textures, sprites, materials, found \"" + EscapeText(it.key()) + "\"");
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
                if (!c.value().is_number() || c.value().get<double>() < 0)
                    ctx.Error("a clip length in seconds", c.value());
                else if (!ValueTraits<float>::InRange(c.value()))
                    ctx.Error("a clip length in seconds in float range", c.value());
                else
                    AddClip(c.key(), c.value().get<float>());
            }
        } else if (kind == "textures" || kind == "sprites") {
            if (!v.is_array()) {
                ctx.Error("a list of names", v);
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                ReadContext::Scope cs(ctx, i);
                if (!v[i].is_string())
                    ctx.Error("a name", v[i]);
                else if (kind == "textures")
                    AddTexture(v[i].get<std::string>());
                else
                    AddSprite(v[i].get<std::string>());
            }
        } else if (kind == "materials") {
            if (!v.is_object()) {
                ctx.Error("an object {NAME: {\"texture\": NAME}}", v);
                continue;
            }
            for (auto m = v.begin(); m != v.end(); ++m) {
                ReadContext::Scope ms(ctx, m.key());
                const Texture* tex = nullptr;
                if (m.value().is_object() && m.value().contains("texture")) {
                    ReadContext::Scope ts(ctx, "texture");
                    const json& t = m.value()["texture"];
                    tex = t.is_string() ? GetTexture(t.get<std::string>()) : nullptr;
                    if (!tex) {
                        ctx.Error("the name of a listed texture", t);
                        continue;
                    }
                } else if (!m.value().is_object()) {
                    ctx.Error("an object {\"texture\": NAME}", m.value());
                    continue;
                }
                AddMaterial(m.key(), tex);
            }
        }
    }
}

}  // namespace engine
