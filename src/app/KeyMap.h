#pragma once

// The window's keys, one row each: the key (its name and code, from the engine's key identities),
// and who reads it while it is held: the game (through Input), an axis it drives, an on-screen
// button it taps, or the window itself.

#include <array>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/KeyCodes.h"

namespace engine {
class Input;
}

namespace app {

enum class WindowAction { None, NextLauncher, Mute, Bot, FreeCamera };

struct KeyBinding {
    const engine::KeyIdentity* key;      // SDL names the key as the engine does: "W", "Space", "Escape"
    bool game;                           // held in the game's Input while held (queued once, by its identity)
    const char* axis;                    // driven while held, "" for none
    float axisValue;                     // what the key adds to that axis
    std::array<const char*, 2> buttons;  // names of the button node it taps, first found on screen wins
    WindowAction action;
    const char* help;  // README's key table
};

std::span<const KeyBinding> KeyMap();
// The row of a key by its SDL name; nullptr for a key the map leaves alone.
const KeyBinding* FindKey(std::string_view sdlName);
// Who reads the key, as README's key table says it: "game", "axis", "tap", "window", joined by ", ".
std::string Readers(const KeyBinding& k);

// The launcher buttons that keys 1 to 5 tap, in order; Tab taps the one after the last tapped.
inline constexpr std::array<const char*, 5> kLauncherButtons{"Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon5"};
// Taps the first launcher after the one at `last` (-1: none yet) that `tap` finds on screen, going
// round; returns its index, or `last` when none took the tap.
int TapNextLauncher(int last, const std::function<bool(const char* button)>& tap);

// The axes that held keys, mouse motion and the wheel drive, mixed once a frame; only a value that
// changed reaches the game's Input. The window and the browser share it.
class AxisMixer {
   public:
    // Told of every axis set, with its new value (the window records it).
    using Changed = std::function<void(const std::string& axis, float value)>;
    float mouseDx = 0, mouseDy = 0, wheel = 0;  // pixels and notches since the last Mix

    void Mix(const std::set<const KeyBinding*>& held, engine::Input& input, const Changed& changed = {});
    // Every driven axis back to 0, and the motion since the last Mix dropped (focus lost).
    void Release(engine::Input& input, const Changed& changed = {});

   private:
    std::map<std::string, float> set;  // what each driven axis was last set to
};

}  // namespace app
