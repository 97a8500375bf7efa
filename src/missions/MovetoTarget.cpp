/*
 * Reads the goal's world position once, at start, and passes it to the NavAgent on its own node;
 * nothing here updates it afterwards.
 */
#include "missions/MovetoTarget.h"

#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"

void MovetoTarget::Describe(engine::ClassBuilder<MovetoTarget>& c) { c.Configured("goal", &MovetoTarget::goal); }

void MovetoTarget::Start() {
    engine::NavAgent* agent = GetNode().GetComponent<engine::NavAgent>();
    if (!agent) throw engine::NullReferenceError("\"" + GetNode().Name() + "\" has no NavAgent");
    agent->SetDestination(goal->WorldPosition());
}
