#pragma once

// The window's keys, one row each: the key codes the game reads while the key is held, the axis
// it drives, the on-screen button it taps, or what it does to the window itself.

#include <array>
#include <span>
#include <string_view>

namespace app {

enum class WindowAction { None, NextLauncher, Mute, Bot };

struct KeyBinding {
    const char* key;                     // the key's SDL name: "W", "Up", "Space", "Escape", "F9"
    std::array<const char*, 2> codes;    // queued as key down/up while held; the desktop name, then the key code
    const char* axis;                    // driven while held, "" for none
    float axisValue;                     // what the key adds to that axis
    std::array<const char*, 2> buttons;  // names of the button node it taps, first found on screen wins
    WindowAction action;
    const char* help;  // README's key table
};

std::span<const KeyBinding> KeyMap();
// The row of a key by its SDL name; nullptr for a key the map leaves alone.
const KeyBinding* FindKey(std::string_view sdlName);

// The launcher buttons that keys 1 to 5 tap, in order; Tab taps the one after the last tapped.
inline constexpr std::array<const char*, 5> kLauncherButtons{"Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon5"};

}  // namespace app
