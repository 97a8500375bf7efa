// The game in a real X display: steeldune play under Xvfb, its buttons clicked with xdotool as a
// person's mouse would, read back from what the script prints.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/RunHarness.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::filesystem::path> InPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// A child process whose standard output (or another of its descriptors) comes back through a pipe.
class Child {
   public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int childFd = 1) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        for (const auto& e : extraEnv) env.push_back(e);
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (fds[1] != childFd) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
            posix_spawn_file_actions_addclose(&actions, fds[1]);
        }
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
        }
        out = fds[0];
        fcntl(out, F_SETFL, O_NONBLOCK);
    }
    ~Child() {
        if (pid > 0 && !Exited()) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        close(out);
    }
    bool Exited() {
        if (exited) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
        return exited;
    }
    // The next whole line, waiting at most until the deadline; none when it passed or the output ended.
    std::optional<std::string> Line(Clock::time_point deadline) {
        for (;;) {
            if (size_t nl = buffer.find('\n'); nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(out, chunk, sizeof chunk);
            if (n == 0) return std::nullopt;
            if (n > 0) {
                buffer.append(chunk, size_t(n));
                all.append(chunk, size_t(n));
            }
        }
    }
    // Everything it printed, up to now.
    std::string all;

   private:
    pid_t pid = -1;
    int out = -1;
    bool exited = false;
    std::string buffer;
};

// Runs a program to its end and gives its standard output.
std::string Capture(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Child c(args, env);
    std::string out;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (auto line = c.Line(deadline)) out += *line + "\n";
    return out;
}

// Reads lines until one equal to `wanted`; false when the deadline passes first.
bool WaitFor(Child& game, const std::string& wanted, Clock::time_point deadline) {
    while (auto line = game.Line(deadline))
        if (*line == wanted) return true;
    return false;
}

TEST(XvfbTest, ThePauseButtonPausesAndResumeResumesUnderRealClicks) {
    std::optional<std::filesystem::path> xvfb = InPath("Xvfb");
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb, which scripts/setup installs): the "
                               "window's end-to-end test needs a display";
    std::optional<std::filesystem::path> xdotool = InPath("xdotool");
    ASSERT_TRUE(xdotool) << "xdotool is not installed (Debian package xdotool, which scripts/setup installs)";

    // Xvfb picks a free display and writes its number to descriptor 3.
    Child server({xvfb->string(), "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {}, 3);
    std::optional<std::string> number = server.Line(Clock::now() + std::chrono::seconds(20));
    ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
    std::string display = "DISPLAY=:" + *number;

    TempDir dir;
    // The script prints the time scale and the pause panel's flag every tenth of a second, while the
    // test clicks; the first line says the game is up.
    std::string script = "pref set LevelNo 1\nwait 0.2\nprint scene\n";
    for (int i = 0; i < 600; ++i) script += "wait 0.1\nprint timescale\n";
    dir.Write("e2e.script", script);
    Child game({STEELDUNE_BINARY, "play", "--scenes",
                (std::filesystem::path(STEELDUNE_SOURCE_DIR) / "tests/app/window/fixtures/scenes").string(), "--data",
                (dir.path / "data").string(), "--size", "800x450", "--script", (dir.path / "e2e.script").string()},
               {display, "SDL_AUDIODRIVER=dummy"});
    auto deadline = Clock::now() + std::chrono::seconds(45);
    ASSERT_TRUE(WaitFor(game, "[current] Mission", deadline)) << "the game did not start:\n" << game.all;
    ASSERT_TRUE(WaitFor(game, "[timescale] 1", deadline)) << game.all;

    std::string window = Capture({xdotool->string(), "search", "--sync", "--name", "^Steel Dune$"}, {display});
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "no window named Steel Dune on the display";
    // The window shows the 1280×720 canvas at 800×450: canvas pixels times 0.625.
    auto click = [&](int canvasX, int canvasY) {
        Capture({xdotool->string(), "mousemove", "--window", window, std::to_string(canvasX * 5 / 8),
                 std::to_string(canvasY * 5 / 8), "click", "1"},
                {display});
    };
    click(1225, 145);  // the pause button
    EXPECT_TRUE(WaitFor(game, "[timescale] 0", deadline)) << "the pause button did not pause:\n" << game.all;
    EXPECT_NE(game.all.find("[audio] Click"), std::string::npos) << "the button's click sound";
    click(640, 475);  // the pause panel's resume button
    EXPECT_TRUE(WaitFor(game, "[timescale] 1", deadline)) << "resume did not resume:\n" << game.all;
}

}  // namespace
