// steeldune-play: the window program, which `steeldune play` becomes. It reads steeldune's whole
// command line, so it runs and checks as steeldune does, and opens the window for play.

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/CommandLine.h"
#include "app/window/Play.h"

namespace {

int Play(const app::PlayArguments& args) {
    window::PlayOptions play;
    if (!args.size.empty() && !window::ParseSize(args.size, play.width, play.height)) {
        std::cerr << "steeldune play: --size " << args.size << ": expected WxH, each from 64 to 16384 (1280x720)\n";
        return 2;
    }
    if (args.keepOpen && args.scriptFile.empty()) {
        std::cerr << "steeldune play: --keep-open needs --script: without one the window stays open anyway\n";
        return 2;
    }
    play.scenes = args.scenes.empty() ? app::DefaultScenes() : std::filesystem::path(args.scenes);
    std::optional<std::filesystem::path> data = app::DataFolder(args.data, "play", std::cerr);
    if (!data) return 2;
    play.data = *data;
    play.scene = args.scene;
    play.scriptFile = args.scriptFile;
    play.recordFile = args.recordFile;
    play.seed = args.seed;
    play.fullscreen = args.fullscreen;
    play.stats = args.stats;
    play.keepOpen = args.keepOpen;
    return window::PlayCommand(play, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) { return app::RunCommandLine(argc, argv, Play); }
