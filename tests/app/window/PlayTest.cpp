#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>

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
using windowtest::PixelAt;
using windowtest::Rgb;

const std::filesystem::path kFixtureScenes =
    std::filesystem::path(STEELDUNE_SOURCE_DIR) / "tests/app/window/fixtures/scenes";
const std::filesystem::path kGameScenes = std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes";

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

// A person's devices: each event is pushed on the window's thread just before the frame it is due
// in, so it reaches that frame's input step however loaded the machine is.
class Person {
   public:
    struct Act {
        uint64_t frame;  // the frames begun before it comes in
        SDL_Event event;
    };
    explicit Person(std::vector<Act> acts) : acts(std::move(acts)) {}

    std::function<void(uint64_t)> Hands() {
        return [this](uint64_t framesBegun) {
            while (next < acts.size() && acts[next].frame <= framesBegun) SDL_PushEvent(&acts[next++].event);
        };
    }
    bool Done() const { return next == acts.size(); }

   private:
    std::vector<Act> acts;
    size_t next = 0;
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
    // W held a while, the fire button clicked, P for the pause button.
    Person person({{2, Key(SDLK_w, true)},
                   {6, Mouse(1190, 660, true)},
                   {6, Mouse(1190, 660, false)},
                   {10, Key(SDLK_w, false)},
                   {12, Key(SDLK_p, true)},
                   {15, Key(SDLK_p, false)}});
    options.beforeFrame = person.Hands();
    RunResult window = Play(options, script);
    EXPECT_TRUE(person.Done()) << "the session ended before every input came";
    ASSERT_EQ(window.code, 0) << window.err;
    EXPECT_NE(window.out.find("[timescale] 0"), std::string::npos) << "P paused the game:\n" << window.out;
    EXPECT_NE(window.out.find("[active] Canvas/Fired=true"), std::string::npos) << "the click fired:\n" << window.out;

