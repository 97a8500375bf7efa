/*
 * Turns the JSON text of a scene into descriptions that SceneBuilder can later make nodes from.
 * ParseSceneFile reads the text, ParseSceneJson parses it and keeps the document, and SceneParser
 * walks that document: templates first, then the root nodes, each with its components, overrides
 * and children. Field values are not converted here; descriptions hold pointers into the document,
 * so it has to live as long as they do. Parsing goes on after most errors, using the position and
 * error count in the shared context, so that one run reports as much as it can.
 */
#include <algorithm>

#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneParser.h"

namespace engine {

// Null means the file does not give the field; a field given as JSON null returns a pointer to
// that null value.
const json* ComponentDesc::Field(std::string_view name) const {
    for (const FieldDesc& f : fields)
        if (f.info->name == name) return f.value;
    return nullptr;
}

namespace scenefile {

namespace {

bool ReadVec3(const json& j, Vec3& out, ReadContext& ctx) { return ValueTraits<Vec3>::Read(j, out, ctx); }

}  // namespace

// Unknown keys and broken templates are reported without stopping the walk, so errors under
// "nodes" still come out in the same run.
void SceneParser::Parse(const json& root) {
    if (!root.is_object()) return ctx.Error("an object {\"nodes\": [...], \"templates\": {...}}", root);
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "nodes" && it.key() != "templates") {
            ReadContext::Scope s(ctx, it.key());
            ctx.ErrorMessage("expected \"nodes\" or \"templates\", found " + Quoted(it.key()));
        }
    if (root.contains("templates")) {
        ReadContext::Scope s(ctx, "templates");
        // Indexing a const object requires the key to exist, which the test above ensures.
        const json& templates = root["templates"];
        if (!templates.is_object()) {
            ctx.Error("an object {NAME: NODE}", templates);
        } else {
            // Indexed once: looking a key up in the ordered JSON object is a linear search.
            for (auto it = templates.begin(); it != templates.end(); ++it) templateJson.emplace(it.key(), &it.value());
            for (auto it = templates.begin(); it != templates.end(); ++it) {
                // Not looked at afterwards: one broken template does not keep the next from being
                // parsed.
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
        // Entries that are not objects are dropped, so positions in roots can differ from those in
        // the file: of [A, 5, B] two roots remain, and B is roots[1] although its pointer was
        // taken at index 2.
        if (nodes[i].is_object()) scene.roots.push_back(std::move(d));
    }
}

namespace {

// The keys a node object may have, looked up once per key of the object.
enum NodeKey {
    kName,
    kTag,
    kActive,
    kPosition,
    kRotation,
    kScale,
    kComponents,
    kChildren,
    kTemplate,
    kFields,
    kNodeKeys
};
// In the order of NodeKey, since the position of a name here is its enum value: "tag" is at 1,
// which is kTag. A new key needs its place in both.
constexpr std::string_view kNodeKeyNames[kNodeKeys] = {"name",  "tag",        "active",   "position", "rotation",
                                                       "scale", "components", "children", "template", "fields"};

// Returns -1 for an unknown key, which must be ruled out before the result is used as an index.
int NodeKeyOf(std::string_view key) {
    for (int k = 0; k < kNodeKeys; ++k)
        if (kNodeKeyNames[k] == key) return k;
    return -1;
}

}  // namespace

// Fills d from j and size with what the node expands to, its subtree included. False means
// something in it is broken, though d may still hold the parts that could be read.
bool SceneParser::ParseNode(const json& j, NodeDesc& d, Size& size) {
    // Raises the parser's depth for this node and lowers it again on whichever return is taken.
    struct Level {
        size_t& depth;
        explicit Level(size_t& depth) : depth(++depth) {}
        ~Level() { --depth; }
    } level(depth);
    if (!j.is_object()) return ctx.Error("a node object", j), false;
    if (Exceeds({0, 0, 1}, "")) return false;
    int before = ctx.errorCount;
    bool ok = true;
    // Keys are collected first and applied in a fixed order afterwards. The template has to come
    // first wherever it stands in the file, because copying it overwrites the whole of d.
    const json* at[kNodeKeys] = {};
    for (auto it = j.begin(); it != j.end(); ++it) {
        int k = NodeKeyOf(it.key());
        if (k >= 0) {
            at[k] = &it.value();
            continue;
        }
        ReadContext::Scope s(ctx, it.key());
        ctx.ErrorMessage(
            "expected a node key (name, tag, active, position, rotation, scale, components, children, "
            "template, fields), found " +
            Quoted(it.key()));
    }
    bool fromTemplate = at[kTemplate] != nullptr;
    if (fromTemplate) {
        const Parsed* t = nullptr;
        {
            ReadContext::Scope s(ctx, "template");
            const json& name = *at[kTemplate];
            bool broken = false;
            t = name.is_string() ? Template(name.get_ref<const std::string&>(), depth, broken) : nullptr;
            // Reported once already: the template's own errors, its cycle, or the limit that stopped copying.
            if (broken) return false;
            if (!t) return ctx.Error("the name of a template of this file", name), false;
        }
        size = t->size;
        // Tested before the copy is made, with the size of the template's whole subtree.
        if (Exceeds(size, t->desc->name)) return false;
        // Components and children are shared with the template at this point; the steps below get
        // lists of their own as soon as they change something.
        d = t->desc->root;
        // Taken from the template, not from d.name, which the "name" key may change below: a copy
        // of "Coin" named "Coin7" still answers to paths that start with "Coin".
        d.templateRoot = t->desc->root.name;
    } else {
        // A plain node starts as one node, no values and one level; components and children add to
        // that.
        size = {1, 0, 1};
        if (Exceeds({1, 0, 0}, "")) return false;
        if (at[kFields]) {
            ReadContext::Scope s(ctx, "fields");
            ctx.ErrorMessage("expected \"fields\" only on a node made from a template, found it on a plain node");
        }
    }
    // Replaces the pointer copied from the template, so errors about this node name the place of
    // the copy. Children that came with the template keep theirs.
    d.pointer = ctx.pointer;
    if (at[kName]) {
        ReadContext::LazyScope s(ctx, "name");
        // A template copy without a "name" keeps the name of the template's root.
        ValueTraits<std::string>::Read(*at[kName], d.name, ctx);
    } else if (!fromTemplate) {
        ctx.ErrorMessage("expected a \"name\", found none");
    }
    if (at[kTag]) {
        ReadContext::LazyScope s(ctx, "tag");
        ValueTraits<std::string>::Read(*at[kTag], d.tag, ctx);
    }
    if (at[kActive]) {
        ReadContext::LazyScope s(ctx, "active");
        ValueTraits<bool>::Read(*at[kActive], d.active, ctx);
    }
    if (at[kPosition]) {
        ReadContext::LazyScope s(ctx, "position");
        ReadVec3(*at[kPosition], d.position, ctx);
    }
    if (at[kRotation]) {
        ReadContext::LazyScope s(ctx, "rotation");
        ReadVec3(*at[kRotation], d.rotation, ctx);
    }
    if (at[kScale]) {
        ReadContext::LazyScope s(ctx, "scale");
        ReadVec3(*at[kScale], d.scale, ctx);
    }
    if (at[kComponents]) {
        ReadContext::Scope s(ctx, "components");
        const json& comps = *at[kComponents];
        if (!comps.is_array()) {
            ctx.Error("a list of components", comps);
        } else {
            // Components listed here are added after those of the template instead of replacing
            // them.
            d.components.reserve(d.components.size() + comps.size());
            for (size_t i = 0; i < comps.size(); ++i) {
                ReadContext::Scope c(ctx, i);
                ComponentDesc cd;
                ParseComponent(comps[i], cd);
                // Without a known type there is nothing to build, and the error is already
                // recorded. A component with only bad fields has its type and is kept.
                if (!cd.cls) continue;
                // Starting at 1 makes a component without any fields count as well.
                size_t count = 1;  // the object that holds the fields
                for (const FieldDesc& f : cd.fields) count += CountValues(*f.value);
                Size values{0, count, 0};
                if (Exceeds(values, "")) return false;
                size.values += values.values;
                d.components.push_back(std::move(cd));
            }
        }
    }
    // Runs after the components above were added, so the list it searches is complete. Those of
    // the template stand first and are found first when both have the same type.
    if (fromTemplate && at[kFields]) {
        ReadContext::Scope s(ctx, "fields");
        ApplyOverrides(*at[kFields], d);
    }
    if (at[kChildren]) {
        ReadContext::Scope s(ctx, "children");
        const json& kids = *at[kChildren];
        if (!kids.is_array()) {
            ctx.Error("a list of nodes", kids);
        } else {
            d.children.reserve(d.children.size() + kids.size());
            for (size_t i = 0; i < kids.size(); ++i) {
                ReadContext::Scope c(ctx, i);
                NodeDesc child;
                Size childSize;
                // ParseNode stands left of && so that it runs for every child, even after one has
                // failed.
                ok = ParseNode(kids[i], child, childSize) && ok;
                size.nodes += childSize.nodes;
                size.values += childSize.values;
                // A child of depth 2 makes this node at least 3 deep. On a copy of a template of
                // depth 3, an added child of depth 1 gives max(3, 2) and changes nothing.
                size.depth = std::max(size.depth, childSize.depth + 1);
                if (kids[i].is_object()) d.children.push_back(std::move(child));
            }
        }
    }
    // Both tests are needed: a child that uses a template already reported as broken fails without
    // adding an error, and only ok carries that.
    return ok && ctx.errorCount == before;
}

// Leaves cd.cls null when the type is missing or unknown, which tells ParseNode to drop the
// component. A refused field makes the result false but the remaining fields are still collected.
bool SceneParser::ParseComponent(const json& j, ComponentDesc& cd) {
    if (!j.is_object()) return ctx.Error("a component object {\"type\": TYPE, FIELD: VALUE...}", j), false;
    cd.pointer = ctx.pointer;
    auto type = j.find("type");
    if (type == j.end()) return ctx.ErrorMessage("expected a component \"type\", found none"), false;
    {
        ReadContext::LazyScope s(ctx, "type");
        const json& t = *type;
        cd.cls = t.is_string() ? types.Find(t.get_ref<const std::string&>()) : nullptr;
        if (!cd.cls) return ctx.Error("a registered component type", t), false;
    }
    bool ok = true;
    // The "type" key was found above, so the size is at least 1 and the subtraction cannot wrap.
    cd.fields.reserve(j.size() - 1);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it == type) continue;
        if (const FieldInfo* f = CheckField(*cd.cls, it.key()))
            cd.fields.push_back({f, &it.value()});
        else
            ok = false;
    }
    return ok;
}

// Shared by component objects and template overrides. Returns the field only when a scene may set
// it; otherwise it reports the error at the field's own position, with the fields that would be
// accepted, and returns null.
const FieldInfo* SceneParser::CheckField(const ClassInfo& cls, const std::string& name) {
    const FieldInfo* f = cls.FindField(name);
    if (f && f->configured) return f;
    ReadContext::Scope s(ctx, name);
    std::string list;
    for (const auto& field : cls.fields)
        if (field.configured) list += (list.empty() ? "" : ", ") + field.name;
    if (f)
        ctx.ErrorMessage("expected a configured field of " + cls.name + " (" + list + "), found " + Quoted(name) +
                         ", which is run-time state");
    else
        ctx.ErrorMessage("expected a configured field of " + cls.name + " (" + list + "), found unknown field " +
                         Quoted(name));
    return nullptr;
}

// Changes fields of components d already has and never adds a component. A bad type or field is
// reported and skipped, and the others are still applied.
void SceneParser::ApplyOverrides(const json& j, NodeDesc& d) {
    if (!j.is_object()) return ctx.Error("an object {TYPE: {FIELD: VALUE}}", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        ReadContext::Scope s(ctx, it.key());
        ComponentDesc* target = nullptr;
        // Looping over the non-const list first makes its items this node's own, so the writes
        // below do not reach the template or its other copies. The first component of the type is
        // the one changed.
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
            const FieldInfo* info = CheckField(*target->cls, f.key());
            if (!info) continue;
            // A field the component already gives has its value replaced in place and keeps its
            // position; without this search it would be listed twice. A new field goes to the end.
            auto same = std::find_if(target->fields.begin(), target->fields.end(),
                                     [&](const FieldDesc& field) { return field.info == info; });
            if (same != target->fields.end())
                same->value = &f.value();
            else
                target->fields.push_back({info, &f.value()});
        }
        // From here on, errors found when the component is built point at the override object in
        // this node, for all its fields.
        target->pointer = ctx.pointer;
    }
}

}  // namespace scenefile

using scenefile::ParseContext;
using scenefile::ParseJsonText;
using scenefile::ReadFile;
using scenefile::SceneParser;

// Returns null only when the text is not parsed as JSON; errors in the content are appended and
// the description still comes back.
std::unique_ptr<SceneDesc> ParseSceneJson(const std::string& text, const std::string& displayFile,
                                          const std::string& sceneName, const TypeRegistry& types,
                                          std::vector<LoadError>& errors) {
    auto document = std::make_shared<json>();
    if (!ParseJsonText(text, displayFile, *document, errors)) return nullptr;
    const json& root = *document;
    auto scene = std::make_unique<SceneDesc>();
    // Moving the pointer does not move the document, so root stays valid and the field values can
    // point into it for as long as the scene lives.
    scene->document = std::move(document);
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
