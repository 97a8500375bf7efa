#pragma once

// The bot's first-person play, for an on-foot shooting level: the part of `autoplay` that runs
// while a FirstPersonKit soldier is on the field. Like the tank bot it acts only through a player's
// inputs (the "Vertical", "Mouse X" and "Mouse Y" axes, and taps on the buttons on screen) and sees
// what the player's camera shows:
//  - enemy soldiers that are alive, drawn and inside the main camera's view, with no solid between
//    the eye and them;
//  - its soldier as its player knows it: the weapon in hand, its shots left and when it can fire.
// Policy: with no weapon in hand, or an empty one while another has shots, it taps the next-weapon
// button ("[bot] switch PATH"). It keeps the target it turned to while it stays in view ("[bot]
// target PATH" at each change), else the nearest in view; it turns the view onto the target's
// chest, and taps the fire button once the aim is on it, the gun is ready and the target is within
// the gun's reach, walking toward it while it is not. With nothing in view it turns on the spot,
// and walks forward as it turns once it has looked all round. Briefings are the tank bot's hint
// taps; the scenes name the buttons "WeaponBtn" and "FireBtn".

#include "platform/engine/Object.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace app {

class FirstPersonBot {
   public:
    // Plays a frame when a first-person soldier is on the field; false, doing nothing, otherwise.
    bool Step(engine::Engine& engine);

   private:
    void SetTarget(engine::Engine& engine, engine::Node* node);

    engine::Ref<engine::Node> target;
    bool hadTarget = false;
    // Degrees turned on the spot with nothing in view.
    float scanned = 0;
    double nextFireTap = 0, nextSwitchTap = 0;
};

}  // namespace app
