#pragma once

// What the bot's files (Bot*.cpp) share: how it looks at the field and at its own tank, and how it
// presses a button on screen. Bot.h is the bot's face; only the bot's files include this.

#include <optional>
#include <string_view>
#include <utility>

#include "platform/engine/Math.h"

namespace engine {
class Collider;
class Engine;
class Node;
}  // namespace engine

namespace WeaponKit {
class GunLauncher;
class WeaponController;
}  // namespace WeaponKit

namespace app::bot {

// What it sees (BotSight.cpp).

// The node itself or the first under it, in tree order, with that name.
engine::Node* FindNamed(engine::Node& root, std::string_view name);
// Drawn on the field: active, with an enabled renderer on the node or on an active node under it.
bool Drawn(const engine::Node& node);
float FlatDistance(engine::Vec3 a, engine::Vec3 b);

struct SolidHit {
    engine::Collider* collider = nullptr;
    float distance = 0;
};

// The first solid on the segment from-to that belongs to neither of the ignored nodes (the tank,
// the goal), passing through the ignored ones.
SolidHit FirstSolid(const engine::Engine& engine, engine::Vec3 from, engine::Vec3 to, const engine::Node* ignoreA,
                    const engine::Node* ignoreB);
// The launcher in hand, or none when the index is off the list or its entry is gone.
const WeaponKit::GunLauncher* InHand(const WeaponKit::WeaponController& weapons);

// How it presses (BotTaps.cpp).

// Where a tap at the centre of the button lands on the reference screen, if it presses that button:
// shown, interactable, and not covered by anything that takes the tap first.
std::optional<std::pair<float, float>> TapPoint(const engine::Engine& engine, engine::Node& node);
// Queues a click at the button's tap point; false, and no click, when a tap would not press it.
bool Tap(engine::Engine& engine, engine::Node* node);

}  // namespace app::bot
