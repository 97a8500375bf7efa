#include "missions/ObjectSpawner.h"

void ObjectSpawner::Describe(engine::ClassBuilder<ObjectSpawner>&) {}