    std::string recorded = ReadText(options.recordFile);
    std::vector<std::string> lines = Lines(recorded);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "# steeldune run --seed 7 --scene Mission --data EMPTY --script FILE");
    for (const char* expected : {"pref set LevelNo 1", "pref setf Volume 0.25", "key down W", "axis Vertical 1",
                                 "key up W", "axis Vertical 0", "click 1190 660", "move Tank 1 0 2", "print pos Tank"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << " in\n" << recorded;
    // Each input is written at the frame it came in.
    const std::string inputs =
        "pref setf Volume 0.25\nframes 2\nkey down W\naxis Vertical 1\nframes 4\nmouse down 0\nclick 1190 660\n"
        "mouse up 0\nframes 4\nkey up W\naxis Vertical 0\nframes 2\nkey down P\nclick 1225 145\nframes 3\nkey up P\n"
        "frames 15\nprint timescale\n";
    EXPECT_NE(recorded.find(inputs), std::string::npos) << "in\n" << recorded;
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

// The start of level 1 of the real mission, past its intro, for a window script.
const std::string kLevel1InPlay =
    "pref set LevelNo 1\n"
    "pref set GP_Tutorial 1\n"
    "load Mission\n"
    "wait 0.2\n"
    "tap CutScene/IntroCanvas/SkipBtn\n"
    "wait 3.5\n";

window::PlayOptions GameScenes() {
    window::PlayOptions options;
    options.scenes = kGameScenes;
    return options;
}

// A screenshot of level 1 in play shows the world in 3D behind the player's tank and the dashboard
// over it; under the headless runner the command only says it was skipped.
TEST_F(PlayTest, AScreenshotShowsLevel1InPlay) {
    std::string file = (dir.path / "mission.png").string();
    RunResult r = Play(GameScenes(), kLevel1InPlay +
                                         "move Players/Tank_0 22 0 14\nwait 0.3\nprint field GameCamera "
                                         "TankKit::MainCamera.distance\nscreenshot " +
                                         file + "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_NE(r.out.find("[screenshot] " + file + " saved"), std::string::npos) << r.out;
    ASSERT_NE(r.out.find("TankKit::MainCamera.distance=8"), std::string::npos) << r.out;
    window::Pixels p;
    std::string why;
    ASSERT_TRUE(window::ReadPng(file, p, why)) << why;
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);

    // The chase camera looks over the tank from behind: its hull (Jackal_Factory, olive) below the
    // middle of the picture, the sand's noise around it, the sky above the horizon, and the world
    // only below the banner across the top.
    auto olive = [](Rgb c) { return c.g > c.b + 15 && c.g >= c.r && c.g > 60; };
    auto sandy = [](Rgb c) { return c.r > 140 && c.r > c.b + 40 && c.g > c.b; };
    EXPECT_TRUE(olive(PixelAt(p, 640, 450))) << "the tank's hull: " << PixelAt(p, 640, 450);
    EXPECT_TRUE(sandy(PixelAt(p, 300, 450))) << "the sand: " << PixelAt(p, 300, 450);
    EXPECT_TRUE(sandy(PixelAt(p, 1000, 600))) << "the sand: " << PixelAt(p, 1000, 600);
    Rgb sky = PixelAt(p, 900, 100);
    EXPECT_TRUE(sky.b >= sky.r && sky.b > 150) << "the sky: " << sky;
    EXPECT_TRUE(Near(PixelAt(p, 900, 20), {246, 240, 214})) << "the banner: " << PixelAt(p, 900, 20);
    EXPECT_TRUE(Near(PixelAt(p, 1185, 650), {82, 100, 140})) << "the round fire button: " << PixelAt(p, 1185, 650);

    RunResult headless = RunScript(kFixtureScenes, "screenshot " + file + "\n", dir.path / "data2");
    EXPECT_EQ(headless.out, "[scene] Mission\n[screenshot] " + file + " skipped: headless\n");
}

// Winning level 1 shows an interstitial; once it is closed, the success panel over the dimmed field
// with its three buttons.
TEST_F(PlayTest, TheSuccessPanelOfLevel1Shows) {
    std::string file = (dir.path / "success.png").string();
    RunResult r = Play(GameScenes(), kLevel1InPlay +
                                         "call @GamePlayController GamePlayController.LevWin\nwait 0.5\n"
                                         "ads close\nwait 0.5\n"
                                         "expect active Canvas/Panels/Success true\nscreenshot " +
                                         file + "\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    window::Pixels p;
    std::string why;
    ASSERT_TRUE(window::ReadPng(file, p, why)) << why;
    // The buttons' sprites have no art yet: they draw in the tones their names pick (green, blue, grey).
    struct Spot {
        const char* what;
        int x, y;
        Rgb colour;
    };
    for (const Spot& s : {Spot{"the panel", 360, 600, {34, 37, 43}}, Spot{"Next", 540, 470, {51, 158, 77}},
                          Spot{"Restart", 420, 570, {51, 107, 199}}, Spot{"Home", 680, 570, {115, 117, 122}}})
        EXPECT_TRUE(Near(PixelAt(p, s.x, s.y), s.colour)) << s.what << ": " << PixelAt(p, s.x, s.y);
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

// Every row of the key map names a key SDL knows by the engine's name for it, every key the
// engine knows has its row, and README's key table shows the map.
TEST(KeyMapTest, EveryKeyIsAnSdlKeyAndTheReadmeShowsTheMap) {
    std::string expected;
    for (const app::KeyBinding& k : app::KeyMap()) {
        const std::string name(k.key->name);
        EXPECT_NE(SDL_GetKeyFromName(name.c_str()), SDLK_UNKNOWN) << name;
        EXPECT_EQ(app::FindKey(name), &k) << name << " has one row";
        expected +=
            "| " + name + " | " + std::to_string(k.key->code) + " | " + app::Readers(k) + " | " + k.help + " |\n";
    }
    for (const engine::KeyIdentity& id : engine::kKeyIdentities)
        EXPECT_NE(app::FindKey(id.name), nullptr) << id.name << " has a row in the key map";
    std::ifstream in(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "README.md");
    std::string line, rows;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (!inTable) {
            inTable = line == "| key | code | read by | what it does |";
            if (inTable) std::getline(in, line);
            continue;
        }
        if (line.empty() || line[0] != '|') break;
        rows += line + "\n";
    }
    EXPECT_EQ(rows, expected) << "README.md's key table should read:\n" << expected;
    EXPECT_EQ(app::FindKey("Q")->axis, std::string("Mouse X"));
    EXPECT_EQ(app::FindKey("K"), nullptr);
    EXPECT_EQ(app::Readers(*app::FindKey("W")), "game, axis");
    EXPECT_EQ(app::Readers(*app::FindKey("Tab")), "game, tap");
    EXPECT_EQ(app::Readers(*app::FindKey("Escape")), "game");
    EXPECT_EQ(app::Readers(*app::FindKey("F9")), "window");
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
    size_t bot = r.Pending(12, "autoplay 0");
    r.Replace(bot, "autoplay 1", 60);
    r.At(72, "key up W");
    std::string why;
    ASSERT_TRUE(r.Finish(100, why)) << why;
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

// A session that never finishes (a crash, a kill) leaves every line that was final in the file;
// the bot's stretch, and what follows it, reach the file when the bot hands back.
TEST(RecorderTest, TheFileHoldsEachLineAsSoonAsItIsFinal) {
    TempDir dir;
    std::filesystem::path file = dir.path / "session.script";
    window::Recorder r(1, "Mission");
    std::string why;
    ASSERT_TRUE(r.Open(file, why)) << why;
    auto prefs = store::PrefStore::OpenInMemory();
    prefs->SetInt("LevelNo", 1);
    r.Start(*prefs);
    r.At(5, "key down W");
    const std::string head =
        "# steeldune run --seed 1 --scene Mission --data EMPTY --script FILE\npref set LevelNo 1\n";
    EXPECT_EQ(ReadText(file), head + "frames 5\nkey down W\n");
    size_t bot = r.Pending(8, "autoplay 0");
    r.At(20, "key up W");
    EXPECT_EQ(ReadText(file), head + "frames 5\nkey down W\n") << "held behind the bot's stretch";
    r.Replace(bot, "autoplay 0.2", 12);
    EXPECT_EQ(ReadText(file), head + "frames 5\nkey down W\nframes 3\nautoplay 0.2\nkey up W\n");
    ASSERT_TRUE(r.Finish(30, why)) << why;
    EXPECT_EQ(ReadText(file), r.Text());
    EXPECT_EQ(r.Text(), head + "frames 5\nkey down W\nframes 3\nautoplay 0.2\nkey up W\nframes 10\n");
}

}  // namespace
