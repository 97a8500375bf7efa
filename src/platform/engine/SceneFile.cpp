/*
 * Turns scene JSON into node trees in two stages. Text is checked for depth, built into a JSON
 * document and parsed into a SceneDesc, where templates are already expanded but component fields
 * are still raw JSON. SceneBuilder then creates the nodes and components and reads those fields
 * only when all of them exist, so a reference may name a node listed later. SceneLibrary reads
 * build.json and the boot scene at once and the listed scenes on first use. Problems are collected
 * as LoadErrors with a file and a place, so one pass can report several.
 */
#include "platform/engine/SceneFile.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/JsonDepth.h"

namespace engine {

namespace {

// Serves the parse stage, when no nodes exist yet. Only names, flags, vectors and the like are
// read through it; component fields wait for SceneBuilder, so the lookups find nothing and asking
// for assets is a programming error.
class ParseContext : public ReadContext {
   public:
    Node* FindNode(const std::string&) override { return nullptr; }
    const TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
    Assets& GetAssets() override { throw std::logic_error("no assets while parsing"); }
};

bool ReadVec3(const json& j, Vec3& out, ReadContext& ctx) { return ValueTraits<Vec3>::Read(j, out, ctx); }

std::string Quoted(std::string_view text) { return "\"" + EscapeText(text) + "\""; }

// Far above any real scene (the largest has a few hundred nodes), far below what would exhaust
// memory: templates copied into templates multiply, so a small file could expand without end.
constexpr size_t kMaxSceneNodes = 100000;
constexpr size_t kMaxSceneValues = 1000000;  // JSON values in component fields, each copy counted
// Nodes are built and torn down recursively; templates inside templates nest without a bracket.
constexpr size_t kMaxNodeDepth = 128;

// Counts the value itself and everything below it: {"a": [1, 2]} gives 4, for the object, the
// array and two numbers. The recursion is bounded because ParseJsonText refuses text that nests
// too deep.
size_t CountValues(const json& j) {
    size_t n = 1;
    if (j.is_structured())
        for (const auto& v : j) n += CountValues(v);
    return n;
}

// Fills a SceneDesc from one document. ParseNode and Template call each other: a node that names a
// template gets a copy of its parsed tree, and Exceeds charges each copy to a total shared by the
// whole scene. The object holds references to the scene, registry and context, so these must
// outlive it.
class SceneParser {
   public:
    SceneParser(SceneDesc& scene, const TypeRegistry& types, ReadContext& ctx) : scene(scene), types(types), ctx(ctx) {}

