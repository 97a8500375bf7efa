// Whole runs of a headless `steeldune run`: start-up (one frame) beside an empty C++ program, and
// level 20 played by the bot beside the same seconds of that level left alone. Each iteration
// spawns the program and waits for it, so the figures are wall time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

class TempDir {
   public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "startupbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path path;
};

// Runs argv[0] with its output thrown away; an empty string when it exited 0, else what went wrong.
std::string RunQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return args[0] + ": cannot start: " + std::strerror(rc);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return args[0] + ": waitpid failed: " + std::strerror(errno);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    if (WIFEXITED(status)) return args[0] + " exited with status " + std::to_string(WEXITSTATUS(status));
    return args[0] + " ended by signal " + std::to_string(WTERMSIG(status));
}

void TimeRuns(benchmark::State& state, const std::vector<std::string>& args) {
    // One untimed run first: it creates the saved-progress store, as the first launch after an
    // install does; the timed runs are the launches after it.
    if (std::string error = RunQuietly(args); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (std::string error = RunQuietly(args); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}

void BM_StartupSteeldune(benchmark::State& state) {
    TempDir dir;
    const fs::path script = dir.path / "one-frame.script";
    std::ofstream(script) << "frames 1\n";
    TimeRuns(state, {STEELDUNE_BINARY, "run", "--scenes", std::string(STEELDUNE_SOURCE_DIR) + "/scenes", "--data",
                     (dir.path / "data").string(), "--script", script.string()});
}
BENCHMARK(BM_StartupSteeldune)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StartupEmptyProgram(benchmark::State& state) { TimeRuns(state, {STEELDUNE_EMPTY_PROGRAM}); }
BENCHMARK(BM_StartupEmptyProgram)->UseRealTime()->Unit(benchmark::kMillisecond);

// The seconds of level 20 a run plays: the bot wins it well within them (the level-20 flow test).
constexpr int kLevelSeconds = 535;

void TimeLevel20(benchmark::State& state, const std::string& play) {
    TempDir dir;
    const fs::path script = dir.path / "level-20.script";
    std::ofstream(script) << "pref set LevelNo 20\npref set LevelOpen 20\nload Mission\n"
                          << play << ' ' << kLevelSeconds << '\n';
    TimeRuns(state, {STEELDUNE_BINARY, "run", "--scenes", std::string(STEELDUNE_SOURCE_DIR) + "/scenes", "--data",
                     (dir.path / "data").string(), "--script", script.string()});
    // Seconds of play per second of wall time.
    state.counters["x_real_time"] = benchmark::Counter(kLevelSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Level20ByBot(benchmark::State& state) { TimeLevel20(state, "autoplay"); }
BENCHMARK(BM_Level20ByBot)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Level20WithoutBot(benchmark::State& state) { TimeLevel20(state, "wait"); }
BENCHMARK(BM_Level20WithoutBot)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
