/*
 * Keeps the key bindings in one compile-time table and gives them out in two ways: the whole table
 * in row order, or a single row found by its key name. A row fills just the columns it uses, so
 * its effects add up: Tab has both key codes and an action, Escape has codes alone, and M and F9
 * have no codes and act through their action only. Opposite keys carry 1 and −1 on the same axis.
 */
#include "app/KeyMap.h"

namespace app {

namespace {

using A = WindowAction;

// Codes are given twice, by the key's desktop name and by its key code, so a game reading either
// reads the key. Button names are those of the dashboard's nodes (app/Bot.h lists them) and the
// pause button's.
constexpr KeyBinding kKeys[] = {
    {"W", {"W", "119"}, "Vertical", 1, {}, A::None, "drive forward (\"Vertical\" +1)"},
    {"Up", {"Up", nullptr}, "Vertical", 1, {}, A::None, "drive forward (\"Vertical\" +1)"},
    {"S", {"S", "115"}, "Vertical", -1, {}, A::None, "drive back (\"Vertical\" −1)"},
    {"Down", {"Down", nullptr}, "Vertical", -1, {}, A::None, "drive back (\"Vertical\" −1)"},
    {"A", {"A", "97"}, "Horizontal", -1, {}, A::None, "turn left (\"Horizontal\" −1)"},
    {"Left", {"Left", nullptr}, "Horizontal", -1, {}, A::None, "turn left (\"Horizontal\" −1)"},
    {"D", {"D", "100"}, "Horizontal", 1, {}, A::None, "turn right (\"Horizontal\" +1)"},
    {"Right", {"Right", nullptr}, "Horizontal", 1, {}, A::None, "turn right (\"Horizontal\" +1)"},
    {"Q", {"Q", "113"}, "Mouse X", -1, {}, A::None, "turn the turret left (\"Mouse X\" −1)"},
    {"E", {"E", "101"}, "Mouse X", 1, {}, A::None, "turn the turret right (\"Mouse X\" +1)"},
    {"Space", {"Space", "32"}, "", 0, {"FireBtn", nullptr}, A::None, "tap the fire button (`FireBtn`)"},
    {"1", {"1", "49"}, "", 0, {kLauncherButtons[0], nullptr}, A::None, "tap launcher button 1 (`Weapon1`)"},
    {"2", {"2", "50"}, "", 0, {kLauncherButtons[1], nullptr}, A::None, "tap launcher button 2 (`Weapon2`)"},
    {"3", {"3", "51"}, "", 0, {kLauncherButtons[2], nullptr}, A::None, "tap launcher button 3 (`Weapon3`)"},
    {"4", {"4", "52"}, "", 0, {kLauncherButtons[3], nullptr}, A::None, "tap launcher button 4 (`Weapon4`)"},
    {"5", {"5", "53"}, "", 0, {kLauncherButtons[4], nullptr}, A::None, "tap launcher button 5 (`Weapon5`)"},
    {"Tab", {"Tab", "9"}, "", 0, {}, A::NextLauncher, "tap the launcher button after the last one tapped"},
    {"F", {"F", "102"}, "", 0, {"PickBtn", nullptr}, A::None, "tap the pick button (`PickBtn`)"},
    {"Z", {"Z", "122"}, "", 0, {"ZoomBtn", nullptr}, A::None, "tap the zoom button (`ZoomBtn`)"},
    {"P", {"P", "112"}, "", 0, {"PauseBtn", nullptr}, A::None, "tap the pause button (`PauseBtn`)"},
    {"Escape", {"Escape", "27"}, "", 0, {}, A::None, "the back key (key code 27)"},
    {"Left Shift", {"Left Shift", "304"}, "", 0, {}, A::None, "held for the game (key code 304)"},
    {"M", {}, "", 0, {}, A::Mute, "mute or unmute the sound"},
    {"F9", {}, "", 0, {}, A::Bot, "let the bot play; again to take over"},
};

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole program.
std::span<const KeyBinding> KeyMap() { return kKeys; }

// Names are compared by content and case: "W" finds a row, "w" and "" give nullptr. The caller
// doesn't own the returned row.
const KeyBinding* FindKey(std::string_view sdlName) {
    // A plain scan is enough for two dozen rows. The names are distinct, so the order of rows
    // doesn't affect the result.
    for (const KeyBinding& k : kKeys)
        if (sdlName == k.key) return &k;
    return nullptr;
}

}  // namespace app