    void Parse(const json& root) {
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
                for (auto it = templates.begin(); it != templates.end(); ++it)
                    templateJson.emplace(it.key(), &it.value());
                // The index above must hold all names before the first template is parsed, since
                // one may use another listed later. Templates that no node uses are parsed too, so
                // their errors show and their nodes count towards the limits.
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

   private:
    // What a node expands to, templates included.
    struct Size {
        // Depth counts levels, so a node without children has depth 1. Values are those in
        // component fields.
        size_t nodes = 0, values = 0, depth = 0;
    };

    struct Parsed {
        // Points into a TemplateDesc owned by scene.templates; it stays valid as that list grows,
        // because the list holds unique_ptrs.
        const TemplateDesc* desc;
        Size size;
    };

    // Parses a template on first use, so templates may use other templates in any order; useDepth
    // is the nesting of the node that copies it (1 for a root), which its root becomes. A broken
    // template is remembered and sets `broken`, so its errors are reported once however often it is used.
    const Parsed* Template(const std::string& name, size_t useDepth, bool& broken) {
        // The caller tells three outcomes apart: a result; null with broken false, an unknown name
        // that the caller has to report; and null with broken true, a failure already reported.
        broken = false;
        if (auto it = parsed.find(name); it != parsed.end()) return &it->second;
        auto text = templateJson.find(name);
        if (text == templateJson.end()) return nullptr;
        broken = true;
        if (failed.count(name)) return nullptr;
        // The name is still being parsed, so it contains itself. With A, B, C in progress and C
        // using B, the message shows "B -> C -> B", and B and C enter inCycle, so a second use of
        // B inside C is not reported again. A is not part of the cycle but fails too, because it
        // uses B.
        if (auto at = std::find(inProgress.begin(), inProgress.end(), name); at != inProgress.end()) {
            if (!inCycle.count(name)) {
                std::string cycle;
                for (auto it = at; it != inProgress.end(); ++it) {
                    cycle += EscapeText(*it) + " -> ";
                    inCycle.insert(*it);
                }
                ctx.ErrorMessage("expected templates that do not contain themselves, found the cycle " + cycle +
                                 EscapeText(name));
            }
            return nullptr;
        }
        if (expansionStopped) return nullptr;
        inProgress.push_back(name);
        std::string saved = ctx.pointer;
        // Errors inside the template are placed at its own text, not at the node that happened to
        // use it first. The caller's scopes shorten the pointer by length, so the old text has to
        // be restored before they end.
        ctx.pointer = "/templates/" + EscapePointerToken(name);
        auto t = std::make_unique<TemplateDesc>();
        t->name = name;
        t->file = ctx.file;
        size_t savedDepth = depth;
        // ParseNode raises depth by one on entry, so the template's root gets the depth of the
        // node that copies it: for a use at depth 5 this sets 4, and the root is parsed at 5.
        depth = useDepth - 1;
        Size size;
        bool ok = ParseNode(*text->second, t->root, size);
        depth = savedDepth;
        ctx.pointer = saved;
        inProgress.pop_back();
        if (!ok) {
            failed.insert(name);
            return nullptr;
        }
        broken = false;
        // Added only when complete, so a template stands in the list after the templates it uses.
        scene.templates.push_back(std::move(t));
        return &parsed.emplace(name, Parsed{scene.templates.back().get(), size}).first->second;
    }

    // Counts what a node adds to the scene, unless that passes a limit. Past one limit templates
    // stop copying: the rest of the file is still read, but nothing more multiplies.
    bool Exceeds(const Size& more, const std::string& copyOf) {
        // The node being parsed becomes the top of what is added, hence depth - 1: a template
        // three levels deep, copied at depth 127, reaches 126 + 3 = 129 and is refused. This needs
        // depth to be at least 1, which holds inside ParseNode. Nothing is taken back if the node
        // fails later.
        std::string expected;
        if (total.nodes + more.nodes > kMaxSceneNodes)
            expected = "a scene of at most " + std::to_string(kMaxSceneNodes) +
                       " nodes once templates are expanded, found more";
        else if (total.values + more.values > kMaxSceneValues)
            expected = "a scene of at most " + std::to_string(kMaxSceneValues) +
                       " field values once templates are expanded, found more";
        else if (depth - 1 + more.depth > kMaxNodeDepth)
            expected = "nodes nested at most " + std::to_string(kMaxNodeDepth) +
                       " deep once templates are expanded, found deeper";
        if (expected.empty()) {
            total.nodes += more.nodes;
            total.values += more.values;
            return false;
        }
        if (!expansionStopped)
            ctx.ErrorMessage("expected " + expected +
                             (copyOf.empty() ? std::string() : " at this copy of " + Quoted(copyOf)));
        expansionStopped = true;
        return true;
    }

    bool ParseNode(const json& j, NodeDesc& d, Size& size) {
        // Lowers the depth again on each of the early returns below.
        struct Level {
            size_t& depth;
            explicit Level(size_t& depth) : depth(++depth) {}
            ~Level() { --depth; }
        } level(depth);
        if (!j.is_object()) return ctx.Error("a node object", j), false;
        // Tests only how deep this node lies and counts nothing; the node itself is charged below,
        // once it is known whether it is a copy or a plain node.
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
            // The whole template is charged before its tree is copied, so one that passes a limit
            // is not duplicated first.
            if (Exceeds(size, t->desc->name)) return false;
            d = t->desc->root;
            // The node may get another name below, but references inside the copied fields still
            // start with the name of the template's root. SceneBuilder uses this to lead them into
            // the copy.
            d.templateRoot = t->desc->root.name;
        } else {
            size = {1, 0, 1};
            if (Exceeds({1, 0, 0}, "")) return false;
            if (j.contains("fields")) {
                ReadContext::Scope s(ctx, "fields");
                ctx.ErrorMessage("expected \"fields\" only on a node made from a template, found it on a plain node");
            }
        }
        // The copied root is placed at the node that uses the template, while the components and
        // children it brought keep their places in the template's text.
        d.pointer = ctx.pointer;
        // From here to scale, a key that is present replaces what the template set and an absent
        // one leaves it alone. Components and children differ: they are appended after the
        // template's own.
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
                    // A component of unknown type has no class to build from and is dropped. One
                    // with a bad field is kept with its good fields; the error count makes the
                    // node fail.
                    if (!cd.cls) continue;
                    Size values{0, CountValues(cd.fields), 0};
                    if (Exceeds(values, "")) return false;
                    // Charged to the scene by Exceeds and also noted in the node's size, so that
                    // each copy is charged for them again if this node belongs to a template.
                    size.values += values.values;
                    d.components.push_back(std::move(cd));
                }
            }
        }
        // Runs after the list above is appended, so the overrides search the node's added
        // components as well as the copied ones.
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
                    // The children have charged themselves to the total already; these sums only
                    // tell what a copy of this node costs. A leaf child has depth 1, which gives
                    // its parent 2, unless the template or another child reaches deeper.
                    size.nodes += childSize.nodes;
                    size.values += childSize.values;
                    size.depth = std::max(size.depth, childSize.depth + 1);
                    if (kids[i].is_object()) d.children.push_back(std::move(child));
                }
            }
        }
        // Both tests are needed. A child that uses a template already known as broken returns
        // false without a new error, and a bad field adds an error without touching ok.
        return ok && ctx.errorCount == before;
    }

    // Leaves cd.cls null when the type is absent or unknown, which is what ParseNode looks at.
    // Fields are checked by name alone and copied as raw JSON; their values are read and judged in
    // SceneBuilder::Apply.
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
        // A class also describes fields that hold run-time state. A scene may not set those, and
        // they get their own message instead of being called unknown.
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

    void ApplyOverrides(const json& j, NodeDesc& d) {
        if (!j.is_object()) return ctx.Error("an object {TYPE: {FIELD: VALUE}}", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(ctx, it.key());
            ComponentDesc* target = nullptr;
            // The first component of the type takes the override. Copied components stand before
            // the ones the node added itself, so the template's is found first.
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
                    // Replaces the field's whole value; an object or list given by the template is
                    // not merged with it.
                    target->fields[f.key()] = f.value();
                }
            }
            // Later errors in this component are placed at the override block, even for values
            // that came from the template.
            target->pointer = ctx.pointer;
        }
    }

    SceneDesc& scene;
    const TypeRegistry& types;
    ReadContext& ctx;
    // Points into the document given to Parse, which must stay alive and unchanged while templates
    // are parsed.
    std::map<std::string, const json*> templateJson;
    std::vector<std::string> inProgress;  // innermost last
    std::set<std::string> failed, inCycle;
    std::map<std::string, Parsed> parsed;
    // What the scene has been charged so far: its nodes, the templates themselves and each copy of
    // them.
    Size total;
    // Level of the node being parsed, 1 for a root and 0 between roots.
    size_t depth = 0;
    bool expansionStopped = false;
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

