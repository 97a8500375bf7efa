#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Physics.h"

// Arms a climbing trigger when anything enters its own.
class EdgeClimbTriggerActivate : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<EdgeClimbTriggerActivate>& c);

    engine::Ref<engine::BoxCollider> triggerToActivate;

   protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
