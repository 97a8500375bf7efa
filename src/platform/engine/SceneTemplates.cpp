/*
 * Looks up scene templates by name and, in the parser, builds each one when it is first asked for.
 * A successful parse is cached in parsed and owned by scene.templates; a failed one is remembered
 * in failed. inProgress lists the templates being parsed right now, so that a nested use can be
 * recognised as a cycle.
 */
#include <algorithm>
#include <memory>

#include "platform/engine/SceneParser.h"

namespace engine {

const TemplateDesc* SceneDesc::FindTemplate(std::string_view name) const {
    for (const auto& t : templates)
        if (t->name == name) return t.get();
    return nullptr;
}

namespace scenefile {

// Null with broken false means that no such template exists; null with broken true means that it
// exists but cannot be used.
const SceneParser::Parsed* SceneParser::Template(const std::string& name, size_t useDepth, bool& broken) {
    broken = false;
    if (auto it = parsed.find(name); it != parsed.end()) return &it->second;
    auto text = templateJson.find(name);
    if (text == templateJson.end()) return nullptr;
    broken = true;
    if (failed.count(name)) return nullptr;
    if (auto at = std::find(inProgress.begin(), inProgress.end(), name); at != inProgress.end()) {
        // With inProgress holding A, B and B using A, the message shows A -> B -> A; inCycle keeps
        // its members from being reported again.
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
    ctx.pointer = "/templates/" + EscapePointerToken(name);
    auto t = std::make_unique<TemplateDesc>();
    t->name = name;
    t->file = ctx.file;
    size_t savedDepth = depth;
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
    scene.templates.push_back(std::move(t));
    return &parsed.emplace(name, Parsed{scene.templates.back().get(), size}).first->second;
}

}  // namespace scenefile

}  // namespace engine
