/*
 * Finds the player for the map and gathers the markers to show on it. Markers keep no list of
 * themselves: each request walks the node trees afresh, so the pointers returned are borrowed from
 * the nodes.
 */
#include "platform/kits/MiniMapKit.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"

namespace MiniMapKit {

void MapController::Describe(engine::ClassBuilder<MapController>& c) { c.Configured("player", &MapController::player); }

// Outside that scene, DefaultPlayer replaces even a configured player; if it is not set, the
// configured one stays.
void MapController::Start() {
    // In "Mission" the scene configuration names the player.
    if (Scenes().ActiveSceneName() != "Mission" && DefaultPlayer) player = DefaultPlayer();
}

void MapMarker::Describe(engine::ClassBuilder<MapMarker>& c) {
    c.Configured("kind", &MapMarker::kind)
        .Configured("color", &MapMarker::color)
        .Field("destroyed", &MapMarker::destroyed)
        .Op("DestroyMarker", &MapMarker::DestroyMarker);
}

void MapMarker::DestroyMarker() {
    // Shown tests this flag as well, so enabling the component again does not bring the dot back.
    destroyed = true;
    SetEnabled(false);
}

namespace {
void Collect(const engine::Node& node, std::vector<const MapMarker*>& out) {
    // An inactive node ends the walk for its whole branch. Otherwise its own markers come before
    // those of its children.
    if (!node.ActiveInHierarchy()) return;
    for (const auto& c : node.Components())
        if (auto* m = engine::ComponentAs<const MapMarker>(c.get()); m && m->IsAlive() && m->Shown()) out.push_back(m);
    for (const auto& child : node.Children()) Collect(*child, out);
}
}  // namespace

std::vector<const MapMarker*> MapMarker::ShownMarkers(const engine::Engine& engine) {
    std::vector<const MapMarker*> out;
    ShownMarkers(engine, out);
    return out;
}

void MapMarker::ShownMarkers(const engine::Engine& engine, std::vector<const MapMarker*>& out) {
    out.clear();
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) Collect(*root, out);
}

}  // namespace MiniMapKit
