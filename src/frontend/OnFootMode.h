#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// The mode panel's On Foot button, beside the three modes: it stores "OnFoot" (1 for the on-foot
// shooting levels, 0 when another mode is picked), and once a level is picked on the level panel it
// takes the player straight to "Mission", where that key opens the shooting level, instead of the
// garage a tank mission goes through.
class OnFootMode : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<OnFootMode>& c);

    // The mode buttons, this one among them.
    engine::Ref<engine::Node> Mode_Btns;
    // How long the level panel's loading picture shows before "Mission" loads; shorter than the
    // level panel's own move to the garage, which the load cuts off.
    float loadDelay = 2.5f;

    // The On Foot button with true, after the desert mode's SelectMode (the shooting levels play in
    // the desert); every other mode button with false.
    void Choose(bool onFoot);
    // The level panel's start button, after LevelSelection.Select: on foot, loads "Mission" soon.
    void Play();
    void LoadMission();
};
