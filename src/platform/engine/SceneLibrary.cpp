/*
 * Turns build.json into a list of scenes and hands out their descriptions, parsing a scene file
 * when it is first asked for and keeping the result, errors included. Load checks names and paths
 * up front but parses just the boot scene; At and ParseAll reach the others through Parse. Load
 * returns a library even when build.json is bad, so callers must look at the error list and not at
 * the pointer.
 */
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneParser.h"

namespace engine {

using scenefile::ParseContext;
using scenefile::ParseJsonText;
using scenefile::Quoted;
using scenefile::ReadFile;

namespace {

// A file named by build.json: one inside the scenes folder that the system can open.
bool CheckSceneFile(const std::filesystem::path& dir, const std::string& file, ReadContext& ctx) {
    if (file.find('\0') != std::string::npos)
        return ctx.ErrorMessage("expected a file name without NUL characters, found " + DescribeFound(json(file))),
               false;
    std::filesystem::path path(file);
    // Normalizing first lets "a/../b.json" pass as "b.json", while "a/../../b.json" becomes
    // "../b.json" and is refused.
    std::filesystem::path normal = path.lexically_normal();
    if (path.has_root_path() || normal.empty() || *normal.begin() == "..")
        return ctx.ErrorMessage("expected a file inside the scenes folder, found " + Quoted(file)), false;
    std::error_code ec;
    auto status = std::filesystem::status(dir / path, ec);
    // A missing file can set ec too; it goes on to the next check, which has the plainer message.
    if (ec && status.type() != std::filesystem::file_type::not_found)
        return ctx.ErrorMessage("expected a scene file the system can open, found " + Quoted(file) + " (" +
                                ec.message() + ")"),
               false;
    if (!std::filesystem::is_regular_file(status))
        return ctx.ErrorMessage("expected an existing scene file, found " + Quoted(file) + " missing"), false;
    return true;
}

}  // namespace

int SceneLibrary::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return int(i);
    return -1;
}

// Takes a description that is already built, which must not be null. Marking it parsed keeps Parse
// from reading a file through the entry's unset path.
void SceneLibrary::Add(std::unique_ptr<SceneDesc> desc) {
    Entry e;
    e.name = desc->name;
    e.file = desc->file;
    e.desc = std::move(desc);
    e.parsed = true;
    scenes.push_back(std::move(e));
}

const SceneLibrary::Entry& SceneLibrary::Parse(int index) const {
    const Entry& e = scenes.at(size_t(index));
    if (!e.parsed) {
        // Set before parsing, so a broken file is read once and its kept errors answer later
        // calls.
        e.parsed = true;
        e.desc = ParseSceneFile(e.path, e.file, e.name, *types, e.errors);
    }
    return e;
}

// A broken scene throws on every call. The description is held by pointer, so the reference stays
// good when the list grows.
const SceneDesc& SceneLibrary::At(int index) const {
    const Entry& e = Parse(index);
    if (!e.errors.empty() || !e.desc) throw SceneLoadError(e.errors);
    return *e.desc;
}

void SceneLibrary::ParseAll(std::vector<LoadError>& errors) const {
    for (size_t i = 0; i < scenes.size(); ++i) {
        // Only scenes parsed by this call add errors, so a second call adds none.
        if (scenes[i].parsed) continue;
        const Entry& e = Parse(int(i));
        errors.insert(errors.end(), e.errors.begin(), e.errors.end());
    }
}

const SceneDesc* SceneLibrary::Parsed(int index) const {
    const Entry& e = scenes.at(size_t(index));
    return e.parsed ? e.desc.get() : nullptr;
}

std::unique_ptr<SceneLibrary> SceneLibrary::Load(const std::filesystem::path& dir, const TypeRegistry& types,
                                                 std::vector<LoadError>& errors) {
    auto lib = std::make_unique<SceneLibrary>();
    // Kept for the parsing done later, so the registry must outlive the library.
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
        // If the name or file is refused, boot stays unset and the scene list is still read.
        std::string file;
        // Every run plays the boot scene, so it is read now.
        if (ValueTraits<std::string>::Read(build["boot"], file, ctx) && CheckSceneFile(dir, file, ctx))
            lib->boot = ParseSceneFile(dir / file, fileOf(file), "Boot", types, errors);
    }
    if (build.contains("assets")) lib->assets = build["assets"];
    ReadContext::Scope s(ctx, "scenes");
    if (!build.contains("scenes") || !build["scenes"].is_array() || build["scenes"].empty()) {
        // A missing key is shown as null; value() needs an object, which the check above ensures.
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
        // The name counts as seen even if its file is refused below.
        if (!seen.insert(name).second) {
            ctx.ErrorMessage("expected a scene name not listed before, found " + Quoted(name) + " again");
            continue;
        }
        // A skipped entry takes no index: if the second of three is refused, the third becomes
        // index 1.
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

}  // namespace engine
