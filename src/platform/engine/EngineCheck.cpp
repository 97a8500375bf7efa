#include "platform/engine/Engine.h"

namespace engine {

void Engine::CheckScenes(std::vector<LoadError>& errors) {
    if (!options.scenes) return;
    const SceneLibrary& lib = *options.scenes;
    // A run parses scenes as it loads them; the check reads them all, broken ones included.
    lib.ParseAll(errors);
    // A running game keeps its nodes; the check builds its own beside them.
    std::vector<std::unique_ptr<Node>> liveRoots = std::move(roots), liveSurvivors = std::move(survivors);
    roots.clear();
    survivors.clear();
    const SceneDesc* liveActive = activeDesc;
    const SceneDesc* liveBoot = bootDesc;
    // Nothing is awoken: the nodes are built, their references resolved, and dropped again.
    auto checkTemplates = [&](const SceneDesc& scene) {
        for (const auto& t : scene.templates) {
            SceneBuilder builder(*this, t->file, errors);
            builder.BuildTemplate(*t, &scene);
        }
    };
    if (const SceneDesc* boot = lib.Boot()) {
        SceneBuilder builder(*this, boot->file, errors);
        size_t before = errors.size();
        auto nodes = builder.Build(boot->roots, boot);
        for (auto& n : nodes) {
            n->keptAlive = true;
            survivors.push_back(std::move(n));
        }
        bootDesc = boot;
        if (errors.size() == before) checkTemplates(*boot);
    }
    for (int i = 0; i < lib.Count(); ++i) {
        const SceneDesc* parsed = lib.Parsed(i);
        if (!parsed) continue;
        const SceneDesc& scene = *parsed;
        SceneBuilder builder(*this, scene.file, errors);
        size_t before = errors.size();
        roots = builder.Build(scene.roots, &scene);
        activeDesc = &scene;
        if (errors.size() == before) checkTemplates(scene);
        roots.clear();
        activeDesc = nullptr;
    }
    survivors = std::move(liveSurvivors);
    roots = std::move(liveRoots);
    activeDesc = liveActive;
    bootDesc = liveBoot;
}

}  // namespace engine
