/*
 * Sets up the selected base mission and checks that each mission can be won. CheckMissions reports
 * groups without targets while the component's data is read. Start then stops the clock, shows one
 * group and takes its child count as the number to destroy; time stands still until Ok is called.
 */
#include "missions/BaseMissionHandler.h"

#include <string>

#include "platform/engine/Escape.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Lists.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

void BaseMissionHandler::Describe(engine::ClassBuilder<BaseMissionHandler>& c) {
    c.Configured("AllMission", &BaseMissionHandler::AllMission)
        .Op("Ok", &BaseMissionHandler::Ok)
        .Op("ClearPrefs", &BaseMissionHandler::ClearPrefs)
        .Check(&BaseMissionHandler::CheckMissions);
}

void BaseMissionHandler::RequireTargets(const engine::Node& groups, const std::string& what, int first,
                                        engine::ReadContext& ctx) {
    for (size_t i = 0; i < groups.ChildCount(); ++i) {
        const engine::Node& group = groups.Child(i);
        // Only direct children matter, because Start takes the same ChildCount as the number of
        // enemies.
        if (group.ChildCount() > 0) continue;
        // With first = 1 the group at i = 2 is reported as number 3; base missions pass 0, so
        // there it is number 2.
        ctx.ErrorMessage("expected a target in every " + what + ", found none in " + what + " " +
                         std::to_string(first + int(i)) + " (\"" + engine::EscapeText(group.Path()) +
                         "\"): its win needs as many destroyed as the " + what + " has children");
    }
}

void BaseMissionHandler::CheckMissions(const BaseMissionHandler& h, engine::ReadContext& ctx) {
    if (!h.AllMission) return;
    engine::ReadContext::Scope s(ctx, "AllMission");
    RequireTargets(*h.AllMission, "base mission", 0, ctx);
}

void BaseMissionHandler::Start() {
    Clock().SetTimeScale(0);

    engine::Node& missions = *AllMission;
    const int selected = Keys::ReadSelectedBaseMission(*this, missions.ChildCount(), "AllMission");
    engine::Node& group = missions.Child(engine::CheckedIndex(selected, missions.ChildCount(), "AllMission"));
    group.SetActive(true);

    // These counters belong to GlobalClass, not to this component, so a count left by an earlier
    // mission would carry on without the reset. A group of seven children starts at 0 of 7.
    GlobalClass::Cur_Enemy = 0;
    GlobalClass::TotalEnemies = int(group.ChildCount());
    Log("TotalEnemies___" + std::to_string(GlobalClass::TotalEnemies));

    ClearPrefs();
}

void BaseMissionHandler::Ok() { Clock().SetTimeScale(1); }

void BaseMissionHandler::ClearPrefs() {
    for (Keys::IntKey key :
         {Keys::Bullets, Keys::Missile, Keys::Laser, Keys::MiniRocket, Keys::GuidedMissile, Keys::Fuel})
        Keys::Write(Prefs(), key, 0);
}
