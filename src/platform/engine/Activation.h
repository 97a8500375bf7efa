#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Lets the hooks of a scene show and hide its node, the way buttons switch panels:
// {"target": "Canvas/ModePanel", "component": "Activation", "op": "SetActive", "args": [true]}.
class Activation : public Component {
   public:
    static void Describe(ClassBuilder<Activation>& c);
    void SetActive(bool value);
};

}  // namespace engine
