/*
 * Registers an operation by name that passes its flag on to the component's own node.
 */
#include "platform/engine/Activation.h"

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

namespace engine {

void Activation::Describe(ClassBuilder<Activation>& c) { c.Op("SetActive", &Activation::SetActive); }

void Activation::SetActive(bool value) { GetNode().SetActive(value); }

}  // namespace engine
