#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"

// The walking soldier's footsteps and fall, played on its own audio source when its animator's
// events call them.
class SoundController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SoundController>& c);

    engine::ClipRef FootStep;
    engine::ClipRef Falling;

    void PlayFootStep();
    void PlayFalling();
};