// Builds the document as json::parse does, but finds keys in large objects through an index:
// the ordered object looks each new key up one by one, so an object of many keys took quadratic
// time. It also keeps where the parser stopped, which not every parser error says.
class DocumentBuilder : public nlohmann::json_sax<json> {
   public:
    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& k) override {
        // The parser reports a key and its value in separate calls. The key waits here until Place
        // uses it, which for a nested object happens before that object's own keys arrive.
        pendingKey = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        // Keeps the details for ParseJsonText to word the error; returning false ends the parse.
        errorId = ex.id;
        error = ex.what();
        end = position;
        token = lastToken;
        return false;
    }

    json root;
    int errorId = 0;
    std::string error;
    size_t end = 0;  // just past the token where the parser stopped
    std::string token;

   private:
    using Entries = json::object_t::Container;
    static constexpr size_t kIndexedFrom = 32;  // below this a linear search is quicker
    struct Level {
        // Points into the enclosing container. It stays valid because that container gets no new
        // element until this level is closed. The index stays empty until the object reaches
        // kIndexedFrom entries.
        json* value;
        std::unordered_map<std::string, size_t> index;
    };

    bool Add(json&& v) {
        Place(std::move(v));
        return true;
    }
    bool Open(json&& v) {
        // Place runs before the push, so the new container is stored in the enclosing level and
        // only then becomes the innermost one.
        levels.push_back({Place(std::move(v)), {}});
        return true;
    }
    bool Close() {
        levels.pop_back();
        return true;
    }
    // A duplicate key keeps its place and takes the later value, as json::parse does.
    json* Place(json&& v) {
        if (levels.empty()) {
            root = std::move(v);
            return &root;
        }
        Level& level = levels.back();
        if (level.value->is_array()) {
            auto& array = level.value->get_ref<json::array_t&>();
            array.push_back(std::move(v));
            return &array.back();
        }
        Entries& entries = level.value->get_ref<json::object_t&>();
        // A slot equal to the size means the key is new; a smaller one is the entry to overwrite.
        size_t slot = entries.size();
        if (entries.size() < kIndexedFrom) {
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == pendingKey) slot = i;
        } else {
            if (level.index.empty())
                for (size_t i = 0; i < entries.size(); ++i) level.index.emplace(entries[i].first, i);
            // A new key is indexed at the slot it is about to take: the 33rd key gets 32, and the
            // append below puts it there. A known key keeps its slot. The index stores its own
            // copy of the key, so the original can still be moved into the entry.
            slot = level.index.try_emplace(pendingKey, entries.size()).first->second;
        }
        if (slot < entries.size()) {
            entries[slot].second = std::move(v);
            return &entries[slot].second;
        }
        entries.emplace_back(std::move(pendingKey), std::move(v));
        return &entries.back().second;
    }

    std::vector<Level> levels;
    std::string pendingKey;
};

