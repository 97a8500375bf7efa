// Whole journeys through the game, written in the runner's script language: every script in
// tests/flows/, every session recorded in the window under tests/sessions/, and the demo must run
// with every expect holding.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <optional>
#include <set>

#include "app/Script.h"
#include "platform/store/PrefStore.h"
#include "tests/app/RunHarness.h"

namespace {

const std::filesystem::path kSource = STEELDUNE_SOURCE_DIR;

std::vector<std::string> Scripts() {
    std::vector<std::string> scripts{"examples/demo.script"};
    for (const char* folder : {"tests/flows", "tests/sessions"}) {
        std::vector<std::string> flows;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(kSource / folder, ec))
            if (e.path().extension() == ".script")
                flows.push_back(std::string(folder) + "/" + e.path().filename().string());
        std::sort(flows.begin(), flows.end());
        scripts.insert(scripts.end(), flows.begin(), flows.end());
    }
    return scripts;
}

// A recorded session names how to replay it on its first line,
// "# steeldune run --seed N --scene S --data EMPTY --script FILE"; a flow starts from the boot scene
// with seed 1.
app::RunOptions ReplayOptions(const std::string& script) {
    app::RunOptions opts;
    std::string first = script.substr(0, script.find('\n'));
    const std::string lead = "# steeldune run ";
    if (first.rfind(lead, 0) != 0) return opts;
    auto tokens = app::Tokenize(first.substr(2), "header", 1);
    for (size_t i = 2; i + 1 < tokens.size(); i += 2) {
        if (tokens[i] == "--seed") opts.seed = std::stoull(tokens[i + 1]);
        if (tokens[i] == "--scene") opts.scene = tokens[i + 1];
    }
    return opts;
}

// A tap, click or link that pressed nothing: what a player would notice as a dead button.
bool IsIgnoredInput(const std::string& line) {
    for (const char* lead : {"[tap] ", "[click] ", "[link] "})
        if (line.rfind(lead, 0) == 0 && line.find(" ignored: ") != std::string::npos) return true;
    return false;
}

bool MustBeExpected(const std::string& line) { return line.rfind("[error]", 0) == 0 || IsIgnoredInput(line); }

// What makes a flow's run a failure: an exit status other than 0, a [fail] line, or an [error] or
// "ignored" input line the flow does not name in an `expect line "..."` (each such line allows one).
std::vector<std::string> FlowProblems(const std::string& script, const RunResult& r) {
    std::vector<std::string> problems;
    if (r.code != 0) problems.push_back("exit status " + std::to_string(r.code) + ": " + r.err);
    std::multiset<std::string> allowed;
    std::istringstream scriptLines(script);
    std::string text;
    for (int lineNo = 1; std::getline(scriptLines, text); ++lineNo) {
        size_t first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#') continue;
        auto tokens = app::Tokenize(text, "flow", lineNo);
        if (tokens.size() == 3 && tokens[0] == "expect" && tokens[1] == "line" && MustBeExpected(tokens[2]))
            allowed.insert(tokens[2]);
    }
    std::istringstream outLines(r.out);
    while (std::getline(outLines, text)) {
        if (text.rfind("[fail]", 0) == 0) problems.push_back(text);
        if (MustBeExpected(text)) {
            auto it = allowed.find(text);
            if (it == allowed.end())
                problems.push_back("unexpected " + text);
            else
                allowed.erase(it);
        }
    }
    return problems;
}

class FlowTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FlowTest, RunsWithEveryExpectHoldingAndNoUnexpectedError) {
    std::ifstream in(kSource / GetParam());
    std::stringstream script;
    script << in.rdbuf();
    TempDir data;
    app::RunOptions opts = ReplayOptions(script.str());
    opts.scenes = kSource / "scenes";
    opts.data = data.path;
    RunResult r = RunWithOptions(opts, script.str());
    EXPECT_EQ(FlowProblems(script.str(), r), std::vector<std::string>{}) << r.out;
}

struct ProblemCase {
    const char* what;
    std::string script;
    RunResult run;
    std::vector<std::string> problems;
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.what; }

class FlowProblemsTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(FlowProblemsTest, Finds) {
    EXPECT_EQ(FlowProblems(GetParam().script, GetParam().run), GetParam().problems) << GetParam().what;
}

