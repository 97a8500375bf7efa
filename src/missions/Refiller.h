#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// The countdown of a refill point, on its label: 5 seconds below speed 4 fill the tank; driving
// off faster than 4 abandons it and brings the prompt back.
class Refiller : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Refiller>& c);

    float RefillTime = 5;
    float speed = 0;
    // The refill point: child 0 its prompt, child 1 its countdown.
    engine::Ref<engine::Node> RefillObj;

   protected:
    void OnEnable() override;
    void Update() override;
};