// Parses a file's text, or appends an error with the line and column where it went wrong.
bool ParseJsonText(const std::string& text, const std::string& file, json& out, std::vector<LoadError>& errors) {
    // Comes before the parse, so no document beyond the limit is built and recursive walks such as
    // CountValues can rely on it.
    if (auto deep = FindTooDeepJson(text)) {
        errors.push_back({file, LineAndColumn(text, *deep + 1),
                          "expected JSON nested at most " + std::to_string(kMaxJsonDepth) + " deep, found deeper"});
        return false;
    }
    DocumentBuilder builder;
    if (json::sax_parse(text, &builder)) {
        out = std::move(builder.root);
        return true;
    }
    // The library's message repeats its own prefix; keep the part that says what went wrong.
    std::string what = builder.error;
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    if (builder.errorId == 406) {
        // A number beyond double range: placed at its start, where a person looks for it.
        std::string number = builder.token.size() > 80 ? builder.token.substr(0, 77) + "..." : builder.token;
        // The end lies just past the number, so its length is taken off: a five-character token
        // ending at byte 10 starts at 10 - 5 + 1 = 6. The min keeps the unsigned subtraction from
        // going below zero.
        errors.push_back({file, LineAndColumn(text, builder.end - std::min(builder.end, builder.token.size()) + 1),
                          "expected a number in double range, found " + number});
    } else {
        errors.push_back({file, LineAndColumn(text, builder.end), "expected valid JSON, found " + what});
    }
    return false;
}

