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
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Widgets.h"
#include "platform/store/PrefStore.h"
#include "tests/app/RunHarness.h"
#include "tests/support/GameScenes.h"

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

// Like WaitFor, but also true when the line came already.
bool Saw(Child& game, const std::string& wanted, Clock::time_point deadline) {
    if (("\n" + game.all).find("\n" + wanted + "\n") != std::string::npos) return true;
    return WaitFor(game, wanted, deadline);
}

// A display of its own for each test: Xvfb picks a free one and writes its number to descriptor 3.
class XvfbTest : public ::testing::Test {
   protected:
    void SetUp() override {
        std::optional<std::filesystem::path> xvfb = InPath("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb, which scripts/setup installs): the "
                            "window's end-to-end test needs a display";
        xdotool = InPath("xdotool").value_or("");
        ASSERT_FALSE(xdotool.empty())
            << "xdotool is not installed (Debian package xdotool, which scripts/setup installs)";
        server =
            std::make_unique<Child>(std::vector<std::string>{xvfb->string(), "-displayfd", "3", "-screen", "0",
                                                             "1280x800x24", "+extension", "GLX", "-nolisten", "tcp"},
                                    std::vector<std::string>{}, 3);
        std::optional<std::string> number = server->Line(Clock::now() + std::chrono::seconds(20));
        ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
        display = "DISPLAY=:" + *number;
    }

    std::unique_ptr<Child> Play(const std::filesystem::path& scenes, const std::string& firstScene,
                                const std::string& script) {
        dir.Write("e2e.script", script);
        std::vector<std::string> args{STEELDUNE_BINARY, "play",
                                      "--scenes",       scenes.string(),
                                      "--data",         (dir.path / "data").string(),
                                      "--size",         "800x450",
                                      "--script",       (dir.path / "e2e.script").string()};
        if (!firstScene.empty()) args.insert(args.end(), {"--scene", firstScene});
        return std::make_unique<Child>(args, std::vector<std::string>{display, "SDL_AUDIODRIVER=dummy"});
    }

    // The window shows the 1280×720 canvas at 800×450: canvas pixels times 0.625.
    void Click(float canvasX, float canvasY) {
        if (window.empty()) {
            window = Capture({xdotool, "search", "--sync", "--name", "^Steel Dune$"}, {display});
            window = window.substr(0, window.find('\n'));
            ASSERT_FALSE(window.empty()) << "no window named Steel Dune on the display";
        }
        Capture({xdotool, "mousemove", "--window", window, std::to_string(int(canvasX * 0.625f)),
                 std::to_string(int(canvasY * 0.625f)), "click", "1"},
                {display});
    }

    std::string xdotool, display, window;
    std::unique_ptr<Child> server;
    TempDir dir;
};

// Where buttons of a real scene are, as the engine lays them out, after the presses that open
// their panels.
std::map<std::string, std::pair<float, float>> ButtonCentres(const std::string& scene,
                                                             const std::map<std::string, int>& saved,
                                                             const std::vector<std::string>& presses,
                                                             const std::vector<std::string>& wanted) {
    auto prefs = store::PrefStore::OpenInMemory();
    for (const auto& [key, value] : saved) prefs->SetInt(key, value);
    engine::Engine eng(
        {.scenes = &testsupport::GameScenes(), .prefs = prefs.get(), .output = [](const std::string&) {}});
    eng.Boot(scene);
    eng.Frame();
    auto node = [&](const std::string& path) {
        std::vector<engine::Node*> roots;
        for (const auto& r : eng.Roots()) roots.push_back(r.get());
        for (const auto& r : eng.Survivors()) roots.push_back(r.get());
        engine::Node* n = engine::FindPath(roots, path);
        if (!n) throw std::runtime_error("no " + path + " in " + scene);
        return n;
    };
    std::map<std::string, std::pair<float, float>> at;
    auto centre = [&](const std::string& path) {
        std::optional<engine::UiRect> r = engine::RectOf(*node(path));
        if (!r) throw std::runtime_error(path + " is not on a canvas");
        at[path] = {(r->left + r->right) / 2, (r->top + r->bottom) / 2};
    };
    for (const auto& path : presses) {
        centre(path);
        node(path)->GetComponent<engine::Button>()->Press();
        eng.Frame();
    }
    for (const auto& path : wanted) centre(path);
    return at;
}

// A level button of the main menu, clicked for real, chooses its level.
TEST_F(XvfbTest, ALevelButtonOfTheMainMenuChoosesItsLevel) {
    const std::vector<std::string> presses{"Canvas/MainPanel/PlayBtn", "Canvas/ModePanel/Modes/Desert",
                                           "Canvas/ModePanel/NextBtn"};
    const std::string level = "Canvas/LevelPanel/Levels/Level 2";
    auto at = ButtonCentres("Main_Menu", {{"LevelOpen", 3}}, presses, {level});
    // The script prints, every tenth of a second, what each press changes: the mode panel open, the
    // desert mode chosen (which leaves the on-foot key at 0), the level panel open, the level chosen.
    // No interstitial fills: one that loads while the mode panel shows covers the level panel after
    // Next, and whether it has loaded by then depends on how fast the clicks come.
    std::string script = "pref set LevelOpen 3\nads fill interstitial off\nwait 0.3\nprint scene\n";
    for (int i = 0; i < 600; ++i)
        script +=
            "wait 0.1\nprint active Canvas/ModePanel\npref print OnFoot\nprint active Canvas/LevelPanel\n"
            "pref print LevelNo\n";
    auto game = Play(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes", "Main_Menu", script);
    auto deadline = Clock::now() + std::chrono::seconds(45);
    ASSERT_TRUE(WaitFor(*game, "[current] Main_Menu", deadline)) << "the game did not start:\n" << game->all;
    // Each click waits until the game shows the one before it landed, however slow the machine.
    const char* const landed[] = {"[active] Canvas/ModePanel=true", "[pref] OnFoot=0",
                                  "[active] Canvas/LevelPanel=true"};
    for (size_t i = 0; i < presses.size(); ++i) {
        Click(at[presses[i]].first, at[presses[i]].second);
        ASSERT_TRUE(WaitFor(*game, landed[i], deadline)) << presses[i] << " was not pressed:\n" << game->all;
    }
    Click(at[level].first, at[level].second);
    EXPECT_TRUE(WaitFor(*game, "[pref] LevelNo=2", deadline)) << "level 2 was not chosen:\n" << game->all;
}

// Level 1 of the real mission, past its intro: the dashboard's pause button pauses and shows a
// full-screen ad; its close button closes it, and the pause panel's resume button resumes.
TEST_F(XvfbTest, ThePauseButtonPausesAndResumeResumesUnderRealClicks) {
    const std::string pause = "Canvas/Dashboard/PauseBtn", resume = "Canvas/Panels/Pause/ResumeBtn";
    auto at = ButtonCentres("Mission", {{"LevelNo", 1}, {"GP_Tutorial", 1}}, {}, {pause, resume});
    // The script prints the time scale every tenth of a second while the test clicks; the scene
    // line says the game is past its intro.
    std::string script =
        "pref set LevelNo 1\npref set GP_Tutorial 1\nwait 0.2\ntap CutScene/IntroCanvas/SkipBtn\nwait 3.5\n"
        "print scene\n";
    for (int i = 0; i < 600; ++i) script += "wait 0.1\nprint timescale\n";
    auto game = Play(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes", "Mission", script);
    auto deadline = Clock::now() + std::chrono::seconds(45);
    ASSERT_TRUE(WaitFor(*game, "[current] Mission", deadline)) << "the game did not start:\n" << game->all;
    ASSERT_TRUE(WaitFor(*game, "[timescale] 1", deadline)) << game->all;

    Click(at[pause].first, at[pause].second);
    EXPECT_TRUE(WaitFor(*game, "[timescale] 0", deadline)) << "the pause button did not pause:\n" << game->all;
    EXPECT_NE(game->all.find("[audio] Click"), std::string::npos) << "the button's click sound";
    ASSERT_TRUE(Saw(*game, "[log] didDisplayInterstitial: Home Screen", deadline)) << game->all;
    Click(1225, 55);  // the test ad's close button
    ASSERT_TRUE(WaitFor(*game, "[log] didCloseInterstitial: Home Screen", deadline)) << game->all;
    Click(at[resume].first, at[resume].second);
    EXPECT_TRUE(WaitFor(*game, "[timescale] 1", deadline)) << "resume did not resume:\n" << game->all;
}

// Base mission 1 with a time limit of 4 seconds runs out of time with a video ready: the offer is
// drawn over the mission, and a real click on its watch button plays the video and gives the 30
// seconds more.
TEST_F(XvfbTest, TheWatchButtonOfATimeOutOfferGivesThirtySecondsMore) {
    const std::filesystem::path scenes = dir.path / "scenes";
    std::filesystem::copy(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes", scenes);
    std::ifstream in(scenes / "DeserScene1.json");
    engine::json mission = engine::json::parse(in);
    in.close();
    bool limited = false;
    for (engine::json& node : mission["nodes"])
        if (node.contains("components"))
            for (engine::json& c : node["components"])
                if (c["type"] == "TimeController") {
                    c["Given_Time"] = {4, 4, 4, 4, 4};
                    limited = true;
                }
    ASSERT_TRUE(limited) << "no TimeController in DeserScene1.json";
    dir.Write("scenes/DeserScene1.json", mission.dump());

    const std::string watch = "RewardedVideo/RewardedPanel/WatchVideoBtn";
    auto at = ButtonCentres("Main_Menu", {}, {}, {watch});
    std::string script =
        "pref set SelectedBaseMission 0\npref set OpenedMission 0\npref set GP_Tutorial 1\nwait 1.5\n"
        "tap Canvas/Briefing/OkBtn\nprint scene\n";
    for (int i = 0; i < 400; ++i)
        script += "wait 0.1\nprint timescale\nprint static TimeController.timeToCompleteLevel\n";
    auto game = Play(scenes, "DeserScene 1", script);
    auto deadline = Clock::now() + std::chrono::seconds(60);
    ASSERT_TRUE(WaitFor(*game, "[current] DeserScene 1", deadline)) << "the game did not start:\n" << game->all;
    ASSERT_TRUE(Saw(*game, "[timescale] 0", deadline)) << "the time-out did not pause:\n" << game->all;
    ASSERT_TRUE(Saw(*game, "[sdk] AdSdk rewarded#2 IsLoaded -> true", deadline)) << game->all;

    Click(at[watch].first, at[watch].second);
    ASSERT_TRUE(WaitFor(*game, "[sdk] AdSdk rewarded#2 Show", deadline)) << "the watch button was not pressed:\n"
                                                                         << game->all;
    ASSERT_TRUE(WaitFor(*game, "[log] time reward", deadline)) << game->all;
    EXPECT_TRUE(WaitFor(*game, "[timescale] 1", deadline)) << "play did not go on:\n" << game->all;
    std::optional<std::string> left;
    while ((left = game->Line(deadline)) && left->rfind("[static] TimeController.timeToCompleteLevel=", 0) != 0) {
    }
    ASSERT_TRUE(left.has_value()) << game->all;
    float seconds = std::stof(left->substr(left->find('=') + 1));
    EXPECT_GT(seconds, 28.0f) << *left;
    EXPECT_LE(seconds, 30.0f) << *left;
}

}  // namespace
