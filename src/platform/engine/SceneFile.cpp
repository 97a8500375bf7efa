#include <set>

#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneParser.h"

namespace engine {

namespace scenefile {

namespace {

bool ReadVec3(const json& j, Vec3& out, ReadContext& ctx) { return ValueTraits<Vec3>::Read(j, out, ctx); }

}  // namespace

void SceneParser::Parse(const json& root) {
    if (!root.is_object()) return ctx.Error("an object {\"nodes\": [...], \"templates\": {...}}", root);
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "nodes" && it.key() != "templates") {
            ReadContext::Scope s(ctx, it.key());
            ctx.ErrorMessage("expected \"nodes\" or \"templates\", found " + Quoted(it.key()));
        }
    if (root.contains("templates")) {
        ReadContext::Scope s(ctx, "templates");
        const json& templates = root["templates"];
        if (!templates.is_object()) {
            ctx.Error("an object {NAME: NODE}", templates);
        } else {
            // Indexed once: looking a key up in the ordered JSON object is a linear search.
            for (auto it = templates.begin(); it != templates.end(); ++it) templateJson.emplace(it.key(), &it.value());
            for (auto it = templates.begin(); it != templates.end(); ++it) {
                bool broken = false;
                Template(it.key(), 1, broken);
            }
        }
    }
    if (!root.contains("nodes")) return ctx.ErrorMessage("expected a list \"nodes\", found none");
    ReadContext::Scope s(ctx, "nodes");
    const json& nodes = root["nodes"];
    if (!nodes.is_array()) return ctx.Error("a list of nodes", nodes);
    for (size_t i = 0; i < nodes.size(); ++i) {
        ReadContext::Scope n(ctx, i);
        NodeDesc d;
        Size size;
        // Kept even when broken, so the validator can go on to report what is inside.
        ParseNode(nodes[i], d, size);
        if (nodes[i].is_object()) scene.roots.push_back(std::move(d));
    }
}

bool SceneParser::ParseNode(const json& j, NodeDesc& d, Size& size) {
    struct Level {
        size_t& depth;
        explicit Level(size_t& depth) : depth(++depth) {}
        ~Level() { --depth; }
    } level(depth);
    if (!j.is_object()) return ctx.Error("a node object", j), false;
    if (Exceeds({0, 0, 1}, "")) return false;
    int before = ctx.errorCount;
    bool ok = true;
    static const std::set<std::string> keys{"name",  "tag",        "active",   "position", "rotation",
                                            "scale", "components", "children", "template", "fields"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!keys.count(it.key())) {
            ReadContext::Scope s(ctx, it.key());
            ctx.ErrorMessage(
                "expected a node key (name, tag, active, position, rotation, scale, components, children, "
                "template, fields), found " +
                Quoted(it.key()));
        }
    bool fromTemplate = j.contains("template");
    if (fromTemplate) {
        const Parsed* t = nullptr;
        {
            ReadContext::Scope s(ctx, "template");
            const json& name = j["template"];
            bool broken = false;
            t = name.is_string() ? Template(name.get<std::string>(), depth, broken) : nullptr;
            // Reported once already: the template's own errors, its cycle, or the limit that stopped copying.
            if (broken) return false;
            if (!t) return ctx.Error("the name of a template of this file", name), false;
        }
        size = t->size;
        if (Exceeds(size, t->desc->name)) return false;
        d = t->desc->root;
        d.templateRoot = t->desc->root.name;
    } else {
        size = {1, 0, 1};
        if (Exceeds({1, 0, 0}, "")) return false;
        if (j.contains("fields")) {
            ReadContext::Scope s(ctx, "fields");
            ctx.ErrorMessage("expected \"fields\" only on a node made from a template, found it on a plain node");
        }
    }
    d.pointer = ctx.pointer;
    if (j.contains("name")) {
        ReadContext::Scope s(ctx, "name");
        ValueTraits<std::string>::Read(j["name"], d.name, ctx);
    } else if (!fromTemplate) {
        ctx.ErrorMessage("expected a \"name\", found none");
    }
    if (j.contains("tag")) {
        ReadContext::Scope s(ctx, "tag");
        ValueTraits<std::string>::Read(j["tag"], d.tag, ctx);
    }
    if (j.contains("active")) {
        ReadContext::Scope s(ctx, "active");
        ValueTraits<bool>::Read(j["active"], d.active, ctx);
    }
    if (j.contains("position")) {
        ReadContext::Scope s(ctx, "position");
        ReadVec3(j["position"], d.position, ctx);
    }
    if (j.contains("rotation")) {
        ReadContext::Scope s(ctx, "rotation");
        ReadVec3(j["rotation"], d.rotation, ctx);
    }
    if (j.contains("scale")) {
        ReadContext::Scope s(ctx, "scale");
        ReadVec3(j["scale"], d.scale, ctx);
    }
    if (j.contains("components")) {
        ReadContext::Scope s(ctx, "components");
        const json& comps = j["components"];
        if (!comps.is_array()) {
            ctx.Error("a list of components", comps);
        } else {
            for (size_t i = 0; i < comps.size(); ++i) {
                ReadContext::Scope c(ctx, i);
                ComponentDesc cd;
                ParseComponent(comps[i], cd);
                if (!cd.cls) continue;
                Size values{0, CountValues(cd.fields), 0};
                if (Exceeds(values, "")) return false;
                size.values += values.values;
                d.components.push_back(std::move(cd));
            }
        }
    }
    if (fromTemplate && j.contains("fields")) {
        ReadContext::Scope s(ctx, "fields");
        ApplyOverrides(j["fields"], d);
    }
    if (j.contains("children")) {
        ReadContext::Scope s(ctx, "children");
        const json& kids = j["children"];
        if (!kids.is_array()) {
            ctx.Error("a list of nodes", kids);
        } else {
            for (size_t i = 0; i < kids.size(); ++i) {
                ReadContext::Scope c(ctx, i);
                NodeDesc child;
                Size childSize;
                ok = ParseNode(kids[i], child, childSize) && ok;
                size.nodes += childSize.nodes;
                size.values += childSize.values;
                size.depth = std::max(size.depth, childSize.depth + 1);
                if (kids[i].is_object()) d.children.push_back(std::move(child));
            }
        }
    }
    return ok && ctx.errorCount == before;
}

bool SceneParser::ParseComponent(const json& j, ComponentDesc& cd) {
    if (!j.is_object()) return ctx.Error("a component object {\"type\": TYPE, FIELD: VALUE...}", j), false;
    cd.pointer = ctx.pointer;
    if (!j.contains("type")) return ctx.ErrorMessage("expected a component \"type\", found none"), false;
    {
        ReadContext::Scope s(ctx, "type");
        const json& t = j["type"];
        cd.cls = t.is_string() ? types.Find(t.get<std::string>()) : nullptr;
        if (!cd.cls) return ctx.Error("a registered component type", t), false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type") continue;
        ReadContext::Scope s(ctx, it.key());
        if (CheckField(*cd.cls, it.key()))
            cd.fields[it.key()] = it.value();
        else
            ok = false;
    }
    return ok;
}

bool SceneParser::CheckField(const ClassInfo& cls, const std::string& name) {
    const FieldInfo* f = cls.FindField(name);
    if (f && f->configured) return true;
    std::string list;
    for (const auto& field : cls.fields)
        if (field.configured) list += (list.empty() ? "" : ", ") + field.name;
    if (f)
        ctx.ErrorMessage("expected a configured field of " + cls.name + " (" + list + "), found " + Quoted(name) +
                         ", which is run-time state");
    else
        ctx.ErrorMessage("expected a configured field of " + cls.name + " (" + list + "), found unknown field " +
                         Quoted(name));
    return false;
}

void SceneParser::ApplyOverrides(const json& j, NodeDesc& d) {
    if (!j.is_object()) return ctx.Error("an object {TYPE: {FIELD: VALUE}}", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        ReadContext::Scope s(ctx, it.key());
        ComponentDesc* target = nullptr;
        for (auto& c : d.components)
            if (c.cls->name == it.key()) {
                target = &c;
                break;
            }
        if (!target) {
            ctx.ErrorMessage("expected a component type of the template's root, found " + Quoted(it.key()));
            continue;
        }
        if (!it.value().is_object()) {
            ctx.Error("an object {FIELD: VALUE}", it.value());
            continue;
        }
        for (auto f = it.value().begin(); f != it.value().end(); ++f) {
            ReadContext::Scope fs(ctx, f.key());
            if (CheckField(*target->cls, f.key())) {
                target->fields[f.key()] = f.value();
            }
        }
        target->pointer = ctx.pointer;
    }
}

}  // namespace scenefile

