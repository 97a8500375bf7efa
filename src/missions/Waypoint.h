#pragma once

#include "platform/engine/Component.h"

// An invisible path marker: its renderer, if it has one, is switched off at start.
class Waypoint : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Waypoint>& c);

   protected:
    void Start() override;
};
