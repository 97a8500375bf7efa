#pragma once

#include "platform/engine/Audio.h"
#include "platform/engine/Node.h"

namespace onfoot {

// The audio source of a component's own node, for its clips; a missing one is a fault of the scene.
inline engine::AudioSource& OwnSource(const engine::Node& node) {
    return node.RequiredComponent<engine::AudioSource>("AudioSource");
}

// A typed message shows one more character every this many seconds of real time.
inline constexpr double kTypingSeconds = 0.05;

}  // namespace onfoot
