#pragma once

#include <string_view>

namespace engine {
class Engine;
}

// Calls an operation without arguments on the component that a class publishes in one of its
// static fields (Instance, _instance), by the names the class registers. The rewards and the
// cancel reach the mission timer, the fuel gauge, the player's tank and the shooting level this
// way, so they work with whichever of those classes the game is built with.
// False when the class is not part of the game or publishes no component now (that scene has
// none); a registered class without that static field or operation is a wiring fault and throws.
bool CallPublished(engine::Engine& engine, std::string_view type, std::string_view staticField, std::string_view op);
