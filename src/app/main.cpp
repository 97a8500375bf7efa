// steeldune: runs and checks here, and plays through the window program built beside it, so that a
// headless run starts without loading SDL and the few dozen libraries under it.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"

namespace {

// Becomes the window program, with the same arguments: play's output, exit status and process are
// the window's own. Returns only when the program cannot be started.
int StartWindowProgram(char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "steeldune play: cannot find the window program: /proc/self/exe: " << ec.message() << "\n";
        return 2;
    }
    std::filesystem::path program = self.parent_path() / "steeldune-play";
    std::cout.flush();
    ::execv(program.c_str(), argv);
    std::cerr << "steeldune play: cannot start the window program " << program.string() << ": " << std::strerror(errno)
              << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    return app::RunCommandLine(argc, argv, [argv](const app::PlayArguments&) { return StartWindowProgram(argv); });
}
