// The window's keys and axes: the keys held for the game, the buttons they tap, the window's own keys
// (next launcher, mute, the bot, the free camera), and the axes the keys and the mouse drive.

#include <algorithm>
#include <ostream>

#include "app/Format.h"
#include "app/KeyMap.h"
#include "app/window/Recorder.h"
#include "app/window/SdlBackend.h"
#include "app/window/SoundPlayer.h"
#include "platform/engine/Engine.h"

namespace window {

namespace {

std::string Number(float v) { return app::FormatFloat(v); }

}  // namespace

void SdlBackend::ReleaseKey(const app::KeyBinding& key, engine::Input& input, uint64_t frames) {
    if (!key.game) return;
    const std::string name(key.key->name);
    input.QueueKey(name, false);
    Record("key up " + Recorder::Token(name), frames);
}

void SdlBackend::Key(const SDL_KeyboardEvent& e, engine::Input& input) {
    if (e.repeat) return;
    const app::KeyBinding* key = app::FindKey(SDL_GetKeyName(e.keysym.sym));
    if (!key) return;
    bool windowKey = key->action != app::WindowAction::None && key->action != app::WindowAction::NextLauncher;
    if (botPlaying && !windowKey) return;
    uint64_t frames = inputSlot;
    bool down = e.type == SDL_KEYDOWN;
    if (down ? !held.insert(key).second : held.erase(key) == 0) return;
    if (key->game) {
        const std::string name(key->key->name);
        input.QueueKey(name, down);
        Record(std::string("key ") + (down ? "down " : "up ") + Recorder::Token(name), frames);
    }
    if (!down) return;
    switch (key->action) {
        case app::WindowAction::None: TapButton(*key, input); break;
        case app::WindowAction::NextLauncher:
            lastLauncher = app::TapNextLauncher(lastLauncher, [&](const char* b) { return TapNamed(b, input); });
            break;
        case app::WindowAction::Mute:
            if (sound) {
                sound->ToggleMute();
                err << "window: sound " << (sound->Muted() ? "muted" : "on") << '\n';
            }
            break;
        case app::WindowAction::Bot:
            if (onBot) onBot();
            break;
        case app::WindowAction::FreeCamera:
            if (onFreeCamera) onFreeCamera();
            break;
    }
}

void SdlBackend::TapButton(const app::KeyBinding& key, engine::Input& input) {
    for (size_t i = 0; i < app::kLauncherButtons.size(); ++i)
        if (key.buttons[0] == app::kLauncherButtons[i]) lastLauncher = int(i);
    for (const char* name : key.buttons)
        if (name && TapNamed(name, input)) return;
}

// A key taps the topmost button of that name that a finger could press, at the centre of its rect;
// one that is hidden, covered or greyed out takes no key, as it would take no finger.
bool SdlBackend::TapNamed(const char* name, engine::Input& input) {
    if (!engine) return false;
    engine->ui.Collect(*engine, items);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->node->Name() != name) continue;
        engine::TapTarget target = engine->ui.TapTargetOf(*engine, *it->node);
        if (!target) continue;
        input.QueueClick(target.x, target.y);
        Record("click " + Number(target.x) + " " + Number(target.y));
        return true;
    }
    return false;
}

void SdlBackend::UpdateAxes(engine::Input& input) {
    axes.Mix(held, input,
             [&](const std::string& axis, float v) { Record("axis " + Recorder::Token(axis) + " " + Number(v)); });
}

}  // namespace window
