/*
 * Sets up a base mission while time stands still. Start activates the enemy group picked by the
 * SelectedBaseMission preference, resets the shared enemy counters in GlobalClass and zeroes the
 * stored supplies; Ok then lets time run.
 */
#include "missions/BaseMissionHandler.h"

#include <string>

#include "platform/engine/GameClock.h"
#include "platform/engine/Lists.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

void BaseMissionHandler::Describe(engine::ClassBuilder<BaseMissionHandler>& c) {
    c.Configured("AllMission", &BaseMissionHandler::AllMission)
        .Op("Ok", &BaseMissionHandler::Ok)
        .Op("ClearPrefs", &BaseMissionHandler::ClearPrefs);
}

void BaseMissionHandler::Start() {
    Clock().SetTimeScale(0);

    engine::Node& missions = *AllMission;
    const int selected = Keys::Read(Prefs(), Keys::SelectedBaseMission);
    // The index comes from a stored preference, so it is checked against the groups that are
    // really there.
    engine::Node& group = missions.Child(engine::CheckedIndex(selected, missions.ChildCount(), "AllMission"));
    group.SetActive(true);

    GlobalClass::Cur_Enemy = 0;
    // Each direct child counts as one enemy: a group with 6 children gives 6, however deep those
    // children are built.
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
