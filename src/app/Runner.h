#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct RunOptions {
    std::filesystem::path scenes;
    std::filesystem::path data;
    uint64_t seed = 1;
    int fps = 60;
    std::string scene;       // first scene by name; build index 0 when empty
    std::string scriptFile;  // "-" for standard input; none when empty
};

// steeldune run: 0 when every expect held, 1 when one failed, 2 on a usage, script or scene error.
int RunCommand(const RunOptions& options, std::istream& stdinStream, std::ostream& out, std::ostream& err);
// steeldune check: 0 when every scene and template builds cleanly, 1 otherwise.
int CheckCommand(const std::filesystem::path& scenes, std::ostream& out, std::ostream& err);

}  // namespace app
