#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"

namespace engine {

namespace {

std::string Number(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Edges(const UiRect& r) {
    std::string out = "[";
    for (float v : {r.left, r.top, r.right, r.bottom}) {
        if (out.size() > 1) out += ", ";
        out += Number(v);
    }
    return out + "]";
}

// A template copy is checked on its own, outside any scene, so its path is just its names.
std::string PathOf(const Node& node, bool inScene) {
    if (inScene) return node.Path();
    std::string path = node.Name();
    for (const Node* n = node.Parent(); n; n = n->Parent()) path = n->Name() + "/" + path;
    return path;
}

// Why a player could never press the button on this node, or nothing when one can. Inactive
// nodes count: a closed panel's buttons are shown when it opens. A node under no canvas is known
// to be unreachable only in a scene; a template's copy may be put under a canvas when it is made.
std::string Unreachable(const Node& node, bool inScene) {
    const Canvas* canvas = CanvasOf(node);
    // Put together piece by piece: GCC 12 warns of a bogus overlap in the chained "+" form.
    std::string path = "\"";
    path += EscapeText(PathOf(node, inScene));
    path += '"';
    if (!canvas) return inScene ? "expected a Button drawn by a Canvas, found " + path + " under no Canvas" : "";
    if (canvas->worldSpace)
        return "expected a Button under a screen Canvas, found " + path + " under the world-space Canvas of \"" +
               EscapeText(PathOf(canvas->GetNode(), inScene)) + "\", which takes no taps";
    // A tap presses a rect from its left and top edges up to, not on, its right and bottom ones.
    UiRect screen = canvas->Rect(), rect = *RectOf(node);
    bool onScreen = std::max(rect.left, screen.left) < std::min(rect.right, screen.right) &&
                    std::max(rect.top, screen.top) < std::min(rect.bottom, screen.bottom);
    if (onScreen) return "";
    return "expected a Button on the reference screen " + Edges(screen) + ", found " + path + " with its rect at " +
           Edges(rect);
}

void CheckButtons(const NodeDesc& desc, const Node& node, bool inScene, const std::string& file,
                  std::vector<LoadError>& errors) {
    // The builder makes one component per description and one child per child description.
    const auto& components = node.Components();
    for (size_t i = 0; i < desc.components.size() && i < components.size(); ++i) {
        if (!dynamic_cast<const Button*>(components[i].get())) continue;
        std::string why = Unreachable(node, inScene);
        if (!why.empty()) errors.push_back({file, desc.components[i].pointer, why});
    }
    const auto& children = node.Children();
    for (size_t i = 0; i < desc.children.size() && i < children.size(); ++i)
        CheckButtons(desc.children[i], *children[i], inScene, file, errors);
}

}  // namespace

void Engine::CheckScenes(std::vector<LoadError>& errors) {
    if (!options.scenes) return;
    const SceneLibrary& lib = *options.scenes;
    // A run parses scenes as it loads them; the check reads them all, broken ones included.
    lib.ParseAll(errors);
    // A running game keeps its nodes; the check builds its own beside them.
    std::vector<std::unique_ptr<Node>> liveRoots = std::move(roots), liveSurvivors = std::move(survivors);
    roots.clear();
    survivors.clear();
    ui.TreeChanged();
    const SceneDesc* liveActive = activeDesc;
    const SceneDesc* liveBoot = bootDesc;
    // Nothing is awoken: the nodes are built, their references resolved, and dropped again.
    auto checkTemplates = [&](const SceneDesc& scene) {
        for (const auto& t : scene.templates) {
            SceneBuilder builder(*this, t->file, errors);
            if (auto copy = builder.BuildTemplate(*t, &scene)) CheckButtons(t->root, *copy, false, t->file, errors);
        }
    };
    auto checkButtons = [&](const SceneDesc& scene, const std::vector<std::unique_ptr<Node>>& nodes) {
        for (size_t i = 0; i < scene.roots.size() && i < nodes.size(); ++i)
            CheckButtons(scene.roots[i], *nodes[i], true, scene.file, errors);
    };
    if (const SceneDesc* boot = lib.Boot()) {
        SceneBuilder builder(*this, boot->file, errors);
        size_t before = errors.size();
        auto nodes = builder.Build(boot->roots, boot);
        for (auto& n : nodes) {
            n->keptAlive = true;
            survivors.push_back(std::move(n));
            ui.TreeChanged();
        }
        bootDesc = boot;
        if (errors.size() == before) {
            checkButtons(*boot, survivors);
            checkTemplates(*boot);
        }
    }
    for (int i = 0; i < lib.Count(); ++i) {
        const SceneDesc* parsed = lib.Parsed(i);
        if (!parsed) continue;
        const SceneDesc& scene = *parsed;
        SceneBuilder builder(*this, scene.file, errors);
        size_t before = errors.size();
        roots = builder.Build(scene.roots, &scene);
        ui.TreeChanged();
        activeDesc = &scene;
        if (errors.size() == before) {
            checkButtons(scene, roots);
            checkTemplates(scene);
        }
        roots.clear();
        activeDesc = nullptr;
    }
    survivors = std::move(liveSurvivors);
    roots = std::move(liveRoots);
    ui.TreeChanged();
    activeDesc = liveActive;
    bootDesc = liveBoot;
}

}  // namespace engine
