/*
 * Tallies destroyed targets in GlobalClass::Cur_Enemy and schedules Win once the tally equals
 * TotalEnemies; Win then hands over to GamePlayController::LevWin. The total has to be in place
 * before the first kill is counted.
 */
#include "missions/EnemyCounter.h"

#include "missions/GamePlayController.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {
constexpr double kWinDelay = 3;
}

void EnemyCounter::Describe(engine::ClassBuilder<EnemyCounter>& c) {
    c.Field("Level", &EnemyCounter::Level)
        .Static("Instance", &Instance)
        .Op("checkEnemyCount", &EnemyCounter::checkEnemyCount)
        .Op("Win", &EnemyCounter::Win);
}

void EnemyCounter::Awake() {
    Instance = this;
    // The tally is shared state outside this object, so kills from the previous run would carry
    // over without this.
    GlobalClass::Cur_Enemy = 0;
}

void EnemyCounter::Start() { Level = Keys::Read(Prefs(), Keys::LevelNo); }

void EnemyCounter::checkEnemyCount() {
    GlobalClass::Cur_Enemy = engine::WrappingAdd(GlobalClass::Cur_Enemy, 1);
    // Equality, so only the destruction that reaches the total schedules the win.
    if (GlobalClass::Cur_Enemy == GlobalClass::TotalEnemies) Invoke(&EnemyCounter::Win, kWinDelay);
}

void EnemyCounter::Win() { GamePlayController::Instance->LevWin(); }
