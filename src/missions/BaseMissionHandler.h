#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "state/GlobalClass.h"

// The base-mission scene's set-up: shows the chosen mission's enemies and counts them, clears the
// carried supplies, and holds the scene paused until the briefing's OK.
class BaseMissionHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BaseMissionHandler>& c);

    // Base missions are numbered from 0; this is the last of the five.
    static constexpr int LastMission = Keys::BaseMissions - 1;

    // Child i holds the enemies of base mission i; every group starts inactive.
    engine::Ref<engine::Node> AllMission;

    void Ok();
    void ClearPrefs();

    // Reports every group under `groups` without children: its win needs as many destroyed targets
    // as it has children, so it could never come. Groups are numbered from `first` in the report.
    static void RequireTargets(const engine::Node& groups, const std::string& what, int first,
                               engine::ReadContext& ctx);
    static void CheckMissions(const BaseMissionHandler& h, engine::ReadContext& ctx);

   protected:
    void Start() override;
};
