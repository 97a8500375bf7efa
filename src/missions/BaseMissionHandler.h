#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// The base-mission scene's set-up: shows the chosen mission's enemies and counts them, clears the
// carried supplies, and holds the scene paused until the briefing's OK.
class BaseMissionHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BaseMissionHandler>& c);

    // Base missions are numbered from 0; this is the last of the five.
    static constexpr int LastMission = 4;

    // Child i holds the enemies of base mission i; every group starts inactive.
    engine::Ref<engine::Node> AllMission;

    void Ok();
    void ClearPrefs();

   protected:
    void Start() override;
};
