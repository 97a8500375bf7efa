/*
 * Turns the process arguments into one command and its exit status. CLI11 writes each flag
 * straight into the local variable or struct field bound to it, so nothing holds a final value
 * until the parse returns, and the bound locals have to outlive it. After that exactly one of the
 * three subcommands is set. The folders of run and check get their defaults here, while play's
 * arguments go to the callback as they were typed, empty strings included.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/GameFiles.h"
#include "app/Runner.h"
#include "platform/store/PrefStore.h"

namespace app {

// The first result is relative, so it holds only while the working directory stays the same; the
// fallback is a path fixed at build time.
std::filesystem::path DefaultScenes() {
    if (std::filesystem::is_regular_file("scenes/build.json")) return "scenes";
    return std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes";
}

// An empty --data counts as not given. A given folder is returned unchecked, and only StoreError
// becomes an error line; other exceptions pass through to the caller.
std::optional<std::filesystem::path> DataFolder(const std::string& given, std::string_view command, std::ostream& err) {
    if (!given.empty()) return std::filesystem::path(given);
    try {
        return store::PrefStore::DefaultDataDir();
    } catch (const store::StoreError& e) {
        ErrorLine(err, "steeldune " + std::string(command) + ": " + e.what() + " Name a folder with --data DIR.");
        return std::nullopt;
    }
}

int RunCommandLine(int argc, char** argv, const std::function<int(const PlayArguments&)>& play) {
    CLI::App cli{"Steel Dune: a tank-combat game. The window, the headless runner and the scene validator."};
    // Exactly one subcommand: a bare "steeldune" fails in the parse, so the dispatch below needs
    // no case for it.
    cli.require_subcommand(1);

    RunOptions run;
    std::string scenes, data;
    CLI::App* runCmd = cli.add_subcommand("run", "Load the boot scene and the first scene, play a script, exit");
    runCmd->add_option("--scenes", scenes, "Folder with build.json and the scene files");
    runCmd->add_option("--data", data, "Folder of the saved progress (default $XDG_DATA_HOME/steeldune)");
    runCmd->add_option("--seed", run.seed, "Seed of the random generator")->default_val(1);
    // The range is checked during the parse, so --fps 0 ends as a usage error before RunCommand
    // sees it.
    runCmd->add_option("--fps", run.fps, "Frames per second of the fixed step")
        ->default_val(60)
        ->check(CLI::Range(1, 10000));
    runCmd->add_option("--scene", run.scene, "Start in this scene instead of build index 0");
    runCmd->add_option("--script", run.scriptFile, "Script file to play, - for standard input");

    PlayArguments playArgs;
    CLI::App* playCmd = cli.add_subcommand("play", "Play in a window: mouse, keyboard or touch");
    playCmd->add_option("--scenes", playArgs.scenes, "Folder with build.json and the scene files");
    playCmd->add_option("--data", playArgs.data, "Folder of the saved progress (default $XDG_DATA_HOME/steeldune)");
    playCmd->add_option("--scene", playArgs.scene, "Start in this scene instead of build index 0");
    playCmd->add_option("--script", playArgs.scriptFile,
                        "Runner script to play against the window; the run ends with it");
    playCmd->add_option("--record", playArgs.recordFile,
                        "Write the session as a runner script that replays it headless");
    playCmd->add_option("--seed", playArgs.seed, "Seed of the random generator")->default_val(1);
    playCmd->add_option("--size", playArgs.size, "Window size WxH (default 1280x720)");
    playCmd->add_flag("--fullscreen", playArgs.fullscreen, "Fill the screen");
    playCmd->add_flag("--stats", playArgs.stats, "Print frame times every second on stderr");
    playCmd->add_flag("--keep-open", playArgs.keepOpen, "After the script, leave the window to the person");

    std::string checkScenes;
    CLI::App* checkCmd = cli.add_subcommand("check", "Load every scene and template and report every error");
    checkCmd->add_option("--scenes", checkScenes, "Folder with build.json and the scene files");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Usage errors exit 2, like script and scene errors; --help exits 0.
        int code = cli.exit(e);
        // cli.exit has already printed the help or the error. Its nonzero codes differ by kind of
        // error, 106 for a missing subcommand for example, and all become 2.
        return code == 0 ? 0 : 2;
    }

    if (*playCmd) return play(playArgs);
    if (*runCmd) {
        run.scenes = scenes.empty() ? DefaultScenes() : std::filesystem::path(scenes);
        std::optional<std::filesystem::path> folder = DataFolder(data, "run", std::cerr);
        // DataFolder has already written the error line.
        if (!folder) return 2;
        run.data = *folder;
        return RunCommand(run, std::cin, std::cout, std::cerr);
    }
    // Only check is left at this point. It asks for no data folder, so it also works where no
    // default can be found.
    return CheckCommand(checkScenes.empty() ? DefaultScenes() : std::filesystem::path(checkScenes), std::cout,
                        std::cerr);
}

}  // namespace app
