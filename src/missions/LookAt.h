#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// Keeps its node facing the player's tank.
class LookAt : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LookAt>& c);

    engine::Ref<engine::Node> Player;

   protected:
    void Start() override;
    void Update() override;
};
