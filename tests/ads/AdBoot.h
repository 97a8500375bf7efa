#pragma once

// The game's boot scene (scenes/Boot.json) without its analytics: the ad SDK stand-ins, the ad
// settings, the adapter, the dispatcher, the rewarded-video panel and the coin panel. For tests that
// build their own small scenes and still reach the ads as the game does. The panels keep their
// layout and images, but not their sprites, which a test's own assets do not list.

#include <fstream>
#include <functional>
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
    std::function<void(engine::json&)> unsprite = [&](engine::json& node) {
        if (node.contains("components"))
            for (engine::json& c : node["components"]) c.erase("sprite");
        if (node.contains("children"))
            for (engine::json& child : node["children"]) unsprite(child);
    };
    for (engine::json& node : nodes) unsprite(node);
    return boot.dump();
}

}  // namespace adtest