// A file named by build.json: one inside the scenes folder that the system can open.
bool CheckSceneFile(const std::filesystem::path& dir, const std::string& file, ReadContext& ctx) {
    // The system reads a path only up to its first NUL, so the file opened would not be the one
    // named. The message shows the name as JSON, where a NUL is visible as an escape.
    if (file.find('\0') != std::string::npos)
        return ctx.ErrorMessage("expected a file name without NUL characters, found " + DescribeFound(json(file))),
               false;
    std::filesystem::path path(file);
    std::filesystem::path normal = path.lexically_normal();
    // Judged on the normalised path: "a/../b.json" becomes "b.json" and passes, while
    // "a/../../b.json" becomes "../b.json" and is refused. A path with a root is refused because
    // joining it to the folder would discard the folder.
    if (path.has_root_path() || normal.empty() || *normal.begin() == "..")
        return ctx.ErrorMessage("expected a file inside the scenes folder, found " + Quoted(file)), false;
    std::error_code ec;
    auto status = std::filesystem::status(dir / path, ec);
    // An absent file goes on to the plainer message below, whether or not the system also sets an
    // error code for it.
    if (ec && status.type() != std::filesystem::file_type::not_found)
        return ctx.ErrorMessage("expected a scene file the system can open, found " + Quoted(file) + " (" +
                                ec.message() + ")"),
               false;
    if (!std::filesystem::is_regular_file(status))
        return ctx.ErrorMessage("expected an existing scene file, found " + Quoted(file) + " missing"), false;
    return true;
}

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    // Binary mode translates no line ends, so the positions in errors count the file's own bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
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
    // The document ends with this call. The SceneDesc holds copies of the component JSON, so
    // nothing in it points back here.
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

int SceneLibrary::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return int(i);
    return -1;
}

void SceneLibrary::Add(std::unique_ptr<SceneDesc> desc) {
    // A scene added this way has no path; marking it parsed keeps Parse from trying to read a file
    // for it.
    Entry e;
    e.name = desc->name;
    e.file = desc->file;
    e.desc = std::move(desc);
    e.parsed = true;
    scenes.push_back(std::move(e));
}

const SceneLibrary::Entry& SceneLibrary::Parse(int index) const {
    // A negative index becomes a huge size_t, so at() throws for it as for one past the end. The
    // reference returned lasts until a scene is added to the list.
    const Entry& e = scenes.at(size_t(index));
    if (!e.parsed) {
        // Set before the file is read, so a scene that fails is not read again; its errors stay in
        // the entry, and At throws them on each request.
        e.parsed = true;
        e.desc = ParseSceneFile(e.path, e.file, e.name, *types, e.errors);
    }
    return e;
}

const SceneDesc& SceneLibrary::At(int index) const {
    const Entry& e = Parse(index);
    // The errors of a listed scene surface only here or in ParseAll, so a broken scene does not
    // stop a run that never asks for it.
    if (!e.errors.empty() || !e.desc) throw SceneLoadError(e.errors);
    return *e.desc;
}

void SceneLibrary::ParseAll(std::vector<LoadError>& errors) const {
    for (size_t i = 0; i < scenes.size(); ++i) {
        // Scenes read earlier are passed over, and their errors are not added to this list.
        if (scenes[i].parsed) continue;
        const Entry& e = Parse(int(i));
        errors.insert(errors.end(), e.errors.begin(), e.errors.end());
    }
}

const SceneDesc* SceneLibrary::Parsed(int index) const {
    const Entry& e = scenes.at(size_t(index));
    // Reads nothing: null means not parsed yet or not valid JSON. A scene that is returned may
    // still have errors in its entry.
    return e.parsed ? e.desc.get() : nullptr;
}

