/*
 * Runs the game's run command inside the test process. TempDir holds the scene and save folders
 * for as long as it lives; RunScript packs its arguments into options for RunWithOptions, which
 * feeds the script through a string stream and hands back the exit status with both output streams
 * as text.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/Runner.h"

// Writes a scene folder (or any files) into a fresh temporary directory.
class TempDir {
   public:
    TempDir() {
        char tmpl[] = "/tmp/steeldune-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // The name may hold subfolders, which are made first; binary mode keeps the bytes as given,
    // and a file already there is replaced.
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
    }
    std::filesystem::path path;
};

struct RunResult {
    int code;
    std::string out;
    std::string err;
};

// Plays a script given as text with these options (scriptFile set to "-" unless given).
inline RunResult RunWithOptions(app::RunOptions opts, const std::string& script) {
    if (opts.scriptFile.empty()) opts.scriptFile = "-";
    std::istringstream in(script);
    std::ostringstream out, err;
    int code = app::RunCommand(opts, in, out, err);
    return {code, out.str(), err.str()};
}

inline RunResult RunScript(const std::filesystem::path& scenes, const std::string& script,
                           const std::filesystem::path& data, const std::string& firstScene = "", int fps = 60) {
    app::RunOptions opts;
    opts.scenes = scenes;
    opts.data = data;
    opts.scene = firstScene;
    opts.fps = fps;
    return RunWithOptions(opts, script);
}
