#pragma once

// steeldune play: the game in a window, in real time on the engine's fixed step, with the same
// engine and frame order as `run` and the render step filled in.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace window {

struct PlayOptions {
    std::filesystem::path scenes;
    std::filesystem::path data;
    std::filesystem::path assets;  // texture files and sounds; empty: `assets` beside the scenes folder
    uint64_t seed = 1;
    std::string scene;       // first scene by name; build index 0 when empty
    std::string scriptFile;  // a runner script played against the window; none when empty
    std::string recordFile;  // where the session is written as a runner script; none when empty
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool stats = false;     // prints the frame times every second on stderr
    bool keepOpen = false;  // after the script, the window stays for the person until closed
    bool hidden = false;    // for tests: the window is never shown
    // For tests: runs on the window's thread before each frame with the frames begun so far, so
    // the events it pushes reach the input step of exactly the next frame.
    std::function<void(uint64_t framesBegun)> beforeFrame;
};

// Parses "WxH" (each from 64 to 16384); false when it is not that.
bool ParseSize(const std::string& text, int& width, int& height);

// 0 when the window was closed or every expect of the script held, 1 when one failed, 2 on a usage,
// script, scene or window error.
int PlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace window
