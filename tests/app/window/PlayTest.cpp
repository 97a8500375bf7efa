#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/KeyMap.h"
#include "app/Script.h"
#include "app/window/Play.h"
#include "app/window/Png.h"
#include "app/window/Recorder.h"
#include "platform/store/PrefStore.h"
#include "tests/app/RunHarness.h"
#include "tests/app/window/WindowFixture.h"

namespace {

using windowtest::Near;
using windowtest::Rgb;

const std::filesystem::path kFixtureScenes =
    std::filesystem::path(STEELDUNE_SOURCE_DIR) / "tests/app/window/fixtures/scenes";

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PlayTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    RunResult Play(window::PlayOptions options, const std::string& script) {
        options.scenes = options.scenes.empty() ? kFixtureScenes : options.scenes;
        options.data = options.data.empty() ? dir.path / "data" : options.data;
        options.hidden = true;
        if (!script.empty()) {
            dir.Write("window.script", script);
            options.scriptFile = (dir.path / "window.script").string();
        }
        std::ostringstream out, err;
        int code = window::PlayCommand(options, out, err);
        return {code, out.str(), err.str()};
    }

    TempDir dir;
};

// Waits for SDL to be up in the window's thread, then pushes events as a person's devices would.
class Person {
   public:
    struct Act {
        SDL_Event event;
        int thenWaitMs = 0;  // a person's hand takes its time: keys stay down over frames
    };
    explicit Person(std::vector<Act> acts) : acts(std::move(acts)), thread([this] { Run(); }) {}
    ~Person() { thread.join(); }

