#include "platform/engine/SceneFile.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/Engine.h"

namespace engine {

namespace {

class ParseContext : public ReadContext {
   public:
    Node* FindNode(const std::string&) override { return nullptr; }
    const TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
    Assets& GetAssets() override { throw std::logic_error("no assets while parsing"); }
};

bool ReadVec3(const json& j, Vec3& out, ReadContext& ctx) { return ValueTraits<Vec3>::Read(j, out, ctx); }

class SceneParser {
   public:
    SceneParser(SceneDesc& scene, const TypeRegistry& types, ReadContext& ctx) : scene(scene), types(types), ctx(ctx) {}

    void Parse(const json& root) {
        if (!root.is_object()) return ctx.Error("an object {\"nodes\": [...], \"templates\": {...}}", root);
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "nodes" && it.key() != "templates") {
                ReadContext::Scope s(ctx, it.key());
                ctx.ErrorMessage("expected \"nodes\" or \"templates\", found \"" + it.key() + "\"");
            }
        if (root.contains("templates")) {
            ReadContext::Scope s(ctx, "templates");
            templatesJson = &root["templates"];
            if (!templatesJson->is_object()) {
                ctx.Error("an object {NAME: NODE}", *templatesJson);
                templatesJson = nullptr;
            } else {
                for (auto it = templatesJson->begin(); it != templatesJson->end(); ++it) Template(it.key());
            }
        }
        if (!root.contains("nodes")) return ctx.ErrorMessage("expected a list \"nodes\", found none");
        ReadContext::Scope s(ctx, "nodes");
        const json& nodes = root["nodes"];
        if (!nodes.is_array()) return ctx.Error("a list of nodes", nodes);
        for (size_t i = 0; i < nodes.size(); ++i) {
            ReadContext::Scope n(ctx, i);
            NodeDesc d;
            // Kept even when broken, so the validator can go on to report what is inside.
            ParseNode(nodes[i], d);
            if (nodes[i].is_object()) scene.roots.push_back(std::move(d));
        }
    }

   private:
    // Parses a template on first use, so templates may use other templates in any order.
    const TemplateDesc* Template(const std::string& name) {
        if (auto* t = scene.FindTemplate(name)) return t;
        if (!templatesJson || !templatesJson->contains(name)) return nullptr;
        if (inProgress.count(name)) {
            ctx.ErrorMessage("expected templates that do not contain themselves, found \"" + name + "\" inside itself");
            return nullptr;
        }
        inProgress.insert(name);
        std::string saved = ctx.pointer;
        ctx.pointer = "/templates/" + EscapePointerToken(name);
        auto t = std::make_unique<TemplateDesc>();
        t->name = name;
        t->file = ctx.file;
        bool ok = ParseNode((*templatesJson)[name], t->root);
        ctx.pointer = saved;
        inProgress.erase(name);
        if (!ok) return nullptr;
        scene.templates.push_back(std::move(t));
        return scene.templates.back().get();
    }

