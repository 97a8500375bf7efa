#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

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

}  // namespace MiniMapKit
