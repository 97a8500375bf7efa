#pragma once

// steeldune's command line: run, check and play, their flags and their help. Two programs read it:
// steeldune, which runs and checks, and the window program beside it (steeldune-play), which
// steeldune starts with the same arguments for play. So run and check never load SDL and the
// libraries under it, and play parses, helps and fails exactly as one program would.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace app {

// play's flags as given; the window program checks them.
struct PlayArguments {
    std::string scenes;  // empty: DefaultScenes()
    std::string data;    // empty: the default folder of the saved progress
    std::string scene;
    std::string scriptFile;
    std::string recordFile;
    std::string size;  // "WxH"; empty: the default size
    uint64_t seed = 1;
    bool fullscreen = false;
    bool stats = false;
    bool keepOpen = false;
};

// The scenes folder beside the working directory, else the one of the source tree this was built from.
std::filesystem::path DefaultScenes();

// The folder of the saved progress: --data as given, else the default one. With no default to be found
// (no XDG_DATA_HOME, no HOME, no home folder for the user), an error line naming --data and nothing.
std::optional<std::filesystem::path> DataFolder(const std::string& given, std::string_view command, std::ostream& err);

// Parses the arguments and runs their command, handing play to `play`; returns the exit status
// (0 after --help, 2 on a usage error).
int RunCommandLine(int argc, char** argv, const std::function<int(const PlayArguments&)>& play);

}  // namespace app
