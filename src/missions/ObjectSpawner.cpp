/*
 * Supplies an empty description, since the component has no fields or operations to list.
 */
#include "missions/ObjectSpawner.h"

#include "platform/engine/Reflection.h"

void ObjectSpawner::Describe(engine::ClassBuilder<ObjectSpawner>&) {}
