#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// Sends the walker on its own node to a goal at start.
class MovetoTarget : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MovetoTarget>& c);

    engine::Ref<engine::Node> goal;

   protected:
    void Start() override;
};
