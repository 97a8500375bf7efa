#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// Puts objects at places picked at random, each time it is enabled.
class ObjectPlacements : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ObjectPlacements>& c);

    // Its children mark the places.
    engine::Ref<engine::Node> Positions;
    // Its children are the objects to place.
    engine::Ref<engine::Node> Objects;
    // Filled at every enabling and never emptied, so a second enabling holds everything twice.
    std::vector<engine::Ref<engine::Node>> AllPos;
    std::vector<engine::Ref<engine::Node>> AllObjs;

   protected:
    void OnEnable() override;
};