const std::string kBoom = "[error] GamePlayController.LevWin: child 3 of \"Panels\" does not exist (it has 2)";
// The same line as a quoted token of a script.
const std::string kBoomToken =
    "\"[error] GamePlayController.LevWin: child 3 of \\\"Panels\\\" does not exist (it has 2)\"";

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowProblemsTest,
    ::testing::Values(ProblemCase{"a clean run", "print scene\n", {0, "[current] Mission\n", ""}, {}},
                      ProblemCase{"an error line nobody expects",
                                  "print scene\n",
                                  {0, "[scene] Mission\n" + kBoom + "\n", ""},
                                  {"unexpected " + kBoom}},
                      ProblemCase{
                          "an expected error line", "expect line " + kBoomToken + "\n", {0, kBoom + "\n", ""}, {}},
                      ProblemCase{"one expect allows one line",
                                  "expect line " + kBoomToken + "\n",
                                  {0, kBoom + "\n" + kBoom + "\n", ""},
                                  {"unexpected " + kBoom}},
                      ProblemCase{"an expect in a comment",
                                  "# expect line " + kBoomToken + "\n",
                                  {0, kBoom + "\n", ""},
                                  {"unexpected " + kBoom}},
                      ProblemCase{"another error line than the expected one",
                                  "expect line \"[error] A.B: x\"\n",
                                  {1, "[error] A.B: y\n[fail] 1: expected line [error] A.B: x, got none\n", ""},
                                  {"exit status 1: ", "unexpected [error] A.B: y",
                                   "[fail] 1: expected line [error] A.B: x, got none"}},
                      ProblemCase{"a tap that pressed nothing",
                                  "tap Canvas/PlayBtn\n",
                                  {0, "[tap] Canvas/PlayBtn ignored: covered by CoinPanel/StorePanel\n", ""},
                                  {"unexpected [tap] Canvas/PlayBtn ignored: covered by CoinPanel/StorePanel"}},
                      ProblemCase{"an expected click that pressed nothing",
                                  "expect line \"[click] 5 5 ignored: nothing there\"\n",
                                  {0, "[click] 5 5 ignored: nothing there\n", ""},
                                  {}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

INSTANTIATE_TEST_SUITE_P(Scripts, FlowTest, ::testing::ValuesIn(Scripts()), [](const auto& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Level 1 played by hand from the first screen is won again when its recorded inputs replay, judged
// from outside the script (its own expect lines left out): the completion is reported and the
// saved progress opens level 2 and holds the reward.
TEST(Sessions, Level1PlayedByHandIsWonOnReplay) {
    std::ifstream in(kSource / "tests/sessions/level_1_by_hand.script");
    std::string inputs, line;
    while (std::getline(in, line))
        if (line.rfind("expect ", 0) != 0) inputs += line + "\n";
    ASSERT_NE(inputs.find("frames "), std::string::npos) << "no recording in tests/sessions/level_1_by_hand.script";
    app::RunOptions opts = ReplayOptions(inputs);
    EXPECT_EQ(opts.scene, "Consent") << "the session starts on the first screen";
    TempDir data;
    opts.scenes = kSource / "scenes";
    opts.data = data.path;
    RunResult r = RunWithOptions(opts, inputs);
    ASSERT_EQ(r.code, 0) << r.err;
    const size_t start = r.out.find("[analytics] progression Start Level_1_Started\n");
    const size_t won = r.out.find("[analytics] progression Complete Level_1_Completed\n");
    EXPECT_NE(start, std::string::npos) << r.out;
    EXPECT_TRUE(won != std::string::npos && won > start) << r.out;
    EXPECT_EQ(r.out.find("[analytics] progression Fail"), std::string::npos) << r.out;
    auto prefs = store::PrefStore::Open(data.path);
    EXPECT_EQ(prefs->GetInt("LevelOpen"), 2);
    EXPECT_EQ(prefs->GetInt("TotalCoin"), 100);
}

TEST(Steeldune, UsageErrorsExitTwo) {
    std::string bin = STEELDUNE_BINARY;
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " run --fps 0 >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " fly >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " run --scenes /nonexistent --data /tmp >/dev/null 2>&1").c_str())), 2);
    TempDir data;
    std::string dirAsScript = bin + " run --scenes " + (kSource / "scenes").string() + " --data " + data.path.string() +
                              " --script " + data.path.string() + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(dirAsScript.c_str())), 2);
}