    bool ParseNode(const json& j, NodeDesc& d) {
        if (!j.is_object()) return ctx.Error("a node object", j), false;
        int before = ctx.errorCount;
        static const std::set<std::string> keys{"name",     "tag",        "active",   "position", "rotation",
                                                "scale",    "components", "children", "template", "fields"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) {
                ReadContext::Scope s(ctx, it.key());
                ctx.ErrorMessage("expected a node key (name, tag, active, position, rotation, scale, components, children, "
                                 "template, fields), found \"" + it.key() + "\"");
            }
        bool fromTemplate = j.contains("template");
        if (fromTemplate) {
            ReadContext::Scope s(ctx, "template");
            const json& t = j["template"];
            const TemplateDesc* td = t.is_string() ? Template(t.get<std::string>()) : nullptr;
            if (!td) return ctx.Error("the name of a template of this file", t), false;
            d = td->root;
            d.templateRoot = td->root.name;
        } else if (j.contains("fields")) {
            ReadContext::Scope s(ctx, "fields");
            ctx.ErrorMessage("expected \"fields\" only on a node made from a template, found it on a plain node");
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
                    if (cd.cls) d.components.push_back(std::move(cd));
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
                    ParseNode(kids[i], child);
                    if (kids[i].is_object()) d.children.push_back(std::move(child));
                }
            }
        }
        return ctx.errorCount == before;
    }

    bool ParseComponent(const json& j, ComponentDesc& cd) {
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

    bool CheckField(const ClassInfo& cls, const std::string& name) {
        const FieldInfo* f = cls.FindField(name);
        if (f && f->configured) return true;
        std::string list;
        for (const auto& field : cls.fields)
            if (field.configured) list += (list.empty() ? "" : ", ") + field.name;
        if (f)
            ctx.ErrorMessage("expected a configured field of " + cls.name + " (" + list + "), found \"" + name +
                             "\", which is run-time state");
        else
            ctx.ErrorMessage("expected a configured field of " + cls.name + " (" + list + "), found unknown field \"" + name + "\"");
        return false;
    }

    void ApplyOverrides(const json& j, NodeDesc& d) {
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
                ctx.ErrorMessage("expected a component type of the template's root, found \"" + it.key() + "\"");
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

    SceneDesc& scene;
    const TypeRegistry& types;
    ReadContext& ctx;
    const json* templatesJson = nullptr;
    std::set<std::string> inProgress;
};

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

LoadError JsonError(const std::string& file, const std::string& text, const json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's message repeats its own prefix; keep the part that says what went wrong.
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    return {file, LineAndColumn(text, e.byte), "expected valid JSON, found " + what};
}

}  // namespace

const TemplateDesc* SceneDesc::FindTemplate(std::string_view name) const {
    for (const auto& t : templates)
        if (t->name == name) return t.get();
    return nullptr;
}

std::unique_ptr<SceneDesc> ParseSceneJson(const std::string& text, const std::string& displayFile,
                                          const std::string& sceneName, const TypeRegistry& types,
                                          std::vector<LoadError>& errors) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        errors.push_back(JsonError(displayFile, text, e));
        return nullptr;
    }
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({displayFile, "", "expected a readable scene file, found none"});
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseSceneJson(ss.str(), displayFile, sceneName, types, errors);
}

int SceneLibrary::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i]->name == name) return int(i);
    return -1;
}