std::unique_ptr<SceneLibrary> SceneLibrary::Load(const std::filesystem::path& dir, const TypeRegistry& types,
                                                 std::vector<LoadError>& errors) {
    // The library is returned even on failure, filled as far as reading got, so the caller has to
    // look at the errors and not at the pointer.
    auto lib = std::make_unique<SceneLibrary>();
    // Kept as an address and used when a scene is first read, so the registry must outlive the
    // library.
    lib->types = &types;
    std::filesystem::path buildPath = dir / "build.json";
    lib->buildFile = buildPath.string();
    std::string text;
    if (!ReadFile(buildPath, text)) {
        errors.push_back({lib->buildFile, "", "expected the scene list build.json, found no readable file"});
        return lib;
    }
    json build;
    if (!ParseJsonText(text, lib->buildFile, build, errors)) return lib;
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
            ctx.ErrorMessage("expected \"boot\", \"scenes\" or \"assets\", found " + Quoted(it.key()));
        }
    auto fileOf = [&](const std::string& file) { return (dir / file).string(); };
    if (build.contains("boot")) {
        ReadContext::Scope s(ctx, "boot");
        std::string file;
        // Every run plays the boot scene, so it is read now.
        if (ValueTraits<std::string>::Read(build["boot"], file, ctx) && CheckSceneFile(dir, file, ctx))
            lib->boot = ParseSceneFile(dir / file, fileOf(file), "Boot", types, errors);
    }
    // Stored as raw JSON; nothing in it is checked here.
    if (build.contains("assets")) lib->assets = build["assets"];
    ReadContext::Scope s(ctx, "scenes");
    if (!build.contains("scenes") || !build["scenes"].is_array() || build["scenes"].empty()) {
        // An absent list is reported as null, since value() falls back to an empty json.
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
            // A bare name stands for a file of that name: "Arena" reads Arena.json.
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
        // The name is taken before its file is checked, so a second listing is reported as a
        // repeat even if the first had no usable file.
        if (!seen.insert(name).second) {
            ctx.ErrorMessage("expected a scene name not listed before, found " + Quoted(name) + " again");
            continue;
        }
        if (!CheckSceneFile(dir, file, ctx)) continue;
        // Read when first loaded: a run plays one or two of the scenes.
        Entry scene;
        scene.name = name;
        scene.path = dir / file;
        scene.file = fileOf(file);
        lib->scenes.push_back(std::move(scene));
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
    // Running up to and including the size catches a slash at the end: for "A/" the start becomes
    // 2, equal to the size, and the empty segment is refused. For "A" it becomes 2, past the size
    // of 1, and the walk ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty()) return fail("the path has an empty segment");
        Node* next = nullptr;
        // "#2" takes the third root or child as the list stands. A segment that starts with # is
        // read as an index, so a node whose name starts so cannot be reached by that name.
        if (seg[0] == '#') {
            size_t idx = 0;
            bool digits = seg.size() > 1;
            for (char c : seg.substr(1)) {
                if (c < '0' || c > '9') {
                    digits = false;
                    break;
                }
                size_t digit = size_t(c - '0');
                // No list is that long: an index past size_t stays out of range instead of wrapping.
                idx = idx > (std::numeric_limits<size_t>::max() - digit) / 10 ? std::numeric_limits<size_t>::max()
                                                                              : idx * 10 + digit;
            }
            if (!digits) return fail(Quoted(seg) + " is not a child index");
            if (first) {
                if (idx < roots.size()) next = roots[idx];
            } else if (idx < current->ChildCount()) {
                next = current->Children()[idx].get();
            }
        } else if (first) {
            // The first match in list order wins, and destroyed nodes that are still in the list
            // are passed over.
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
            return fail(first ? "no root node " + Quoted(seg)
                              : "no child " + Quoted(seg) + " under " + Quoted(current->Name()));
        current = next;
        first = false;
        start = end + 1;
    }
    return current;
}

