#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace engine {
class Engine;
}

namespace MiniMapKit {

// The map centred on the player.
class MapController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MapController>& c);

    engine::Ref<engine::Node> player;

    // Where the map finds the player in every scene but "Mission"; the game sets it, so the kit
    // needs no game header.
    static inline std::function<engine::Ref<engine::Node>()> DefaultPlayer;

   protected:
    void Start() override;
};

// A unit's dot on the map, at its node's position. Destroying it takes the dot off for good, while
// the unit itself stays (a wreck is no longer on the map).
class MapMarker : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MapMarker>& c);

    // What the dot stands for ("enemy", "base", "player", "pickup"); the map picks its look by it.
    std::string kind = "enemy";
    // A colour for the dot ("#rrggbb"); empty leaves it to the kind.
    std::string color;
    bool destroyed = false;

    void DestroyMarker();
    // On the map: not destroyed, enabled, and its node active.
    bool Shown() const { return !destroyed && IsActiveAndEnabled(); }
    engine::Vec3 Position() const { return GetNode().WorldPosition(); }

    // Every marker on the map, in tree order (the scene's roots, then the nodes that survive loads).
    static std::vector<const MapMarker*> ShownMarkers(const engine::Engine& engine);
    // The same into `out` (cleared first), which keeps its room from one frame to the next.
    static void ShownMarkers(const engine::Engine& engine, std::vector<const MapMarker*>& out);
};

}  // namespace MiniMapKit
