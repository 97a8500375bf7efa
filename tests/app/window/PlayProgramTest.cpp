// steeldune play as a person types it: the steeldune binary with play's flags, on SDL's offscreen
// driver. Its flags, errors, exit status, output and recording must be those of the window itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/app/RunHarness.h"

// Each test builds a command line, starts the real binary as a child process and checks the exit
// code and text that come back in a RunResult. RunProgram does the spawning, with a controlled
// environment and the streams sent to files in the test's TempDir; RunSteeldune fixes the program
// to the built binary. The tests cover the flags and exit codes of play, a recording made by play
// and replayed by run, and a copy of the binary that stands alone in its directory.
extern char** environ;

namespace {

const std::filesystem::path kSource = STEELDUNE_SOURCE_DIR;

// Runs the program with these arguments after its own name; stdout and stderr go through files.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const TempDir& dir) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer to the strings held in all, so that vector must stay unchanged until
    // the spawn is done. The cast is needed because posix_spawn takes non-const char pointers, and
    // the list must end in a null pointer.
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    // Inherited SDL_ variables are dropped, so a developer's own SDL_VIDEODRIVER cannot compete
    // with the offscreen one set above. Everything else, such as PATH or HOME, passes through.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("SDL_", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string out = (dir.path / "stdout.txt").string(), err = (dir.path / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // O_TRUNC lets several runs share one directory, since each starts with fresh files. Files
    // also hold any amount of output, so the child cannot block on a full pipe while the parent
    // sits in waitpid.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error rather than setting errno. The code -1 cannot be mistaken for
    // a child's result, because those are never negative.
    if (rc != 0) return {-1, "", std::string("cannot start ") + argv[0]};
    int status = 0;
    waitpid(pid, &status, 0);
    auto read = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    // A child killed by a signal is reported as a shell would: signal 11 gives 139. Both files are
    // read into strings here, so a later run in the same directory does not disturb this result.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read(out), read(err)};
}

RunResult RunSteeldune(const std::vector<std::string>& args, const TempDir& dir) {
    return RunProgram(STEELDUNE_BINARY, args, dir);
}

TEST(PlayProgramTest, FlagsErrorsAndExitStatusAreThoseOfTheWindow) {
    TempDir dir;
    dir.Write("holds.script", "frames 2\nexpect scene Mission\nprint scene\n");
    dir.Write("fails.script", "frames 2\nexpect scene Garage\n");
    const std::string scenes = (kSource / "tests/app/window/fixtures/scenes").string();
    // Puts the flags every scripted case needs first, then the case's own.
    auto play = [&](const std::string& script, std::vector<std::string> more) {
        std::vector<std::string> args{"play",
                                      "--scenes",
                                      scenes,
                                      "--data",
                                      (dir.path / "data").string(),
                                      "--script",
                                      (dir.path / script).string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string out, err;  // each found in its stream
    };
    // The codes fall into three groups: 0 for success, 2 for a bad command line or scenes that
    // cannot be loaded, and 1 for a script that ran but whose expect failed.
    const Case cases[] = {
        {"help", {"play", "--help"}, 0, std::string("Usage: ") + STEELDUNE_BINARY + " play [OPTIONS]", ""},
        {"a size out of range", {"play", "--size", "10x10"}, 2, "", "steeldune play: --size 10x10: expected WxH"},
        {"--keep-open without a script", {"play", "--keep-open"}, 2, "", "--keep-open needs --script"},
        {"an unknown flag", {"play", "--bogus"}, 2, "", "The following argument was not expected: --bogus"},
        {"no scenes",
         {"play", "--scenes", "/nonexistent", "--data", (dir.path / "data").string()},
         2,
         "",
         "/nonexistent/build.json"},
        {"a script whose expects hold",
         play("holds.script", {"--size", "640x360", "--seed", "7", "--scene", "Mission", "--stats"}), 0,
         "[current] Mission\n", ""},
        {"a script with an expect that fails", play("fails.script", {"--fullscreen"}), 1, "[fail]", ""},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, as all of them share the same three checks.
        SCOPED_TRACE(c.what);
        RunResult r = RunSteeldune(c.args, dir);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(PlayProgramTest, ARecordingThroughSteelduneReplaysHeadless) {
    TempDir dir;
    dir.Write("session.script", "frames 3\nprint scene\n");
    const std::string scenes = (kSource / "tests/app/window/fixtures/scenes").string();
    const std::string record = (dir.path / "recorded.script").string();
    RunResult window = RunSteeldune({"play", "--scenes", scenes, "--data", (dir.path / "data").string(), "--seed", "5",
                                     "--script", (dir.path / "session.script").string(), "--record", record},
                                    dir);
    // Stops the test here, because the replay below needs the recording this run writes.
    ASSERT_EQ(window.code, 0) << window.err;
    std::ifstream in(record);
    std::string first;
    std::getline(in, first);
    // The header names scene Mission although no --scene was passed, so the recording must state
    // the scene actually used. The replay below passes the same seed and scene.
    EXPECT_EQ(first, "# steeldune run --seed 5 --scene Mission --data EMPTY --script FILE");
    // The replay gets a different data path from the window run, so it does not read what that run
    // may have left in its own.
    RunResult headless = RunSteeldune({"run", "--scenes", scenes, "--data", (dir.path / "empty").string(), "--seed",
                                       "5", "--scene", "Mission", "--script", record},
                                      dir);
    ASSERT_EQ(headless.code, 0) << headless.err;
    EXPECT_EQ(headless.out, window.out);
}

// steeldune without the window program beside it still runs headless, and play says what is missing.
TEST(PlayProgramTest, WithoutTheWindowProgramPlayIsAClearErrorAndRunStillWorks) {
    TempDir dir;
    const std::filesystem::path alone = dir.path / "bin" / "steeldune";
    std::filesystem::create_directories(alone.parent_path());
    // Only this one binary is copied, so its new directory has no steeldune-play. The directory is
    // created first because copy_file does not make parents.
    std::filesystem::copy_file(STEELDUNE_BINARY, alone);
    dir.Write("one.script", "frames 1\nprint scene\n");
    const std::string scenes = (kSource / "scenes").string();
    RunResult play =
        RunProgram(alone.string(), {"play", "--scenes", scenes, "--data", (dir.path / "data").string()}, dir);
    EXPECT_EQ(play.code, 2);
    // The expected path lies beside the copy, not the original build, which shows that the lookup
    // follows the running binary.
    EXPECT_NE(play.err.find("steeldune play: cannot start the window program " +
                            (alone.parent_path() / "steeldune-play").string() + ": No such file or directory"),
              std::string::npos)
        << play.err;
    RunResult run = RunProgram(alone.string(),
                               {"run", "--scenes", scenes, "--data", (dir.path / "data").string(), "--script",
                                (dir.path / "one.script").string()},
                               dir);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("[current] "), std::string::npos) << run.out;
}

}  // namespace
