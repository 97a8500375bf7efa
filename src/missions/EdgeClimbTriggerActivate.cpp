/*
 * Enables the configured box collider on a trigger entry, whatever entered; nothing here disables
 * it again.
 */
#include "missions/EdgeClimbTriggerActivate.h"

#include "platform/engine/Reflection.h"

void EdgeClimbTriggerActivate::Describe(engine::ClassBuilder<EdgeClimbTriggerActivate>& c) {
    c.Configured("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider&) { triggerToActivate->SetEnabled(true); }
