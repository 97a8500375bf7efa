/*
 * Makes up one frame of random play and queues it on the engine's Input. Step first gathers the
 * buttons that can be pressed, because both the stuck check and the press read that list, then
 * draws for each kind of input on its own, so a frame may get several inputs or none. A touch
 * lasts beyond the frame that began it, until a later Step or Release ends it.
 */
#include "app/Monkey.h"

#include <algorithm>
#include <array>

#include "platform/engine/Engine.h"
#include "platform/engine/KeyCodes.h"
#include "platform/engine/Widgets.h"

namespace app {

namespace {

constexpr float kW = engine::kReferenceScreen.width, kH = engine::kReferenceScreen.height;
constexpr std::array<const char*, 5> kAxes{"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};
// How likely each kind of input is, per frame: a press of something on screen, a click anywhere, a
// key, an axis, a touch.
constexpr float kPress = 0.08f, kClick = 0.02f, kKey = 0.03f, kAxis = 0.03f, kTouch = 0.03f;

bool Quits(const engine::Button& button) {
    return std::any_of(button.onClick.Calls().begin(), button.onClick.Calls().end(),
                       [](const engine::Hook::Call& c) { return c.op == "Quit"; });
}

}  // namespace

// A different stream from the engine's for the same seed: the game's own draws stay as they are.
Monkey::Monkey(uint64_t seed) : rng(seed ^ 0x9E3779B97F4A7C15ull) {}

void Monkey::Gather(engine::Engine& engine) {
    presses.clear();
    engine.ui.Collect(engine, items);
    for (const engine::UiItem& item : items) {
        const auto* button = item.node->GetComponent<engine::Button>();
        if (!button || Quits(*button)) continue;
        if (engine::TapTarget t = engine.ui.TapTargetOf(engine, *item.node)) presses.push_back(t);
    }
}

// stuckSince is -1 while the game is not stuck; a running clock, a covering ad or one pressable
// button starts the count afresh. Stuck from second 100, it reports at the first frame from 160
// on.
void Monkey::WatchForStuck(engine::Engine& engine) {
    double now = engine.clock.UnscaledTime();
    if (engine.clock.TimeScale() != 0 || engine.IsCovered() || !presses.empty()) {
        stuckSince = -1;
        return;
    }
    if (stuckSince < 0) stuckSince = now;
    if (!reported && now - stuckSince >= kStuckSeconds) {
        engine.Print("[monkey] stuck: time scale 0 for 60 s with nothing on screen to press");
        reported = true;
    }
}

void Monkey::Step(engine::Engine& engine) {
    Gather(engine);
    WatchForStuck(engine);
    engine::Input& input = engine.input;
    // With no button to press, no number is drawn here, so what is on screen shapes the rest of
    // the monkey's stream.
    if (!presses.empty() && Chance() < kPress) {
        const engine::TapTarget& t = presses[size_t(rng.Range(0, int(presses.size())))];
        input.QueueClick(t.x, t.y);
    }
    if (Chance() < kClick) input.QueueClick(rng.Range(0.0f, kW - 1), rng.Range(0.0f, kH - 1));
    if (Chance() < kKey) {
        const auto& key = engine::kKeyIdentities[size_t(rng.Range(0, int(engine::kKeyIdentities.size())))];
        input.QueueKeyPress(std::string(key.name));
    }
    if (Chance() < kAxis) {
        // Three settings in ten are exactly 0, which a draw from the whole range would hardly ever
        // give, so axes also come to rest.
        float value = Chance() < 0.3f ? 0.0f : rng.Range(-1.0f, 1.0f);
        input.SetAxis(kAxes[size_t(rng.Range(0, int(kAxes.size())))], value);
    }
    if (Chance() < kTouch) {
        if (!touching) {
            touchX = rng.Range(0.0f, kW - 1);
            touchY = rng.Range(0.0f, kH - 1);
            input.QueueTouch(engine::TouchPhase::Began, touchX, touchY, 0);
            touching = true;
        } else if (Chance() < 0.5f) {
            // A move goes at most 80 units each way and stays on the reference screen: from x 30,
            // a draw of -80 gives 0.
            touchX = std::clamp(touchX + rng.Range(-80.0f, 80.0f), 0.0f, kW - 1);
            touchY = std::clamp(touchY + rng.Range(-80.0f, 80.0f), 0.0f, kH - 1);
            input.QueueTouch(engine::TouchPhase::Moved, touchX, touchY, 0);
        } else {
            input.QueueTouch(engine::TouchPhase::Ended, touchX, touchY, 0);
            touching = false;
        }
    }
}

// Clearing touching keeps a second call from ending the same touch twice.
void Monkey::Release(engine::Engine& engine) {
    for (const char* axis : kAxes) engine.input.SetAxis(axis, 0);
    if (touching) engine.input.QueueTouch(engine::TouchPhase::Ended, touchX, touchY, 0);
    touching = false;
}

}  // namespace app
