#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace TankKit {

// The chase camera: keeps behind its target at the orbit distance, looking at it.
class MainCamera : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<MainCamera>& c);

    engine::Ref<engine::Node> target;
    float distance = 10;

   protected:
    void LateUpdate() override;
};

}  // namespace TankKit
