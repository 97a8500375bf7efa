/*
 * Holds the key table and turns it into game input: rows are looked up by key name, the launcher
 * buttons are walked round in turn, and held keys, mouse motion and the wheel are mixed into axis
 * values. The rows last as long as the program, so a caller may keep the pointers FindKey returns;
 * a set of them is what AxisMixer::Mix takes as the held keys. The mixer remembers the value it
 * last set for each axis and checks it before touching the game's Input.
 */
#include "app/KeyMap.h"

#include <algorithm>

#include "platform/engine/Input.h"

namespace app {

namespace {

using A = WindowAction;
using engine::KeyNamed;

// Button names are those of the dashboard's nodes (app/Bot.h lists them) and the pause button's.
constexpr KeyBinding kKeys[] = {
    {KeyNamed("W"), true, "Vertical", 1, {}, A::None, "drive forward (\"Vertical\" +1)"},
    {KeyNamed("Up"), true, "Vertical", 1, {}, A::None, "drive forward (\"Vertical\" +1)"},
    {KeyNamed("S"), true, "Vertical", -1, {}, A::None, "drive back (\"Vertical\" −1)"},
    {KeyNamed("Down"), true, "Vertical", -1, {}, A::None, "drive back (\"Vertical\" −1)"},
    {KeyNamed("A"), true, "Horizontal", -1, {}, A::None, "turn left (\"Horizontal\" −1)"},
    {KeyNamed("Left"), true, "Horizontal", -1, {}, A::None, "turn left (\"Horizontal\" −1)"},
    {KeyNamed("D"), true, "Horizontal", 1, {}, A::None, "turn right (\"Horizontal\" +1)"},
    {KeyNamed("Right"), true, "Horizontal", 1, {}, A::None, "turn right (\"Horizontal\" +1)"},
    {KeyNamed("Q"), true, "Mouse X", -1, {}, A::None, "turn the turret left (\"Mouse X\" −1)"},
    {KeyNamed("E"), true, "Mouse X", 1, {}, A::None, "turn the turret right (\"Mouse X\" +1)"},
    {KeyNamed("Space"), true, "", 0, {"FireBtn", nullptr}, A::None, "tap the fire button (`FireBtn`)"},
    {KeyNamed("1"), true, "", 0, {kLauncherButtons[0], nullptr}, A::None, "tap launcher button 1 (`Weapon1`)"},
    {KeyNamed("2"), true, "", 0, {kLauncherButtons[1], nullptr}, A::None, "tap launcher button 2 (`Weapon2`)"},
    {KeyNamed("3"), true, "", 0, {kLauncherButtons[2], nullptr}, A::None, "tap launcher button 3 (`Weapon3`)"},
    {KeyNamed("4"), true, "", 0, {kLauncherButtons[3], nullptr}, A::None, "tap launcher button 4 (`Weapon4`)"},
    {KeyNamed("5"), true, "", 0, {kLauncherButtons[4], nullptr}, A::None, "tap launcher button 5 (`Weapon5`)"},
    {KeyNamed("Tab"), true, "", 0, {}, A::NextLauncher, "tap the launcher button after the last one tapped"},
    {KeyNamed("F"), true, "", 0, {"PickBtn", nullptr}, A::None, "tap the pick button (`PickBtn`)"},
    {KeyNamed("Z"), true, "", 0, {"ZoomBtn", nullptr}, A::None, "tap the zoom button (`ZoomBtn`)"},
    {KeyNamed("P"), true, "", 0, {"PauseBtn", nullptr}, A::None, "tap the pause button (`PauseBtn`)"},
    {KeyNamed("Escape"), true, "", 0, {}, A::None, "the phone's back key"},
    {KeyNamed("Left Shift"), true, "", 0, {}, A::None, "held for the game"},
    {KeyNamed("M"), false, "", 0, {}, A::Mute, "mute or unmute the sound"},
    {KeyNamed("F8"), false, "", 0, {}, A::FreeCamera, "fly the main camera freely; again to give the view back"},
    {KeyNamed("F9"), false, "", 0, {}, A::Bot, "let the bot play; again to take over"},
};

}  // namespace

std::span<const KeyBinding> KeyMap() { return kKeys; }

const KeyBinding* FindKey(std::string_view sdlName) {
    for (const KeyBinding& k : kKeys)
        if (sdlName == k.key->name) return &k;
    return nullptr;
}

// The order of the tests fixes the order of the words: Tab gives "game, tap", W gives "game, axis"
// and M just "window".
std::string Readers(const KeyBinding& k) {
    std::string readers;
    auto add = [&](const char* who) { readers += (readers.empty() ? "" : ", ") + std::string(who); };
    if (k.game) add("game");
    if (*k.axis) add("axis");
    if (k.buttons[0] || k.action == WindowAction::NextLauncher) add("tap");
    if (k.action == WindowAction::Mute || k.action == WindowAction::Bot || k.action == WindowAction::FreeCamera)
        add("window");
    return readers;
}

namespace {

// What a pixel of mouse motion adds to "Mouse X"/"Mouse Y", and a notch of the wheel to
// "Mouse ScrollWheel".
constexpr float kMouseSensitivity = 0.1f;
constexpr float kWheelStep = 0.1f;
// Mix writes mouse and wheel motion to places 2, 3 and 4, so this order and those indices must
// change together.
constexpr const char* kAxes[] = {"Vertical", "Horizontal", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};

}  // namespace

int TapNextLauncher(int last, const std::function<bool(const char* button)>& tap) {
    for (size_t step = 1; step <= kLauncherButtons.size(); ++step) {
        // With last at -1 the first step gives 0, and with last at 4 it gives 5 % 5 = 0. From an
        // index of 0 to 4 the fifth step comes back to last itself, so a launcher that is alone on
        // screen is tapped again.
        size_t i = size_t(last + int(step)) % kLauncherButtons.size();
        if (tap(kLauncherButtons[i])) return int(i);
    }
    return last;
}

void AxisMixer::Mix(const std::set<const KeyBinding*>& held, engine::Input& input, const Changed& changed) {
    float values[std::size(kAxes)] = {};
    // Keys on one axis add up: W with S gives 0, while W with Up gives 2, which the clamp below
    // brings back to 1.
    for (const KeyBinding* k : held)
        for (size_t i = 0; i < std::size(kAxes); ++i)
            if (std::string_view(k->axis) == kAxes[i]) values[i] += k->axisValue;
    for (float& v : values) v = std::clamp(v, -1.0f, 1.0f);
    // Motion is added after the clamp, so a fast sweep may pass 1: 30 pixels add 3.
    values[2] += mouseDx * kMouseSensitivity;
    values[3] -= mouseDy * kMouseSensitivity;
    values[4] += wheel * kWheelStep;
    // Spent motion is cleared, so a mouse at rest brings its axis back to 0 at the next Mix.
    mouseDx = mouseDy = wheel = 0;
    for (size_t i = 0; i < std::size(kAxes); ++i) {
        // An axis not yet in the map starts at 0, so one that has never moved sends nothing.
        float& was = set[kAxes[i]];
        if (values[i] == was) continue;
        was = values[i];
        input.SetAxis(kAxes[i], values[i]);
        if (changed) changed(kAxes[i], values[i]);
    }
}

// The zeros stay in the map, so a key still in the caller's held set counts as a change at the
// next Mix and drives its axis again.
void AxisMixer::Release(engine::Input& input, const Changed& changed) {
    mouseDx = mouseDy = wheel = 0;
    for (auto& [axis, value] : set)
        if (value != 0) {
            value = 0;
            input.SetAxis(axis, 0);
            if (changed) changed(axis, 0);
        }
}

}  // namespace app