std::unique_ptr<SceneLibrary> SceneLibrary::Load(const std::filesystem::path& dir, const TypeRegistry& types,
                                                 std::vector<LoadError>& errors) {
    auto lib = std::make_unique<SceneLibrary>();
    std::filesystem::path buildPath = dir / "build.json";
    lib->buildFile = buildPath.string();
    std::ifstream in(buildPath, std::ios::binary);
    if (!in) {
        errors.push_back({lib->buildFile, "", "expected the scene list build.json, found no readable file"});
        return lib;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    json build;
    try {
        build = json::parse(text);
    } catch (const json::parse_error& e) {
        errors.push_back(JsonError(lib->buildFile, text, e));
        return lib;
    }
    ParseContext ctx;
    ctx.file = lib->buildFile;
    ctx.errors = &errors;
    if (!build.is_object()) {
        ctx.Error("an object {\"boot\": FILE, \"scenes\": [...], \"assets\": {...}}", build);
        return lib;
    }
    for (auto it = build.begin(); it != build.end(); ++it)
        if (it.key() != "boot" && it.key() != "scenes" && it.key() != "assets") {
            ReadContext::Scope s(ctx, it.key());
            ctx.ErrorMessage("expected \"boot\", \"scenes\" or \"assets\", found \"" + it.key() + "\"");
        }
    auto fileOf = [&](const std::string& file) { return (dir / file).string(); };
    if (build.contains("boot")) {
        ReadContext::Scope s(ctx, "boot");
        std::string file;
        if (ValueTraits<std::string>::Read(build["boot"], file, ctx)) {
            if (!std::filesystem::is_regular_file(dir / file))
                ctx.ErrorMessage("expected an existing scene file, found \"" + file + "\" missing");
            else
                lib->boot = ParseSceneFile(dir / file, fileOf(file), "Boot", types, errors);
        }
    }
    if (build.contains("assets")) lib->assets = build["assets"];
    ReadContext::Scope s(ctx, "scenes");
    if (!build.contains("scenes") || !build["scenes"].is_array() || build["scenes"].empty()) {
        ctx.Error("a non-empty list of scenes", build.value("scenes", json()));
        return lib;
    }
    std::set<std::string> seen;
    const json& list = build["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope e(ctx, i);
        std::string name, file;
        const json& entry = list[i];
        if (entry.is_string()) {
            name = entry.get<std::string>();
            file = name + ".json";
        } else if (entry.is_object() && entry.contains("name") && entry["name"].is_string() && entry.contains("file") &&
                   entry["file"].is_string()) {
            name = entry["name"].get<std::string>();
            file = entry["file"].get<std::string>();
        } else {
            ctx.Error("a scene name or {\"name\": NAME, \"file\": FILE}", entry);
            continue;
        }
        if (!seen.insert(name).second) {
            ctx.ErrorMessage("expected a scene name not listed before, found \"" + name + "\" again");
            continue;
        }
        if (!std::filesystem::is_regular_file(dir / file)) {
            ctx.ErrorMessage("expected an existing scene file, found \"" + file + "\" missing");
            continue;
        }
        auto desc = ParseSceneFile(dir / file, fileOf(file), name, types, errors);
        if (desc) lib->scenes.push_back(std::move(desc));
    }
    return lib;
}

// ---- building ----

Node* FindPath(const std::vector<Node*>& roots, std::string_view path, std::string* why) {
    auto fail = [&](std::string reason) -> Node* {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (path.empty()) return fail("the path is empty");
    Node* current = nullptr;
    size_t start = 0;
    bool first = true;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty()) return fail("the path has an empty segment");
        Node* next = nullptr;
        if (seg[0] == '#') {
            size_t idx = 0;
            bool digits = seg.size() > 1;
            for (char c : seg.substr(1)) {
                if (c < '0' || c > '9') digits = false;
                else idx = idx * 10 + size_t(c - '0');
            }
            if (!digits) return fail("\"" + std::string(seg) + "\" is not a child index");
            if (first) {
                if (idx < roots.size()) next = roots[idx];
            } else if (idx < current->ChildCount()) {
                next = current->Children()[idx].get();
            }
        } else if (first) {
            for (Node* r : roots)
                if (r->Name() == seg && !r->IsDestroyed()) {
                    next = r;
                    break;
                }
        } else {
            for (const auto& c : current->Children())
                if (c->Name() == seg && !c->IsDestroyed()) {
                    next = c.get();
                    break;
                }
        }
        if (!next)
            return fail(first ? "no root node \"" + std::string(seg) + "\""
                              : "no child \"" + std::string(seg) + "\" under \"" + current->Name() + "\"");
        current = next;
        first = false;
        start = end + 1;
    }
    return current;
}

class SceneBuilder::Context : public ReadContext {
   public:
    Context(Engine& engine) : engine(engine) {}
    Node* FindNode(const std::string& path) override {
        if (copy) {
            std::string_view first = std::string_view(path).substr(0, path.find('/'));
            if (first == *copyRoot) return FindPath({copy}, copy->Name() + path.substr(first.size()), &why);
        }
        return FindPath(roots, path, &why);
    }
    const TemplateDesc* FindTemplate(const std::string& name) override {
        if (scene)
            if (auto* t = scene->FindTemplate(name)) return t;
        return engine.FindTemplate(name);
    }
    Assets& GetAssets() override { return engine.assets; }