namespace fs = std::filesystem;

// Puts the file at `to`, runnable by everyone: a hard link when the file already is (the programs
// are a few hundred megabytes), else a copy.
void StageFile(const fs::path& from, const fs::path& to) {
    const fs::perms everyone = fs::perms::others_read | fs::perms::others_exec;
    std::error_code ec;
    if ((fs::status(from).permissions() & everyone) == everyone) {
        fs::create_hard_link(from, to, ec);
        if (!ec) return;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | everyone);
}

// Where a user who is not the checkout's owner can run the game: the checkout may lie under a
// folder only its owner may enter (/root, a private temporary folder), so the programs and the
// scenes are staged in `dir`. Returns steeldune's staged path, or why the stranger cannot reach
// `dir` either.
struct Staged {
    std::string bin, scenes, unreachable;
};
Staged StageGameFor(const TempDir& dir) {
    for (fs::path p = dir.path.parent_path(); !p.empty(); p = p.parent_path()) {
        if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
            return {"", "", "other users cannot enter " + p.string() + ", above the test's temporary folder"};
        if (p == p.root_path()) break;
    }
    const fs::path game = dir.path / "game", bin = STEELDUNE_BINARY;
    fs::create_directories(game);
    // steeldune play becomes the window program found beside steeldune.
    for (const char* program : {"steeldune", "steeldune-play"}) StageFile(bin.parent_path() / program, game / program);
    fs::copy(kSource / "scenes", game / "scenes", fs::copy_options::recursive);
    for (const fs::path& p : {game, game / "scenes"}) fs::permissions(p, fs::perms::all & ~fs::perms::others_write);
    for (const auto& e : fs::recursive_directory_iterator(game / "scenes"))
        fs::permissions(e.path(), e.is_directory() ? fs::perms::all & ~fs::perms::others_write
                                                   : fs::perms::owner_read | fs::perms::owner_write |
                                                         fs::perms::group_read | fs::perms::others_read);
    return {(game / "steeldune").string(), (game / "scenes").string(), ""};
}

// Runs the staged steeldune with these arguments and no environment at all, in `dir`, as a user the
// user database does not know: no HOME, no XDG_DATA_HOME and no home folder to fall back on. Only
// root can take such a user's id; nullopt for anyone else.
std::optional<RunResult> RunWithoutAHome(const std::string& bin, const std::vector<std::string>& args,
                                         const TempDir& dir) {
    if (geteuid() != 0) return std::nullopt;
    uid_t stranger = 47000;
    while (getpwuid(stranger)) ++stranger;
    const std::string out = (dir.path / "out.txt").string(), err = (dir.path / "err.txt").string();
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};
    pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        // The output files are opened while still root: the test's folder is root's alone.
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0) _exit(126);
        if (setgroups(0, nullptr) != 0 || setgid(stranger) != 0 || setuid(stranger) != 0) _exit(126);
        // The test's working folder, the checkout, may be out of the stranger's reach too.
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        execve(bin.c_str(), argv.data(), noEnvironment);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    auto read = [](const std::string& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read(out), read(err)};
}

// With nowhere to find the saved progress, run and play stop with a usage error that names --data;
// with --data, the same bare environment plays.
TEST(Steeldune, NoHomeFolderIsAUsageErrorNamingData) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the game as a user without a home folder";
    TempDir dir;
    dir.Write("one.script", "frames 1\nprint scene\n");
    fs::permissions(dir.path, fs::perms::all);  // the stranger writes its data here
    const Staged game = StageGameFor(dir);
    if (!game.unreachable.empty())
        GTEST_SKIP() << "nowhere to put the game where a user without a home can run it: " << game.unreachable;
    const std::string script = (dir.path / "one.script").string();
    const std::string noFolder =
        "Cannot find where to save progress: neither XDG_DATA_HOME nor HOME is set, and the user has no home "
        "folder. Name a folder with --data DIR.\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;
    };
    const Case cases[] = {
        {{"run", "--scenes", game.scenes, "--script", script}, 2, "", "steeldune run: " + noFolder},
        {{"play", "--scenes", game.scenes, "--script", script}, 2, "", "steeldune play: " + noFolder},
        {{"run", "--scenes", game.scenes, "--scene", "Mission", "--script", script, "--data",
          (dir.path / "data").string()},
         0,
         "[current] Mission\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.code ? " without --data" : " with --data"));
        std::optional<RunResult> r = RunWithoutAHome(game.bin, c.args, dir);
        ASSERT_TRUE(r) << "fork failed";
        EXPECT_EQ(r->code, c.code) << r->err;
        EXPECT_NE(r->out.find(c.out), std::string::npos) << r->out;
        EXPECT_EQ(r->err, c.err);
    }
}

