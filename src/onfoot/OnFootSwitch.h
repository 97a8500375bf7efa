#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// "Mission" holds both the tank campaign and the on-foot shooting level. This component, first in
// the file, picks one before either wakes: with "OnFoot" at 1 it puts every other root of the scene
// (the tank campaign) out before the load reaches them and wakes the shooting level's root, which
// the file keeps inactive; otherwise it leaves the scene as the file has it.
class OnFootSwitch : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<OnFootSwitch>& c);

    engine::Ref<engine::Node> OnFootRoot;

   protected:
    void Awake() override;
};
