#pragma once

#include "platform/engine/Component.h"

// A placeholder the scenes may carry; it does nothing.
class ObjectSpawner : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ObjectSpawner>& c);
};
