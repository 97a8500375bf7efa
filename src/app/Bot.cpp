#include "app/Bot.h"

#include "platform/engine/Engine.h"
#include "platform/kits/TankKit.h"

namespace app {

using engine::Engine;

namespace {

const std::string kVertical = "Vertical", kHorizontal = "Horizontal", kMouseX = "Mouse X";

}  // namespace

void Bot::Step(Engine& engine) {
    if (TapHint(engine) || engine.clock.TimeScale() != 1) {
        // Paused, at an end panel or an offer: hands off, and no speed is read across the wait.
        Apply(engine, {});
        lastPosition.reset();
        return;
    }
    if (firstPerson.Step(engine)) return;
    if (StepOnFoot(engine)) return;
    Sight s = Look(engine);
    if (!s.tank) {
        Apply(engine, {});
        return;
    }
    TapDashboard(engine, s);
    ChooseGoal(engine, s);
    if (!s.tank->canControl) {
        // The tank does not answer (the opening, an empty tank): no progress is owed, nor is it stuck.
        progressTime = engine.clock.Time();
        stuckSince = -1;
        Apply(engine, {});
        return;
    }
    Sticks sticks;
    Drive(engine, s, sticks);
    AimAndFire(engine, s, sticks);
    Apply(engine, sticks);
}

void Bot::Release(Engine& engine) { Apply(engine, {}); }

void Bot::Apply(Engine& engine, const Sticks& sticks) {
    engine.input.SetAxis(kVertical, sticks.vertical);
    engine.input.SetAxis(kHorizontal, sticks.horizontal);
    engine.input.SetAxis(kMouseX, sticks.mouseX);
}

}  // namespace app
