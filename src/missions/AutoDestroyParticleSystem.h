#pragma once

#include "platform/engine/Component.h"

// Removes its node once the node's particle effect has played out.
class AutoDestroyParticleSystem : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AutoDestroyParticleSystem>& c);

   protected:
    void Update() override;
};