// Resolves the names met while fields are read. Apply sets copy and copyRoot for each component,
// both null outside a template copy; the two always change together, so a test of copy covers
// copyRoot.
class SceneBuilder::Context : public ReadContext {
   public:
    Context(Engine& engine) : engine(engine) {}
    Node* FindNode(const std::string& path) override {
        // Inside a copy, a path that starts with the template root's name means this copy,
        // whatever it is called now. With copyRoot "Tank" and a copy named "Tank2", "Tank/Gun" is
        // searched as "Tank2/Gun" from the copy alone, so two copies do not reach into each other.
        // Other paths start at the scene's roots.
        if (copy) {
            std::string_view first = std::string_view(path).substr(0, path.find('/'));
            if (first == *copyRoot) return FindPath({copy}, copy->Name() + path.substr(first.size()), &why);
        }
        return FindPath(roots, path, &why);
    }
    const TemplateDesc* FindTemplate(const std::string& name) override {
        // A template of the scene being built hides one of the same name that the engine knows.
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

// Creates the node, its components and its children without reading a field. Each component is
// queued in pending, a node's own before those of its children, for Apply to fill once the whole
// tree exists. The queue holds raw pointers to the descriptions and components, so both must
// outlive it.
std::unique_ptr<Node> SceneBuilder::Create(const NodeDesc& desc, std::vector<Pending>& pending, Node* copy,
                                           const std::string* copyRoot) {
    auto node = std::make_unique<Node>(engine, desc.name);
    // From here down references belong to this copy; a template used inside another replaces the
    // outer copy for its own subtree.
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
            errors.push_back(
                {file, cd.pointer + "/type",
                 "expected a component type that can be created, found \"" + cd.cls->name + "\", which is abstract"});
            // Building goes on so that further errors are found; Build and BuildTemplate discard
            // the result because the error list has grown.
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
    // Rules run once every field of the scene is set, so a rule may read a neighbour listed after
    // it; each component's errors are still reported together, in file order.
    std::vector<std::vector<LoadError>> found(pending.size());
    // Both passes share one context, so each visit has to set all of these again: a stale copy
    // would resolve the paths of one component inside the template copy of another.
    auto enter = [&](size_t i) {
        ctx.pointer = pending[i].desc->pointer;
        ctx.copy = pending[i].copy;
        ctx.copyRoot = pending[i].copyRoot;
        ctx.errors = &found[i];
    };
    for (size_t i = 0; i < pending.size(); ++i) {
        enter(i);
        const ComponentDesc* cd = pending[i].desc;
        for (auto it = cd->fields.begin(); it != cd->fields.end(); ++it) {
            const FieldInfo* f = cd->cls->FindField(it.key());
            if (!f || !f->configured) continue;  // reported while parsing
            ReadContext::Scope s(ctx, it.key());
            f->read(pending[i].component, it.value(), ctx);
        }
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        // A field that did not read has its default, which its rules would only report again.
        if (!found[i].empty()) continue;
        enter(i);
        for (const auto& check : pending[i].desc->cls->checks) check(*pending[i].component, ctx);
    }
    // The per-component lists end with this function, so the context must not go on pointing at
    // one of them.
    ctx.errors = &errors;
    for (auto& f : found)
        errors.insert(errors.end(), std::make_move_iterator(f.begin()), std::make_move_iterator(f.end()));
    // Covers only errors added since Apply began; the callers compare with their own earlier count
    // to catch those from Create.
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
    // The new nodes come first, so a survivor is found by name only if no new root has that name,
    // and "#0" is the first new root.
    for (const auto& n : engine.Survivors()) ctx.roots.push_back(n.get());
    // Apply runs even if Create reported errors, so both kinds show up together. On failure the
    // built nodes are freed with the local list. A scene without roots also gives an empty list,
    // so only the errors tell the two apart.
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
    // The copy is searched first, then the engine's current roots and its survivors, so a template
    // may also refer to nodes outside itself.
    ctx.roots.push_back(node.get());
    for (const auto& n : engine.Roots()) ctx.roots.push_back(n.get());
    for (const auto& n : engine.Survivors()) ctx.roots.push_back(n.get());
    if (!Apply(pending, ctx) || errors.size() != before) return nullptr;
    // The caller becomes the owner; nothing here attaches the node to a scene.
    return node;
}

}  // namespace engine
