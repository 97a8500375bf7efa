#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace engine {
class Engine;
}

// A supply drop: shows one of its pick-ups, drawn at random, and points it at the dashboard's
// pick panel.
class TankDroppedItem : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TankDroppedItem>& c);

    // Its children are the possible pick-ups, all inactive in the template.
    engine::Ref<engine::Node> AllAmmos;
    int random_nbr = 0;
    // The dashboard canvas, found by its object name.
    engine::Ref<engine::Node> Can;

    // The object name of the tank's dashboard canvas; its pick panel is child 6 of its child 0.
    static constexpr std::string_view DashboardName = "Dashboard";
    // The dashboard's pick panel, or null when the scene has no dashboard laid out that way.
    static engine::Node* FindPickPanel(const engine::Engine& engine);

   protected:
    void OnEnable() override;
};
