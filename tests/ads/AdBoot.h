#pragma once

// The game's boot scene (scenes/Boot.json) without its analytics: the ad SDK stand-ins, the ad
// settings, the adapter, the dispatcher, the rewarded-video panel and the coin panel. For tests that
// build their own small scenes and still reach the ads as the game does.

#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/engine/Reflection.h"

namespace adtest {

inline std::string BootScene() {
    std::ifstream in(STEELDUNE_SOURCE_DIR "/scenes/Boot.json");
    engine::json boot = engine::json::parse(in, nullptr, false);
    if (boot.is_discarded() || !boot.contains("nodes")) throw std::runtime_error("scenes/Boot.json does not parse");
    engine::json& nodes = boot["nodes"];
    for (auto it = nodes.begin(); it != nodes.end();) it = (*it)["name"] == "Analytics" ? nodes.erase(it) : it + 1;
    return boot.dump();
}

}  // namespace adtest
