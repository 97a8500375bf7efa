#pragma once

#include "platform/engine/Component.h"

// Switches its node off a set time after each time it is enabled.
class AutoOff : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AutoOff>& c);

    // Seconds of scaled time.
    float time = 0;

    void OFF();

   protected:
    void OnEnable() override;
};