    Engine& engine;
    std::vector<Node*> roots;
    const SceneDesc* scene = nullptr;
    Node* copy = nullptr;
    const std::string* copyRoot = nullptr;
};

SceneBuilder::SceneBuilder(Engine& engine, const std::string& file, std::vector<LoadError>& errors)
    : engine(engine), file(file), errors(errors) {}

std::unique_ptr<Node> SceneBuilder::Create(const NodeDesc& desc, std::vector<Pending>& pending, Node* copy,
                                           const std::string* copyRoot) {
    auto node = std::make_unique<Node>(engine, desc.name);
    if (!desc.templateRoot.empty()) {
        copy = node.get();
        copyRoot = &desc.templateRoot;
    }
    node->tag = desc.tag;
    node->activeSelf = desc.active;
    node->localPosition = desc.position;
    node->localRotation = Quat::FromEuler(desc.rotation);
    node->localScale = desc.scale;
    for (const auto& cd : desc.components) {
        std::unique_ptr<Component> c = cd.cls->create ? cd.cls->create() : nullptr;
        if (!c) {
            errors.push_back({file, cd.pointer + "/type", "expected a component type that can be created, found \"" +
                                                              cd.cls->name + "\", which is abstract"});
            continue;
        }
        c->node = node.get();
        c->classInfo = cd.cls;
        pending.push_back({&cd, c.get(), copy, copyRoot});
        node->components.push_back(std::move(c));
    }
    for (const auto& child : desc.children) node->AddChild(Create(child, pending, copy, copyRoot));
    return node;
}

bool SceneBuilder::Apply(std::vector<Pending>& pending, Context& ctx) {
    size_t before = errors.size();
    ctx.file = file;
    ctx.errors = &errors;
    for (auto& [cd, c, copy, copyRoot] : pending) {
        ctx.pointer = cd->pointer;
        ctx.copy = copy;
        ctx.copyRoot = copyRoot;
        for (auto it = cd->fields.begin(); it != cd->fields.end(); ++it) {
            const FieldInfo* f = cd->cls->FindField(it.key());
            if (!f || !f->configured) continue;  // reported while parsing
            ReadContext::Scope s(ctx, it.key());
            f->read(c, it.value(), ctx);
        }
    }
    return errors.size() == before;
}

std::vector<std::unique_ptr<Node>> SceneBuilder::Build(const std::vector<NodeDesc>& roots, const SceneDesc* scene) {
    std::vector<Pending> pending;
    std::vector<std::unique_ptr<Node>> built;
    size_t before = errors.size();
    for (const auto& r : roots) built.push_back(Create(r, pending, nullptr, nullptr));
    Context ctx(engine);
    ctx.scene = scene;
    for (auto& n : built) ctx.roots.push_back(n.get());
    for (const auto& n : engine.Survivors()) ctx.roots.push_back(n.get());
    if (!Apply(pending, ctx) || errors.size() != before) return {};
    return built;
}

std::unique_ptr<Node> SceneBuilder::BuildTemplate(const TemplateDesc& desc, const SceneDesc* scene) {
    std::vector<Pending> pending;
    size_t before = errors.size();
    std::unique_ptr<Node> node = Create(desc.root, pending, nullptr, nullptr);
    // References that start at the template's root point into this copy.
    for (auto& p : pending)
        if (!p.copy) {
            p.copy = node.get();
            p.copyRoot = &desc.root.name;
        }
    Context ctx(engine);
    ctx.scene = scene;
    ctx.roots.push_back(node.get());
    for (const auto& n : engine.Roots()) ctx.roots.push_back(n.get());
    for (const auto& n : engine.Survivors()) ctx.roots.push_back(n.get());
    if (!Apply(pending, ctx) || errors.size() != before) return nullptr;
    return node;
}

}  // namespace engine
