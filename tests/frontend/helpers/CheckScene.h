#pragma once

// What `steeldune check` says of one scene file, built beside the assets of the real build.json.

#include <fstream>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "tests/app/RunHarness.h"

struct CheckResult {
    int code;
    std::string out;
};

inline CheckResult CheckScene(const std::string& sceneJson) {
    std::ifstream in(STEELDUNE_SOURCE_DIR "/scenes/build.json");
    std::stringstream build;
    build << in.rdbuf();
    std::string text = build.str();
    // The real asset lists, with one scene in place of the real list.
    size_t assets = text.find("\"assets\"");
    TempDir dir;
    dir.Write("build.json", "{\"scenes\": [\"Probe\"], " + text.substr(assets));
    dir.Write("Probe.json", sceneJson);
    std::ostringstream out, err;
    int code = app::CheckCommand(dir.path, out, err);
    return {code, out.str()};
}
