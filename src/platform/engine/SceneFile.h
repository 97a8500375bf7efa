#pragma once

// Scene files: JSON descriptions of root nodes, their components and fields, and templates.
//
//   {"nodes": [NODE...], "templates": {"NAME": NODE}}
//   NODE: {"name": S, "tag": S, "active": B, "position": [X,Y,Z], "rotation": [X,Y,Z] (degrees),
//          "scale": [X,Y,Z], "components": [{"type": TYPE, FIELD: VALUE...}], "children": [NODE...]}
//   or {"template": NAME, ...} to copy a template, where the given keys override the template's
//   and "fields": {TYPE: {FIELD: VALUE}} overrides fields of its root's components.
// References are paths from a root node's name ("Canvas/Panels/Success", "#N" for child N).
// Text nested deeper than kMaxJsonDepth (JsonDepth.h) is refused before it is parsed, and a scene
// may expand, templates included, to at most 100000 nodes, 1000000 field values, 128 levels.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace engine {

class Engine;
class Node;

// A list whose copies share their items until one of them changes: a template's copies share the
// description of its subtree instead of each holding its own. Reading never copies; anything that
// may change an item (a non-const begin, push_back) first makes the items this list's own.
template <class T>
class SharedList {
   public:
    size_t size() const { return items ? items->size() : 0; }
    bool empty() const { return size() == 0; }
    const T* begin() const { return items ? items->data() : nullptr; }
    const T* end() const { return items ? items->data() + items->size() : nullptr; }
    const T& operator[](size_t i) const { return (*items)[i]; }
    T* begin() { return Own().data(); }
    T* end() { return Own().data() + items->size(); }
    void reserve(size_t n) { Own().reserve(n); }
    void push_back(T&& item) { Own().push_back(std::move(item)); }

   private:
    std::vector<T>& Own() {
        if (!items)
            items = std::make_shared<std::vector<T>>();
        else if (items.use_count() > 1)
            items = std::make_shared<std::vector<T>>(*items);
        return *items;
    }
    std::shared_ptr<std::vector<T>> items;
};

// A configured field as the file gives it: the value stays in the scene's parsed document.
struct FieldDesc {
    const FieldInfo* info = nullptr;
    const json* value = nullptr;
};

struct ComponentDesc {
    const ClassInfo* cls = nullptr;
    std::vector<FieldDesc> fields;  // in file order, overrides in place
    std::string pointer;
    // The value the file gives the named field, or null.
    const json* Field(std::string_view name) const;
};

struct NodeDesc {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{};
    Vec3 rotation{};
    Vec3 scale{1, 1, 1};
    SharedList<ComponentDesc> components;
    SharedList<NodeDesc> children;
    std::string pointer;
    // On a copy of a template: the template root's name. References inside the copy that start
    // with it point into this copy, whatever the copy is called and however many copies exist.
    std::string templateRoot;
};

struct TemplateDesc {
    std::string name;
    std::string file;
    NodeDesc root;
};

struct SceneDesc {
    std::string name;
    std::string file;
    // The parsed file, which the field values of the descriptions point into.
    std::shared_ptr<const json> document;
    std::vector<NodeDesc> roots;
    std::vector<std::unique_ptr<TemplateDesc>> templates;
    const TemplateDesc* FindTemplate(std::string_view name) const;
};

// Parses one scene file. Every error found is appended; the result is only usable when none was.
std::unique_ptr<SceneDesc> ParseSceneFile(const std::filesystem::path& path, const std::string& displayFile,
                                          const std::string& sceneName, const TypeRegistry& types,
                                          std::vector<LoadError>& errors);
std::unique_ptr<SceneDesc> ParseSceneJson(const std::string& text, const std::string& displayFile,
                                          const std::string& sceneName, const TypeRegistry& types,
                                          std::vector<LoadError>& errors);

// build.json and the scene files it names: {"boot": FILE, "scenes": [{"name": S, "file": FILE}...],
// "assets": {...}}. A scene entry may also be just a name, whose file is NAME.json. Files are
// paths inside the folder of build.json.
class SceneLibrary {
   public:
    // Reads build.json and the boot scene; every other scene is parsed when first used.
    static std::unique_ptr<SceneLibrary> Load(const std::filesystem::path& dir, const TypeRegistry& types,
                                              std::vector<LoadError>& errors);

    const SceneDesc* Boot() const { return boot.get(); }
    int Count() const { return int(scenes.size()); }
    // Parses the scene on first use; throws SceneLoadError (Engine.h) with its errors when its
    // file is broken, at this and every later call.
    const SceneDesc& At(int index) const;
    int IndexOf(std::string_view name) const;
    const json& AssetsJson() const { return assets; }
    const std::string& BuildFile() const { return buildFile; }

    // For the validator: parses every scene not parsed yet, appending their errors.
    void ParseAll(std::vector<LoadError>& errors) const;
    // The scene once parsed, broken or not; null before that or when its file would not parse.
    const SceneDesc* Parsed(int index) const;

    // For tests: a library made of descriptions built in code.
    void SetBoot(std::unique_ptr<SceneDesc> desc) { boot = std::move(desc); }
    void Add(std::unique_ptr<SceneDesc> desc);

   private:
    struct Entry {
        std::string name;
        std::filesystem::path path;
        std::string file;  // as errors name it
        // Filled on first use, by const callers: a library is shared read-only by the engine.
        mutable bool parsed = false;
        mutable std::unique_ptr<SceneDesc> desc;
        mutable std::vector<LoadError> errors;
    };
    const Entry& Parse(int index) const;

    std::unique_ptr<SceneDesc> boot;
    std::vector<Entry> scenes;
    const TypeRegistry* types = nullptr;
    json assets = json::object();
    std::string buildFile;
};

// Turns descriptions into nodes. Every node is created before any field is set, so references
// can point anywhere in the scene; nothing is awoken here.
class SceneBuilder {
   public:
    SceneBuilder(Engine& engine, const std::string& file, std::vector<LoadError>& errors);
    // Builds the given roots; returns them only if no error was found.
    std::vector<std::unique_ptr<Node>> Build(const std::vector<NodeDesc>& roots, const SceneDesc* scene);
    // Builds a template copy; extraRoots are searched after the copy itself when resolving paths.
    std::unique_ptr<Node> BuildTemplate(const TemplateDesc& desc, const SceneDesc* scene);

   private:
    class Context;
    struct Pending {
        const ComponentDesc* desc;
        Component* component;
        Node* copy;                   // the template copy the component belongs to, if any
        const std::string* copyRoot;  // that template's root name
    };
    std::unique_ptr<Node> Create(const NodeDesc& desc, std::vector<Pending>& pending, Node* copy,
                                 const std::string* copyRoot);
    bool Apply(std::vector<Pending>& pending, Context& ctx);

    Engine& engine;
    std::string file;
    std::vector<LoadError>& errors;
};

// Follows a path like "Canvas/Panels/#2" among the given roots.
Node* FindPath(const std::vector<Node*>& roots, std::string_view path, std::string* why = nullptr);

}  // namespace engine