using scenefile::ParseContext;
using scenefile::ParseJsonText;
using scenefile::ReadFile;
using scenefile::SceneParser;

std::unique_ptr<SceneDesc> ParseSceneJson(const std::string& text, const std::string& displayFile,
                                          const std::string& sceneName, const TypeRegistry& types,
                                          std::vector<LoadError>& errors) {
    json root;
    if (!ParseJsonText(text, displayFile, root, errors)) return nullptr;
    auto scene = std::make_unique<SceneDesc>();
    scene->name = sceneName;
    scene->file = displayFile;
    ParseContext ctx;
    ctx.file = displayFile;
    ctx.errors = &errors;
    SceneParser parser(*scene, types, ctx);
    parser.Parse(root);
    // A scene with errors is returned too, for the validator; callers that play it check errors.
    return scene;
}

std::unique_ptr<SceneDesc> ParseSceneFile(const std::filesystem::path& path, const std::string& displayFile,
                                          const std::string& sceneName, const TypeRegistry& types,
                                          std::vector<LoadError>& errors) {
    std::string text;
    if (!ReadFile(path, text)) {
        errors.push_back({displayFile, "", "expected a readable scene file, found none"});
        return nullptr;
    }
    return ParseSceneJson(text, displayFile, sceneName, types, errors);
}

}  // namespace engine