// Reads the child's stdout until `want` arrived (any text when empty: to the end), the pipe
// closed or the deadline passed.
std::string ReadUntil(int fd, const std::string& want, std::chrono::seconds limit) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while ((want.empty() || got.find(want) == std::string::npos) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, size_t(n));
    }
    return got;
}

TEST(Steeldune, LinesReachAPipeWhileALongWaitRuns) {
    TempDir data;
    // The failure panel's lines come 3 seconds into a wait of days, so only a flush inside the wait shows them.
    data.Write("long.script",
               "print scene\ncall @GamePlayController GamePlayController.CallToFail \"Out of time\"\nwait 1000000\n");
    std::string bin = STEELDUNE_BINARY, scenes = (kSource / "scenes").string(), dir = data.path.string(),
                script = (data.path / "long.script").string();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        execl(bin.c_str(), bin.c_str(), "run", "--scenes", scenes.c_str(), "--data", dir.c_str(), "--scene", "Mission",
              "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string got = ReadUntil(fds[0], "[analytics] progression Fail Level_1Failed\n", std::chrono::seconds(60));
    int status = 0;
    bool endedEarly = waitpid(pid, &status, WNOHANG) == pid;
    if (!endedEarly) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Whatever was printed before the kill is in the pipe.
    got += ReadUntil(fds[0], "", std::chrono::seconds(5));
    close(fds[0]);
    EXPECT_FALSE(endedEarly) << "the run ended by itself with status " << status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_NE(got.find("[current] Mission\n"), std::string::npos) << got;
    EXPECT_NE(got.find("[analytics] progression Fail Level_1Failed\n"), std::string::npos) << got;
}

// The test preset gives sanitizer reports their own exit status, so a crash in a process a test
// starts cannot pass for "errors found" or "an expect failed" (both 1). The test starts itself
// again as such a process, which reads the options from the environment it inherits, as the
// steeldune binary does, and makes it commit the fault named in STEELDUNE_SANITIZER_FAULT.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(Steeldune, SanitizerReportsHaveTheirOwnExitStatus) {
    if (!kSanitized) GTEST_SKIP() << "not a sanitizer build";
    if (const char* fault = std::getenv("STEELDUNE_SANITIZER_FAULT")) {
        if (std::string(fault) == "heap") {
            volatile char* bytes = new char[4];
            volatile char c = bytes[4];
            (void)c;
        } else {
            volatile int big = INT_MAX;
            volatile int over = big + 1;
            (void)over;
        }
        return;
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    for (std::string fault : {"heap", "overflow"}) {
        std::string cmd = "STEELDUNE_SANITIZER_FAULT=" + fault + " " + self +
                          " --gtest_filter=Steeldune.SanitizerReportsHaveTheirOwnExitStatus >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 66)
            << fault << ": status " << status << ", ASAN_OPTIONS=" << (std::getenv("ASAN_OPTIONS") ?: "")
            << ", UBSAN_OPTIONS=" << (std::getenv("UBSAN_OPTIONS") ?: "");
    }
}

TEST(Steeldune, StoreHeldByAnotherGameIsRefused) {
    TempDir data;
    auto held = store::PrefStore::Open(data.path);
    held->SetInt("TotalCoin", 5);
    std::string bin = STEELDUNE_BINARY;
    std::string cmd = bin + " run --scenes " + (kSource / "scenes").string() + " --data " + data.path.string() +
                      " --script /dev/null >/dev/null 2>" + (data.path / "err.txt").string();
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
    std::ifstream err(data.path / "err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(text.find("in use by another running Steel Dune"), std::string::npos) << text;
    EXPECT_EQ(held->GetInt("TotalCoin"), 5);
}

}  // namespace