   private:
    void Run() {
        for (int i = 0; i < 2000 && !SDL_WasInit(SDL_INIT_VIDEO); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The window clears the queue as it opens: give it that moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (Act& a : acts) {
            SDL_PushEvent(&a.event);
            std::this_thread::sleep_for(std::chrono::milliseconds(a.thenWaitMs));
        }
    }
    std::vector<Act> acts;
    std::thread thread;
};

SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

SDL_Event Mouse(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A session in the window is written as a script; run headless with the seed and scene its first
// line names and an empty data folder, it prints what the window run printed.
TEST_F(PlayTest, ARecordedSessionReplaysHeadlessToTheSameState) {
    const std::string script =
        "pref set LevelNo 1\n"
        "pref setf Volume 0.25\n"
        "wait 0.5\n"
        "print timescale\n"
        "print active Canvas/Panels/Pause\n"
        "print active Canvas/Fired\n"
        "move Tank 1 0 2\n"
        "screenshot " +
        (dir.path / "shot.png").string() +
        "\n"
        "wait 0.2\n"
        "print pos Tank\n"
        "pref print LevelNo\n";
    window::PlayOptions options;
    options.seed = 7;
    options.recordFile = (dir.path / "session.script").string();
    RunResult window;
    {
        // W held a while, the fire button clicked, P for the pause button.
        Person person({{Key(SDLK_w, true), 60},
                       {Mouse(1190, 660, true)},
                       {Mouse(1190, 660, false), 60},
                       {Key(SDLK_w, false), 40},
                       {Key(SDLK_p, true), 40},
                       {Key(SDLK_p, false)}});
        window = Play(options, script);
    }
    ASSERT_EQ(window.code, 0) << window.err;
    EXPECT_NE(window.out.find("[timescale] 0"), std::string::npos) << "P paused the game:\n" << window.out;
    EXPECT_NE(window.out.find("[active] Canvas/Fired=true"), std::string::npos) << "the click fired:\n" << window.out;

    std::string recorded = ReadText(options.recordFile);
    std::vector<std::string> lines = Lines(recorded);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "# steeldune run --seed 7 --scene Mission --data EMPTY --script FILE");
    for (const char* expected :
         {"pref set LevelNo 1", "pref setf Volume 0.25", "key down W", "key down 119", "axis Vertical 1", "key up W",
          "axis Vertical 0", "click 1190 660", "move Tank 1 0 2", "print pos Tank"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << " in\n" << recorded;
    EXPECT_EQ(recorded.find("screenshot"), std::string::npos) << "a screenshot is not part of the session";
    EXPECT_EQ(recorded.find("wait"), std::string::npos) << "waits become the frames they ran";

    app::RunOptions replay;
    replay.scenes = kFixtureScenes;
    replay.data = dir.path / "empty";
    replay.seed = 7;
    replay.scene = "Mission";
    replay.scriptFile = options.recordFile;
    RunResult headless = RunWithOptions(replay, "");
    ASSERT_EQ(headless.code, 0) << headless.err;
    std::vector<std::string> shown;
    for (const std::string& line : Lines(window.out))
        if (line.rfind("[screenshot]", 0) != 0) shown.push_back(line);
    EXPECT_EQ(Lines(headless.out), shown) << "recording:\n" << recorded;
}

// The screenshot of a mission in play shows the tank at the centre, a unit where the world puts
// it and the dashboard; under the headless runner the command only says it was skipped.
TEST_F(PlayTest, AScreenshotShowsTheMissionInPlay) {
    std::string file = (dir.path / "mission.png").string();
    RunResult r = Play({}, "pref set LevelNo 1\nwait 0.2\nscreenshot " + file + "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[screenshot] " + file + " saved"), std::string::npos) << r.out;
    window::Pixels p;
    std::string why;
    ASSERT_TRUE(window::ReadPng(file, p, why)) << why;
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    auto at = [&](int x, int y) {
        const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
        return Rgb{px[0], px[1], px[2]};
    };
    // The camera's distance 5 shows 25 m over 720 pixels: Enemy 1, 6 m east and 8 m north of the
    // tank, is 173 pixels right and 230 up.
    EXPECT_TRUE(Near(at(660, 390), {51, 153, 64})) << "the tank's hull: " << at(660, 390);
    EXPECT_TRUE(Near(at(640, 360), {26, 89, 38})) << "its turret: " << at(640, 360);
    EXPECT_TRUE(Near(at(813, 130), {204, 38, 26})) << "Enemy 1: " << at(813, 130);
    EXPECT_TRUE(Near(at(1190, 630), {217, 26, 26})) << "the dashboard's fire button: " << at(1190, 630);
    EXPECT_TRUE(Near(at(400, 700), {60, 55, 47})) << "the dashboard over the sand: " << at(400, 700);

    RunResult headless = RunScript(kFixtureScenes, "screenshot " + file + "\n", dir.path / "data2");
    EXPECT_EQ(headless.out, "[scene] Mission\n[screenshot] " + file + " skipped: headless\n");
}

TEST_F(PlayTest, BadInputIsAClearErrorAndNoWindow) {
    struct Case {
        const char* what;
        window::PlayOptions options;
        std::string script;
        std::string error;
    };
    window::PlayOptions noScene;
    noScene.scene = "Nowhere";
    window::PlayOptions badRecord;
    badRecord.recordFile = "/nonexistent-dir/x.script";
    const Case cases[] = {
        {"a script error", {}, "wait soon\n", ":1: "},
        {"no such scene", noScene, "", "steeldune play: no scene named \"Nowhere\""},
        {"a recording that cannot be written", badRecord, "frames 1\n",
         "steeldune play: --record /nonexistent-dir/x.script: cannot open it for writing"},
    };
    for (const Case& c : cases) {
        RunResult r = Play(c.options, c.script);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    }
    int w = 0, h = 0;
    EXPECT_TRUE(window::ParseSize("640x480", w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    for (const char* bad : {"640", "x480", "640x", "640x480x2", "10x10", "99999x480", "-640x480", "640 x480"})
        EXPECT_FALSE(window::ParseSize(bad, w, h)) << bad;
}

// Every row of the key map names a key SDL knows, and README's key table shows the map.
TEST(KeyMapTest, EveryKeyIsAnSdlKeyAndTheReadmeShowsTheMap) {
    std::string expected;
    for (const app::KeyBinding& k : app::KeyMap()) {
        EXPECT_NE(SDL_GetKeyFromName(k.key), SDLK_UNKNOWN) << k.key;
        EXPECT_EQ(app::FindKey(k.key), &k) << k.key << " has one row";
        expected += std::string("| ") + k.key + " | " + k.help + " |\n";
    }
    std::ifstream in(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "README.md");
    std::string line, rows;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (!inTable) {
            inTable = line == "| key | what it does |";
            if (inTable) std::getline(in, line);
            continue;
        }
        if (line.empty() || line[0] != '|') break;
        rows += line + "\n";
    }
    EXPECT_EQ(rows, expected) << "README.md's key table should read:\n" << expected;
    EXPECT_EQ(app::FindKey("Q")->axis, std::string("Mouse X"));
    EXPECT_EQ(app::FindKey("K"), nullptr);
}

TEST(RecorderTest, TokensReadBackAsTheyWere) {
    struct Case {
        const char* text;
        const char* token;
    };
    const Case cases[] = {
        {"Vertical", "Vertical"}, {"Mouse X", "\"Mouse X\""}, {"", "\"\""},
        {"a\"b", "\"a\\\"b\""},   {"a\\b", "\"a\\\\b\""},     {"#key", "\"#key\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window::Recorder::Token(c.text), c.token) << c.text;
        std::vector<std::string> back = app::Tokenize("pref print " + window::Recorder::Token(c.text), "-", 1);
        ASSERT_EQ(back.size(), 3u) << c.text;
        EXPECT_EQ(back[2], c.text);
    }
}

// Inputs fall between the frames they came at; an autoplay line runs its own frames.
TEST(RecorderTest, InputsLandAtTheirFrames) {
    window::Recorder r(3, "Mission");
    auto prefs = store::PrefStore::OpenInMemory();
    prefs->SetInt("B", 2);
    prefs->SetFloat("A key", 0.5f);
    r.Start(*prefs);
    r.At(0, "key down W");
    r.At(10, "click 1 2");
    size_t bot = r.At(12, "autoplay 0");
    r.Replace(bot, "autoplay 1", 60);
    r.At(72, "key up W");
    r.Finish(100);
    EXPECT_EQ(r.Text(),
              "# steeldune run --seed 3 --scene Mission --data EMPTY --script FILE\n"
              "pref setf \"A key\" 0.5\n"
              "pref set B 2\n"
              "key down W\n"
              "frames 10\n"
              "click 1 2\n"
              "frames 2\n"
              "autoplay 1\n"
              "key up W\n"
              "frames 28\n");
}

}  // namespace
