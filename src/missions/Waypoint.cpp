/*
 * Switches off the MeshRenderer on its own node at start and does nothing else; the node itself is
 * not deactivated here.
 */
#include "missions/Waypoint.h"

#include "platform/engine/Node.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"

void Waypoint::Describe(engine::ClassBuilder<Waypoint>&) {}

void Waypoint::Start() {
    if (engine::MeshRenderer* renderer = GetNode().GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
}
