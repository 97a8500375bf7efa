#pragma once

// What the scene-file sources share: the parser of scene descriptions (SceneFile.cpp, with its
// templates in SceneTemplates.cpp and its expansion limits in SceneLimits.cpp), and the reading of
// JSON text (SceneJson.cpp) that build.json shares.

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Escape.h"
#include "platform/engine/SceneFile.h"

namespace engine::scenefile {

class ParseContext : public ReadContext {
   public:
    Node* FindNode(const std::string&) override { return nullptr; }
    const TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
    Assets& GetAssets() override { throw std::logic_error("no assets while parsing"); }
};

inline std::string Quoted(std::string_view text) { return "\"" + EscapeText(text) + "\""; }

// Parses a file's text, or appends an error with the line and column where it went wrong.
bool ParseJsonText(const std::string& text, const std::string& file, json& out, std::vector<LoadError>& errors);
bool ReadFile(const std::filesystem::path& path, std::string& text);

// The JSON values a field's value counts as: itself and everything inside it.
size_t CountValues(const json& j);

class SceneParser {
   public:
    SceneParser(SceneDesc& scene, const TypeRegistry& types, ReadContext& ctx) : scene(scene), types(types), ctx(ctx) {}
    void Parse(const json& root);

   private:
    // What a node expands to, templates included.
    struct Size {
        size_t nodes = 0, values = 0, depth = 0;
    };

    struct Parsed {
        const TemplateDesc* desc;
        Size size;
    };

    // Parses a template on first use, so templates may use other templates in any order; useDepth
    // is the nesting of the node that copies it (1 for a root), which its root becomes. A broken
    // template is remembered and sets `broken`, so its errors are reported once however often it is used.
    const Parsed* Template(const std::string& name, size_t useDepth, bool& broken);

    // Counts what a node adds to the scene, unless that passes a limit. Past one limit templates
    // stop copying: the rest of the file is still read, but nothing more multiplies.
    bool Exceeds(const Size& more, const std::string& copyOf);

    bool ParseNode(const json& j, NodeDesc& d, Size& size);
    bool ParseComponent(const json& j, ComponentDesc& cd);
    // The configured field of that name, or null once the error is reported.
    const FieldInfo* CheckField(const ClassInfo& cls, const std::string& name);
    void ApplyOverrides(const json& j, NodeDesc& d);

    SceneDesc& scene;
    const TypeRegistry& types;
    ReadContext& ctx;
    std::map<std::string, const json*> templateJson;
    std::vector<std::string> inProgress;  // innermost last
    std::set<std::string> failed, inCycle;
    std::map<std::string, Parsed> parsed;
    Size total;
    size_t depth = 0;
    bool expansionStopped = false;
};

}  // namespace engine::scenefile
