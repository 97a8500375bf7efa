/*
 * Drives the scene runner end to end: each test writes scenes to a temporary folder, feeds the
 * runner a script and compares exit code, output and error text. Small probe components log what
 * they see or keep it in fields, so the effect of one script line can be read from a later one.
 * The expectations fix the exit codes: 0 for a good run, 1 when an expect line fails, 2 for a
 * script or usage error. Syntax errors are reported before anything runs, while a path that leads
 * nowhere is found only when its line is reached.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/store/PrefStore.h"
#include "tests/app/RunHarness.h"

namespace {

// A record inside a component's list, used for paths and printing that pass through an array
// element: entries[0].node on Probe leads to Canvas/Bar, and entries[1] has a null node.
struct ProbeEntry {
    engine::Ref<engine::Node> node;
    float weight = 0;
    // These names are the keys used in the scene JSON, in paths and in printed values, so renaming
    // one also means changing kScene and the expected text.
    static void Describe(engine::RecordBuilder<ProbeEntry>& r) {
        r.Field("node", &ProbeEntry::node).Field("weight", &ProbeEntry::weight);
    }
};

// The probe that scripts call and read. Frame counting rests on updates rising by one per Update;
// Add and AddAll raise the same counter without a frame, so a test that counts frames must not
// call them as well.
class RunProbe : public engine::Component {
   public:
    // Configured members take their values from the scene JSON, while updates is registered as a
    // plain field that scripts can print. An operation's name is what call and onClick refer to,
    // and its parameter type decides which arguments the script checker accepts.
    static void Describe(engine::ClassBuilder<RunProbe>& c) {
        c.Configured("speed", &RunProbe::speed)
            .Configured("message", &RunProbe::message)
            .Configured("target", &RunProbe::target)
            .Configured("entries", &RunProbe::entries)
            .Field("updates", &RunProbe::updates)
            .Op("Say", &RunProbe::Say)
            .Op("Boom", &RunProbe::Boom)
            .Op("Quit", &RunProbe::Quit)
            .Op("Go", &RunProbe::Go)
            .Op("Add", &RunProbe::Add)
            .Op("SetSpeed", &RunProbe::SetSpeed)
            .Op("AddAll", &RunProbe::AddAll);
    }
    float speed = 0;
    std::string message;
    engine::Ref<engine::Node> target;
    std::vector<ProbeEntry> entries;
    int updates = 0;

    void Say(std::string text) { Log(text); }
    // Raises an engine error on purpose. Probe has a single child, Nose, so index 99 gives the "it
    // has 1" in the expected message.
    void Boom() { GetNode().Child(99); }
    void Quit() { GetEngine().app.Quit(); }
    void Go(std::string scene) {
        Scenes().LoadScene(scene);
        // Logged right after the request to show that LoadScene does not switch at once: the
        // active scene is still the old one here.
        Log("still in " + Scenes().ActiveSceneName());
    }
    void Add(int n) { updates += n; }
    void SetSpeed(float v) { speed = v; }
    // Takes a list so that a script can pass a JSON array as an argument; [1,2] adds 3 to updates.
    void AddAll(std::vector<int> values) {
        for (int v : values) updates += v;
    }

   protected:
    // Logs the preference as it stands when the component is created, which shows whether a pref
    // line ran before or after the scene was built. Main holds two RunProbes, so one load of it
    // gives two of these lines.
    void Awake() override { Log("awake coins=" + std::to_string(Prefs().GetInt("TotalCoin"))); }
    void Update() override { ++updates; }
};

// Logs what each frame's input reads, and the links tapped on its label.
class InputProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<InputProbe>&) {}

   protected:
    // On a node without a LinkText no listener is added, so the probe can also sit on plain nodes.
    void Start() override {
        if (auto* label = GetNode().GetComponent<engine::LinkText>())
            label->onLinkClicked.AddListener(this, "Link", [this](const std::string& name) { Log("link " + name); });
    }
    // Puts everything read in one frame on one line, in a fixed order: key, axis, touches, mouse.
    // A frame with nothing to report logs nothing, so two neighbouring lines in the expected
    // output need not come from neighbouring frames.
    void Update() override {
        const engine::Input& in = GetInput();
        std::string line;
        if (in.GetKeyDown("Space")) line += " down";
        if (in.GetKey("Space")) line += " held";
        if (in.GetKeyUp("Space")) line += " up";
        // Scaled by ten and cut to an integer to keep the text short and exact: 0.5 gives axis=5.
        // A value smaller than 0.1 would show as axis=0.
        if (float v = in.GetAxis("Horizontal"); v != 0) line += " axis=" + std::to_string(int(v * 10));
        for (const auto& t : in.Touches())
            line +=
                " touch" + std::to_string(t.id) + "=" + std::to_string(int(t.phase)) + "@" + std::to_string(int(t.x));
        if (in.GetMouseButtonDown(1)) line += " mouse1down";
        if (!line.empty()) Log("frame" + line);
    }
};

// Catches what the runner's output stream has handed on (flushed) so far.
class FlushWatch : public std::streambuf {
   public:
    // Text waits in pending until a flush moves it to published, so published is what a reader of
    // the output could have seen at that moment.
    std::string pending, published;
    int syncs = 0;

   protected:
    // The buffer sets up no storage of its own, so single characters come here and longer writes
    // go to xsputn. Both append to pending, which keeps the text in order. Returning c tells the
    // stream that the character was taken.
    int overflow(int c) override {
        if (c != EOF) pending += char(c);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending.append(s, size_t(n));
        return n;
    }
    // Called when the stream is flushed. It counts even a flush with nothing pending, so syncs
    // also shows needless ones; returning 0 reports success.
    int sync() override {
        published += pending;
        pending.clear();
        ++syncs;
        return 0;
    }
};

// Gives a FlushProbe, which the engine creates from JSON, a way to the test's stream buffer. It
// must point to a live FlushWatch whenever Snapshot runs, since Snapshot reads through it
// directly.
const FlushWatch* watchedOutput = nullptr;

// Logs "tick" at update logAt and, one update later, notes what the output had flushed by then.
class FlushProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FlushProbe>& c) {
        c.Configured("logAt", &FlushProbe::logAt).Op("Snapshot", &FlushProbe::Snapshot);
    }
    // Updates are counted from 1, so the default of 0 logs no tick, yet update 1 then equals logAt
    // + 1 and still takes a snapshot.
    int logAt = 0;
    // Static so that the test can read it once the run is over. It also lasts from one run to the
    // next, so a test clears it before starting.
    static inline std::vector<std::string> snapshots;
    void Snapshot() { snapshots.push_back(watchedOutput->published); }

   protected:
    void Update() override {
        ++frame;
        if (frame == logAt) Log("tick");
        // Runs one update after the tick, before this frame has printed, so the tick is in the
        // snapshot only if the earlier frame was flushed on its own.
        if (frame == logAt + 1) Snapshot();
    }
    int frame = 0;
};

// Logs each update and quits the game at update quitAt.
class Ticker : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Ticker>& c) { c.Configured("quitAt", &Ticker::quitAt); }
    // Updates are counted from 1, so the default of 0 never quits the game.
    int quitAt = 0;

   protected:
    void Update() override {
        // Logged before the quit check, so the quitting frame still leaves its line in the output.
        Log("frame " + std::to_string(++frame));
        if (frame == quitAt) GetEngine().app.Quit();
    }
    int frame = 0;
};

// Paints its material with its texture, as the garage paints a tank.
class Painter : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Painter>& c) {
        c.Configured("material", &Painter::material)
            .Configured("texture", &Painter::texture)
            .Op("Paint", &Painter::Paint);
    }
    engine::MaterialRef material;
    engine::TextureRef texture;
    // Changes the material asset itself and not the node, which is why the new texture is still
    // there after another scene has been loaded.
    void Paint() { material->texture = texture.asset; }
};

// The Main scene. Its buttons cover the outcomes of a tap: Ok works, Off is inactive, Stuck is not
// interactable, Btn sits in a group with alpha 0, Away lies past the far corner of the screen, and
// Under is covered by Sheet, a later sibling that spans 350 to 550 over its 400 to 500. Children
// are numbered from 0, so the two nodes named Bar are #1 and #5; the second has no components.
// Reordering the nodes breaks the index paths in the tests.
const char* kScene = R"({"nodes": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Title", "components": [{"type": "Text", "text": "Hello\nworld \\ end"}]},
     {"name": "Bar", "position": [1, 2, 3], "components": [{"type": "Image", "fillAmount": 0.1}]},
     {"name": "Ok", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [0, 0, 100, 100]},
        {"type": "Button", "onClick": [{"target": "Probe", "component": "RunProbe", "op": "Say", "args": ["clicked"]}]}]},
     {"name": "Off", "active": false, "components": [{"type": "Button"}]},
     {"name": "Stuck", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [0, 100, 100, 200]}, {"type": "Button", "interactable": false}]},
     {"name": "Bar"},
     {"name": "Faded", "components": [{"type": "CanvasGroup", "alpha": 0}], "children": [
        {"name": "Btn", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [200, 0, 300, 100]}, {"type": "Button"}]}]},
     {"name": "Away", "components": [{"type": "RectLayout", "anchors": [1, 1, 1, 1], "offsets": [10, 10, 60, 60]}, {"type": "Button"}]},
     {"name": "Under", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [400, 0, 500, 100]}, {"type": "Button"}]},
     {"name": "Sheet", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [350, 0, 550, 100]}, {"type": "Image"}]}
  ]},
  {"name": "Probe", "position": [10, 0, 0], "children": [{"name": "Nose", "position": [0, 0, 1]}], "components": [{"type": "RunProbe", "speed": 1.5, "message": "hi",
     "target": "Canvas/Title", "entries": [{"node": "Canvas/Bar", "weight": 0.25}, {"node": null, "weight": 2}]}]},
  {"name": "Other", "components": [{"type": "RunProbe"}]},
  {"name": "Pad", "components": [{"type": "InputProbe"}, {"type": "LinkText", "text": "<link=\"terms\">Terms</link>"}]}
]})";

// Gives each test fresh scene and data folders, so files and preferences do not pass from one test
// to another. Several runs within one test do share both folders.
class RunnerTest : public ::testing::Test {
   protected:
    // The registry is global to the process, and these names must be in it before a scene that
    // uses them is read. The fixtures derived from this one inherit the function, so the same
    // registrations are made again for each of their suites.
    static void SetUpTestSuite() {
        engine::TypeRegistry::Global().Register<RunProbe>("RunProbe");
        engine::TypeRegistry::Global().Register<InputProbe>("InputProbe");
        engine::TypeRegistry::Global().Register<FlushProbe>("FlushProbe");
        engine::TypeRegistry::Global().Register<Ticker>("Ticker");
        engine::TypeRegistry::Global().Register<Painter>("Painter");
    }
    void SetUp() override {
        // The order of this list gives the indexes that load takes: Main is 0 and Second is 1. A
        // run that names no scene starts in Main.
        scenes.Write("build.json", R"({"scenes": ["Main", "Second"]})");
        scenes.Write("Main.json", kScene);
        scenes.Write("Second.json", R"({"nodes": [{"name": "Lone"}]})");
    }
    // The script is passed as text and not as a file, so error messages name it "-", as in "-:2:".
    RunResult Run(const std::string& script) { return RunScript(scenes.path, script, data.path); }
    // Adds a third scene, "Extra", and starts the run there.
    RunResult RunInExtra(const std::string& sceneJson, const std::string& script, int fps = 60) {
        // Replaces build.json for the rest of the test. Extra goes last, so the indexes of Main
        // and Second stay as they were.
        scenes.Write("build.json", R"({"scenes": ["Main", "Second", "Extra"]})");
        scenes.Write("Extra.json", sceneJson);
        return RunScript(scenes.path, script, data.path, "Extra", fps);
    }
    // For tests that set an option Run does not offer, such as a script file, a start scene or
    // another data folder.
    app::RunOptions Options() const {
        app::RunOptions opts;
        opts.scenes = scenes.path;
        opts.data = data.path;
        return opts;
    }
    TempDir scenes, data;
};

TEST_F(RunnerTest, PrintsEveryKindOfValue) {
    // The last line fails on purpose. Whether Canvas/#5 has a Text is known only once the scene
    // exists, so the ten lines before it must already have printed.
    RunResult r =
        Run("print scene\n"
            "print timescale\n"
            "print text Canvas/Title\n"
            "print active Canvas/Off\n"
            "print fill Canvas/Bar\n"
            "print pos Canvas/Bar\n"
            "print field Probe RunProbe.speed\n"
            "print field Probe RunProbe.entries\n"
            "print field Probe RunProbe.target\n"
            "print field Other RunProbe.target\n"
            "print field Canvas/#5 Text.enabled\n");
    EXPECT_EQ(r.code, 2) << "Canvas/#5 has no Text, which is a script error";
    // A node reference prints as a path. Title is the only child of that name and goes by it,
    // while Bar shares its name with a sibling and so prints as #1. Line breaks and backslashes
    // are escaped so that a value stays on one line.
    EXPECT_NE(
        r.out.find(
            "[current] Main\n"
            "[timescale] 1\n"
            "[text] Canvas/Title=Hello\\nworld \\\\ end\n"
            "[active] Canvas/Off=false\n"
            "[fill] Canvas/Bar=0.1\n"
            "[pos] Canvas/Bar=1 2 3\n"
            "[field] Probe RunProbe.speed=1.5\n"
            "[field] Probe RunProbe.entries=[{\"node\":\"Canvas/#1\",\"weight\":0.25},{\"node\":null,\"weight\":2}]\n"
            "[field] Probe RunProbe.target=\"Canvas/Title\"\n"
            "[field] Other RunProbe.target=null\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("-:11: no Text at \"Canvas/#5\""), std::string::npos) << r.err;
}

TEST_F(RunnerTest, WaitRunsCeilOfSecondsTimesFps) {
    // 0.5 s at 60 fps is 30 frames, and 3 more make 33. 0.01 s is 0.6 of a frame, which rounds up
    // to one and makes 34. The final wait 0 adds none, so the expect line still finds 34.
    RunResult r =
        Run("wait 0.5\nprint field Probe RunProbe.updates\nframes 3\nwait 0.01\nprint field Probe "
            "RunProbe.updates\nwait 0\n"
            "expect field Probe RunProbe.updates 34\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("RunProbe.updates=30\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("RunProbe.updates=34\n"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, TopPrefLinesRunBeforeTheScenesAreCreated) {
    // The comment and the blank line do not end the leading block of pref lines; print scene does.
    // The probes therefore awake with 7, and the 9 set afterwards shows only when the preference
    // is printed.
    RunResult r =
        Run("# prepare\n\npref set TotalCoin 7\npref setf Volume 0.5\npref print Volume\nprint scene\npref set "
            "TotalCoin 9\n"
            "pref print TotalCoin\npref print Nothing\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("[pref] Volume=0.5\n[scene] Main\n[log] awake coins=7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[pref] TotalCoin=9\n[pref] Nothing missing\n"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, ComponentPaths) {
    // @RunProbe#0 is the first RunProbe in the scene, the one on Probe. A field after it follows
    // that field's node reference, also through a list element. Stepping up with ".." from there
    // is not part of the path syntax, so the fourth line ends the run with exit 2.
    RunResult r =
        Run("print pos @RunProbe#0\n"
            "print text @RunProbe#0.target\n"
            "print fill @RunProbe#0.entries[0].node\n"
            "print active @RunProbe#0.target/..\n");
    EXPECT_NE(r.out.find("[pos] @RunProbe#0=10 0 0\n[text] @RunProbe#0.target=Hello\\nworld \\\\ end\n"
                         "[fill] @RunProbe#0.entries[0].node=0.1\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("-:4: unknown path \"@RunProbe#0.target/..\""), std::string::npos) << r.err;

    // Main has a RunProbe on Probe and another on Other, so a path without an index is ambiguous.
    // It is refused with the count and not settled by taking the first.
    RunResult several = Run("print pos @RunProbe\n");
    EXPECT_EQ(several.code, 2);
    EXPECT_NE(several.err.find("-:1: unknown path \"@RunProbe\": 2 components RunProbe"), std::string::npos)
        << several.err;
}

TEST_F(RunnerTest, ExpectFailuresAreReportedAndSetExitOne) {
    RunResult r =
        Run("expect scene Main\n"
            "expect scene Second\n"
            "expect text Canvas/Title \"Hello\\nworld \\\\\\\\ end\"\n"
            "expect fill Canvas/Bar 0.10001\n"
            "expect field Probe RunProbe.message \"hello\"\n"
            "expect pref TotalCoin missing\n"
            "expect pref TotalCoin 0\n"
            "tap Canvas/Ok\n"
            "expect log \"clicked\"\n"
            "expect log \"clicked\"\n"
            "expect noline \"[log] clicked\"\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("[fail] 2: expected Second, got Main\n"), std::string::npos) << r.out;
    // Values are compared in their printed form. The single backslash in the title prints as two,
    // and a quoted script token needs each of those doubled, hence four in the script.
    EXPECT_EQ(r.out.find("[fail] 3:"), std::string::npos) << r.out;
    // 0.10001 differs from the bar's 0.1 by only 0.00001, which is within the tolerance for
    // numbers.
    EXPECT_EQ(r.out.find("[fail] 4:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 5: expected \"hello\", got \"hi\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 7: expected 0, got missing\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 10: expected line [log] clicked, got none\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[fail] 11:"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, TapsThatDoNothingSayWhy) {
    // An ignored tap is reported with its reason but is not a script error, so the run goes on and
    // exits 0. The closing tap on Ok shows that a plain button still answers.
    RunResult r =
        Run("tap Canvas/Off\ntap Canvas/Stuck\ntap Canvas/Title\ntap Canvas/Faded/Btn\ntap Canvas/Away\ntap "
            "Canvas/Under\ntap Canvas/Ok\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("[tap] Canvas/Off ignored: inactive\n[tap] Canvas/Stuck ignored: not interactable\n"
                         "[tap] Canvas/Title ignored: no button\n[tap] Canvas/Faded/Btn ignored: not on screen\n"
                         "[tap] Canvas/Away ignored: not on screen\n[tap] Canvas/Under ignored: covered by "
                         "Canvas/Sheet\n[log] clicked\n"),
              std::string::npos)
        << r.out;
}

TEST_F(RunnerTest, CallsTypedOperationsAndReportsTheirFaults) {
    // A fault inside an operation becomes an [error] line and the script goes on, still with exit
    // 0. The final 5 also shows that call runs no frame, since an Update would have raised the
    // counter.
    RunResult r =
        Run("call Probe RunProbe.Add 5\ncall Probe RunProbe.Boom\ncall Probe RunProbe.Say \"two words\"\n"
            "expect field Probe RunProbe.updates 5\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("[error] RunProbe.Boom: child 99 of \"Probe\" does not exist (it has 1)\n[log] two words\n"),
              std::string::npos)
        << r.out;
    // An argument that does not fit the parameter type is a mistake in the script, so this exits
    // with 2, unlike the fault raised inside Boom.
    RunResult bad = Run("call Probe RunProbe.Add five\n");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("-:1: bad integer for an integer argument: \"five\""), std::string::npos) << bad.err;
}

TEST_F(RunnerTest, LoadsCompleteBeforeTheNextLineAndQuitEndsTheRun) {
    // The first load is requested by a component and the others by the script; in each case the
    // new scene is in place before the next line runs. load takes an index or a name, so load 0
    // and load Main both build Main anew, each time with two awake lines.
    RunResult r =
        Run("call Probe RunProbe.Go Second\nprint scene\nload 0\nload Main\nprint scene\ncall Probe RunProbe.Quit\n"
            "print scene\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("[log] still in Main\n[scene] Second\n[current] Second\n[scene] Main\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[scene] Main\n[log] awake coins=0\n[log] awake coins=0\n[current] Main\n[quit]\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.rfind("[current]"), r.out.find("[current] Main")) << "nothing runs after the game quit:\n" << r.out;
}

struct SyntaxCase {
    std::string script;
    std::string message;
};

// GoogleTest uses this to show a case. The cut at 60 characters matters because some scripts hold
// 200000 brackets.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.script.substr(0, 60); }

class RunnerSyntaxTest : public RunnerTest, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(RunnerSyntaxTest, IsRefusedBeforeAnythingRuns) {
    // The pref line is valid and leads the script, so it would be the first to take effect if
    // lines ran as they were read.
    RunResult r = Run("pref set TotalCoin 1\n" + GetParam().script);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "") << "nothing may run before the whole script is checked";
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // Opens the store again from the data folder to show that the leading pref line left nothing
    // on disk either.
    auto store = store::PrefStore::Open(data.path);
    EXPECT_FALSE(store->HasKey("TotalCoin"));
}

// The range cases lie past the limits. 35791395 s at 60 fps is 2147483700 frames, 53 above the
// largest 32-bit int. 4294967296 is 2^32 and would turn into 0 when cut to 32 bits, and 4294967297
// into 1, a valid mouse button. 1e39 fits a double but not a float, which ends near 3.4e38. The
// usage cases pin the exact wording, so a new form of a command means updating the lists here.
INSTANTIATE_TEST_SUITE_P(
    Errors, RunnerSyntaxTest,
    ::testing::Values(
        SyntaxCase{"jump 3\n", "-:2: unknown command \"jump\""}, SyntaxCase{"wait soon\n", "-:2: bad number for wait"},
        SyntaxCase{"wait\n", "-:2: usage: wait SECONDS"},
        SyntaxCase{"print text \"Canvas/Title\n", "-:2: unterminated quoted token"},
        SyntaxCase{"print field Probe Nope.x\n", "-:2: unknown component type \"Nope\""},
        SyntaxCase{"print static RunProbe.speed\n", "-:2: unknown static field \"speed\" of RunProbe"},
        SyntaxCase{"call Probe RunProbe.Add\n", "-:2: RunProbe.Add takes 1 argument(s), found 0"},
        SyntaxCase{"key hold Space\n", "-:2: usage: key down|up|press KEY"},
        // A key no reader could ever see.
        SyntaxCase{"key press escape\n", "-:2: unknown key \"escape\"; did you mean \"Escape\"?\n"},
        SyntaxCase{"frames 1\nkey down Enter\n",
                   "-:3: unknown key \"Enter\": a key goes by its name in the key table (Space, Escape, W, ...) or "
                   "by its code (27)\n"},
        SyntaxCase{"key up 2700\n", "-:2: unknown key \"2700\""},
        SyntaxCase{"expect active Probe yes\n", "-:2: expect active takes true or false"},
        // A wrong count quotes the forms that take the same arguments; a wrong verb, every form.
        SyntaxCase{"print scene x\n", "-:2: usage: print scene|timescale\n"},
        SyntaxCase{"print text Canvas/Title x\n", "-:2: usage: print text|active|fill|pos PATH\n"},
        SyntaxCase{"print nope\n",
                   "-:2: usage: print scene|timescale|text|active|fill|pos|field|static|material ...\n"},
        SyntaxCase{"pref setf Volume\n", "-:2: usage: pref setf KEY FLOAT\n"},
        SyntaxCase{"pref get Volume\n", "-:2: usage: pref set KEY INT | pref setf KEY FLOAT | pref print KEY\n"},
        SyntaxCase{"touch began 1\n", "-:2: usage: touch began|moved|stationary|ended X Y [ID]\n"},
        SyntaxCase{"face Probe 1 2\n", "-:2: usage: face PATH X Y Z | face PATH PATH\n"},
        SyntaxCase{"expect log a b\n", "-:2: usage: expect line|noline|log|nolog \"TEXT\"\n"},
        SyntaxCase{"expect\n",
                   "-:2: usage: expect "
                   "pref|scene|timescale|text|active|fill|field|static|material|line|noline|log|nolog ...\n"},
        SyntaxCase{"ads rewarded maybe\n", "-:2: usage: ads rewarded ready|none\n"},
        SyntaxCase{"ads\n", "-:2: usage: ads fill|rewarded|delay|fail|watch|close|location ...\n"},
        SyntaxCase{"ads fill banners on\n",
                   "-:2: unknown ad kind \"banners\": expected banner, rectangle, "
                   "interstitial, rewarded, native or location\n"},
        SyntaxCase{"ads fill banner yes\n", "-:2: usage: ads fill KIND on|off\n"},
        SyntaxCase{"ads delay -1\n", "-:2: ads delay takes seconds of 0 or more\n"},
        SyntaxCase{"ads fail location \"No fill\"\n",
                   "-:2: a location load fails with one of Internal, NoConnection, "
                   "NetworkFailure, NoAdFound, NotInitialized, TooManyRequests, "
                   "found \"No fill\"\n"},
        SyntaxCase{"ads watch half\n", "-:2: usage: ads watch complete|close|twice\n"},
        SyntaxCase{"ads close now\n", "-:2: usage: ads close\n"},
        SyntaxCase{"ads location init maybe\n", "-:2: usage: ads location init on|off\n"},
        // Numbers the runner could not honour: a cast would wrap them or make them infinite.
        SyntaxCase{"wait 1e30\n", "-:2: wait 1e30 runs more than 2147483647 frames at 60 fps"},
        SyntaxCase{"wait 35791395\n", "-:2: wait 35791395 runs more than 2147483647 frames at 60 fps"},
        SyntaxCase{"frames 4294967296\n", "-:2: frames takes an integer from 0 to 2147483647, found \"4294967296\""},
        SyntaxCase{"frames 99999999999999999999\n", "-:2: frames takes an integer from 0 to 2147483647"},
        SyntaxCase{"frames -1\n", "-:2: frames takes an integer from 0 to 2147483647, found \"-1\""},
        SyntaxCase{"load 4294967296\n", "-:2: load takes a scene index from 0 to 2147483647, found \"4294967296\""},
        SyntaxCase{"load -2\n", "-:2: load takes a scene index from 0 to 2147483647, found \"-2\""},
        SyntaxCase{"pref setf Volume 1e39\n", "-:2: pref setf takes a number within the float range, found \"1e39\""},
        SyntaxCase{"pref set TotalCoin 2147483648\n", "-:2: pref set takes an integer from -2147483648 to 2147483647"},
        SyntaxCase{"axis Horizontal -1e39\n", "-:2: axis takes a number within the float range"},
        SyntaxCase{"move Probe 0 1e39 0\n", "-:2: Y takes a number within the float range"},
        SyntaxCase{"face Probe 0 0 1e39\n", "-:2: Z takes a number within the float range"},
        SyntaxCase{"touch began 1e39 0\n", "-:2: touch X takes a number within the float range"},
        SyntaxCase{"touch began 1 2 4294967296\n", "-:2: touch ID takes an integer from 0 to 2147483647"},
        SyntaxCase{"touch began 1 2 -1\n", "-:2: touch ID takes an integer from 0 to 2147483647"},
        SyntaxCase{"mouse down 4294967297\n", "-:2: mouse button takes an integer from 0 to 2147483647"},
        SyntaxCase{"call Probe RunProbe.Add 4294967296\n",
                   "-:2: an integer argument takes an integer from -2147483648 to 2147483647"},
        SyntaxCase{"call Probe RunProbe.SetSpeed 1e39\n",
                   "-:2: a number argument takes a number within the float range"}));

// Text nested far deeper than the JSON library's recursion can take.
std::string DeepJson(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// 257 is the smallest depth refused, and DeepButAllowedJsonStillParses shows that 256 is accepted,
// so the two tests fix the limit from both sides. The cases cover the commands that take a JSON
// value: expect field, expect static and call.
INSTANTIATE_TEST_SUITE_P(DeepJson, RunnerSyntaxTest,
                         ::testing::Values(SyntaxCase{"expect field Probe RunProbe.entries " + DeepJson(100000) + "\n",
                                                      "-:2: the value nests deeper than 256 levels"},
                                           SyntaxCase{"expect static GlobalClass.TotalEnemies " + DeepJson(257) + "\n",
                                                      "-:2: the value nests deeper than 256 levels"},
                                           SyntaxCase{"call Probe RunProbe.AddAll " + DeepJson(100000) + "\n",
                                                      "-:2: the value nests deeper than 256 levels"}));

TEST_F(RunnerTest, InputLinesSetWhatTheNextFramesRead) {
    // A pressed key reads as down and held for one frame and as up in the next, so the third frame
    // logs nothing. The axis keeps its value until it is set again. A touch that began turns
    // stationary by itself when no line moves it, and an ended touch is seen for one frame and
    // then gone. The mouse press likewise shows once.
    RunResult r =
        Run("key press Space\nframes 3\n"
            "axis Horizontal 0.5\ntouch began 40 0 2\nframes 2\n"
            "touch moved 60 0 2\nmouse down 1\nframes 1\n"
            "touch ended 60 0 2\naxis Horizontal 0\nframes 2\n"
            "link Pad terms\n");
    EXPECT_EQ(r.code, 0) << r.err;
    // Phases: 0 began, 1 moved, 2 stationary, 3 ended.
    EXPECT_NE(r.out.find("[log] frame down held\n[log] frame up\n"
                         "[log] frame axis=5 touch2=0@40\n[log] frame axis=5 touch2=2@40\n"
                         "[log] frame axis=5 touch2=1@60 mouse1down\n"
                         "[log] frame touch2=3@60\n[log] link terms\n"),
              std::string::npos)
        << r.out;
}

// A script names a key by its name or its code, and the game reads the same key by either.
TEST_F(RunnerTest, AKeyNamedByItsCodeIsTheKeyOfThatName) {
    // The second press begins by name and ends by code, which releases the key only if both lead
    // to the same one. The third of the three frames is quiet and leaves no line.
    RunResult r = Run("key press 32\nframes 3\nkey down Space\nframes 1\nkey up 32\nframes 2\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[log] frame down held\n[log] frame up\n[log] frame down held\n[log] frame up\n"),
              std::string::npos)
        << r.out;
}

TEST_F(RunnerTest, ClicksPressWhatTheHitTestFindsInTheNextFramesInputStep) {
    TempDir dir;
    dir.Write("build.json", R"({"boot": "Boot.json", "scenes": ["Main"]})");
    // Builds the JSON of one button. With all anchors at 0 the offsets are its screen rectangle,
    // so the click points below can be checked against them. The calls text goes into the onClick
    // list as it is, so several entries need commas between them.
    auto button = [](const std::string& name, const std::string& rect, const std::string& calls) {
        return R"({"name": ")" + name + R"(", "components": [
            {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": )" +
               rect + R"(},
            {"type": "Button", "onClick": [)" +
               calls + "]}]}";
    };
    // Builds one onClick entry that logs a text, so the log tells which button was pressed.
    auto say = [](const std::string& probe, const std::string& text) {
        return R"({"target": ")" + probe + R"(", "component": "RunProbe", "op": "Say", "args": [")" + text + R"("]})";
    };
    // Offer covers the same rectangle as UnderOffer in Main. The click at 550.5 550 must press
    // Offer alone, which is why "under offer" may never be logged.
    dir.Write("Boot.json", R"({"nodes": [
        {"name": "BootProbe", "components": [{"type": "RunProbe"}]},
        {"name": "BootCanvas", "components": [{"type": "Canvas"}], "children": [
            )" + button("Offer", "[500, 500, 600, 600]", say("BootProbe", "offer")) +
                               R"(
        ]}]})");
    // Panel spans 400 to 900 by 200 to 500 and so covers Under; it has an Image but no Button, and
    // a click on it is reported as not interactable. Left logs and then hides Panel, after which
    // the same click at 650 350 reaches Under. Panel has to come after Under in the list to lie on
    // top of it.
    dir.Write("Main.json",
              R"({"nodes": [
        {"name": "Probe", "components": [{"type": "RunProbe"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            )" +
                  button("Left", "[0, 0, 200, 100]",
                         say("Probe", "left") + R"(, {"target": "Canvas/Panel", "component": "Node", "op": "SetActive",
                                                     "args": [false]})") +
                  R"(,
            )" + button("Under", "[600, 300, 700, 400]", say("Probe", "under")) +
                  R"(,
            {"name": "Panel", "components": [
                {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [400, 200, 900, 500]}, {"type": "Image"}]},
            )" + button("UnderOffer", "[500, 500, 600, 600]", say("Probe", "under offer")) +
                  R"(
        ]}]})");
    // A click line only queues the click: the first noline passes because no frame has run yet.
    // Three clicks are then handled in a single frame, each with its own result.
    RunResult r = RunScript(dir.path,
                            "click 650 350\n"
                            "expect noline \"[click] 650 350 ignored: not interactable\"\n"
                            "frames 1\n"
                            "expect line \"[click] 650 350 ignored: not interactable\"\n"
                            "click 1200 700\nclick 550.5 550\nclick 50 50\nframes 1\n"
                            "expect line \"[click] 1200 700 ignored: nothing there\"\n"
                            "expect log \"offer\"\nexpect log \"left\"\nexpect active Canvas/Panel false\n"
                            "click 650 350\nframes 1\nexpect log \"under\"\n"
                            "expect nolog \"under offer\"\n",
                            data.path);
    EXPECT_EQ(r.code, 0) << r.out << r.err;

    RunResult missing = RunScript(dir.path, "click 10\n", data.path);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("-:1: usage: click X Y"), std::string::npos) << missing.err;
    RunResult word = RunScript(dir.path, "click left 10\n", data.path);
    EXPECT_EQ(word.code, 2);
    EXPECT_NE(word.err.find("-:1: bad number for click X: \"left\""), std::string::npos) << word.err;
}

TEST_F(RunnerTest, MoveAndFaceActInWorldSpace) {
    // Probe is moved to the origin first, so the direction it faces is simply that of the target
    // point: 5 0 0 lies along +X, and Bar, now at 0 0 -3, along -Z. Bar must be moved before it
    // serves as a target.
    RunResult r =
        Run("move Canvas/Bar 0 0 -3\nprint pos Canvas/Bar\nmove Probe 0 0 0\nface Probe 5 0 0\nprint pos Probe/Nose\n"
            "face Probe Canvas/Bar\nprint pos Probe/Nose\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[pos] Canvas/Bar=0 0 -3\n"), std::string::npos) << r.out;
    // The nose sits one unit ahead of the probe, so it shows where the probe faces.
    std::vector<engine::Vec3> noses;
    for (size_t at = r.out.find("[pos] Probe/Nose="); at != std::string::npos;
         at = r.out.find("[pos] Probe/Nose=", at + 1)) {
        // 17 is the length of the searched text "[pos] Probe/Nose=", so reading starts at the
        // first coordinate.
        std::istringstream in(r.out.substr(at + 17));
        engine::Vec3 v;
        in >> v.x >> v.y >> v.z;
        noses.push_back(v);
    }
    ASSERT_EQ(noses.size(), 2u) << r.out;
    // Compared as numbers and not as text, because a rotated position carries small rounding
    // errors.
    for (auto [got, want] : {std::pair{noses[0], engine::Vec3{1, 0, 0}}, std::pair{noses[1], engine::Vec3{0, 0, -1}}}) {
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
        EXPECT_NEAR(got.z, want.z, 1e-5);
    }
}

TEST_F(RunnerTest, UnknownPathIsAScriptErrorNamingTheLine) {
    RunResult r = Run("print scene\nprint active Canvas/Nope\nprint scene\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("-:2: unknown path \"Canvas/Nope\": no child \"Nope\" under \"Canvas\""), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.substr(r.out.find("[current]")), "[current] Main\n");
}

TEST_F(RunnerTest, DeepButAllowedJsonStillParses) {
    // The value is accepted at exactly 256 levels and then simply differs from the real entries,
    // which is a failed expectation with exit 1 and not a script error with exit 2.
    RunResult r = Run("call Probe RunProbe.AddAll [1,2]\nexpect field Probe RunProbe.entries " + DeepJson(256) + "\n");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.out.find("[fail] 2: expected " + DeepJson(256) + ", got"), std::string::npos) << r.out.substr(0, 300);
}

TEST_F(RunnerTest, OutputIsFlushedAfterEachLineAndEachFrameThatPrinted) {
    FlushWatch watch;
    std::ostream out(&watch);
    watchedOutput = &watch;
    FlushProbe::snapshots.clear();
    scenes.Write("build.json", R"({"scenes": ["Main", "Second", "Extra"]})");
    scenes.Write("Extra.json", R"({"nodes": [{"name": "F", "components": [{"type": "FlushProbe", "logAt": 5}]}]})");
    app::RunOptions opts = Options();
    opts.scene = "Extra";
    opts.scriptFile = "-";
    // The first snapshot comes from the call line, straight after a print and with no frame
    // between. The second comes from the probe at update 6, one after its tick at update 5. wait 1
    // runs 60 frames, enough to reach both.
    std::istringstream in("print scene\ncall F FlushProbe.Snapshot\nwait 1\nprint scene\n");
    std::ostringstream err;
    int code = app::RunCommand(opts, in, out, err);
    // Cleared before the checks because watch is local to this test and a failing ASSERT returns
    // from it at once.
    watchedOutput = nullptr;
    EXPECT_EQ(code, 0) << err.str();
    ASSERT_EQ(FlushProbe::snapshots.size(), 2u);
    EXPECT_EQ(FlushProbe::snapshots[0], "[scene] Extra\n[current] Extra\n")
        << "a script line's output is out before the next line";
    EXPECT_EQ(FlushProbe::snapshots[1], "[scene] Extra\n[current] Extra\n[log] tick\n")
        << "a line printed in a frame of a wait is out before the next frame";
    EXPECT_EQ(watch.pending, "");
    EXPECT_EQ(watch.published, "[scene] Extra\n[current] Extra\n[log] tick\n[current] Extra\n");
    // 60 frames of the wait print once: quiet frames do not flush.
    EXPECT_LE(watch.syncs, 6);
}

TEST_F(RunnerTest, ADirectoryAsTheScriptIsAUsageError) {
    app::RunOptions opts = Options();
    // The scenes folder serves as a path that exists but is not a file.
    opts.scriptFile = scenes.path.string();
    RunResult r = RunWithOptions(opts, "");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "steeldune run: --script " + scenes.path.string() + " is a directory, expected a script file\n");
}

TEST_F(RunnerTest, NewlinesInNamesStayInsideTheirErrorLine) {
    TempDir dir;
    // The name holds a real line break. Messages must show it as a backslash and an n, or one
    // error would spread over two lines and no longer read as file, line and text.
    dir.Write("two\nlines.script", "print scene\njump\n");
    app::RunOptions opts = Options();
    opts.scriptFile = (dir.path / "two\nlines.script").string();
    EXPECT_EQ(RunWithOptions(opts, "").err, dir.path.string() + "/two\\nlines.script:2: unknown command \"jump\"\n");

    opts.scriptFile = (dir.path / "no\nfile.script").string();
    EXPECT_EQ(RunWithOptions(opts, "").err, dir.path.string() + "/no\\nfile.script:0: cannot read the script\n");

    opts = Options();
    opts.scene = "No\nSuch";
    RunResult scene = RunWithOptions(opts, "");
    EXPECT_EQ(scene.code, 2);
    EXPECT_EQ(scene.err,
              "steeldune run: no scene named \"No\\nSuch\" in " + (scenes.path / "build.json").string() + "\n");

    // A file in place of the data folder keeps the store from opening. The test leaves the wording
    // of that message open and checks that the name is escaped and that the text holds exactly one
    // line break.
    dir.Write("da\nta", "a file where the data folder should be");
    opts = Options();
    opts.data = dir.path / "da\nta";
    RunResult store = RunWithOptions(opts, "");
    EXPECT_EQ(store.code, 2);
    EXPECT_NE(store.err.find("da\\nta"), std::string::npos) << store.err;
    EXPECT_EQ(std::count(store.err.begin(), store.err.end(), '\n'), 1) << store.err;

    // The path in the script reaches the node by its component type, so the node's own name enters
    // the message only from the scene file and has to be escaped there too.
    RunResult node = RunInExtra(R"({"nodes": [{"name": "Two\nLines", "components": [{"type": "InputProbe"}]}]})",
                                "print active @InputProbe/Nope\n");
    EXPECT_EQ(node.code, 2);
    EXPECT_EQ(node.err, "-:1: unknown path \"@InputProbe/Nope\": no child \"Nope\" under \"Two\\nLines\"\n");
}

TEST_F(RunnerTest, SceneNamesWithNewlinesPrintEscaped) {
    // A scene can be listed as an object with a name and a file, which lets the name differ from
    // the file's and hold a line break.
    scenes.Write("build.json", R"({"scenes": ["Main", {"name": "Two\nLines", "file": "Second.json"}]})");
    // The expect line passes when it gives the name with \n in quotes, the way it is printed.
    RunResult r = Run("load 1\nprint scene\nexpect scene Main\nexpect scene \"Two\\nLines\"\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("[current] Two\\nLines\n[fail] 3: expected Main, got Two\\nLines\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("[fail] 4:"), std::string::npos) << r.out;
}

// One wait of the given seconds at the given rate, with the number of updates it must produce.
struct WaitCase {
    double seconds;
    int fps;
    int frames;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << "wait " << c.seconds << " at " << c.fps << " fps"; }

class RunnerWaitTest : public RunnerTest, public ::testing::WithParamInterface<WaitCase> {};

// ceil(S x fps - 1e-9): rounding to nearest, truncating or leaving out the 1e-9 each miss a case.
TEST_P(RunnerWaitTest, RunsTheCeilingOfSecondsTimesFps) {
    // The stream writes six significant digits by default, which is enough for the listed seconds
    // to reach the script unchanged.
    std::ostringstream script;
    script << "wait " << GetParam().seconds << "\nprint field Probe RunProbe.updates\n";
    RunResult r = RunScript(scenes.path, script.str(), data.path, "", GetParam().fps);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[field] Probe RunProbe.updates=" + std::to_string(GetParam().frames) + "\n"),
              std::string::npos)
        << script.str() << r.out;
}

// 0.02 x 60 is 1.2 and must give 2, where rounding or cutting off gives 1. 0.14 x 50 and 0.28 x 25
// come out a hair above 7 in floating point, so a bare ceiling would give 8. 0.1 x 60 is a plain
// 6, and 0 runs no frame.
INSTANTIATE_TEST_SUITE_P(Frames, RunnerWaitTest,
                         ::testing::Values(WaitCase{0.02, 60, 2}, WaitCase{0.14, 50, 7}, WaitCase{0.28, 25, 7},
                                           WaitCase{0.1, 60, 6}, WaitCase{0, 60, 0}));

TEST_F(RunnerTest, ExpectPrefComparesFloatsWithinTolerance) {
    RunResult r =
        Run("pref setf Volume 0.5\nexpect pref Volume 0.7\nexpect pref Volume 0.50005\nexpect pref Volume 0.5002\n"
            "pref set Lives 3\nexpect pref Lives 3.00005\nexpect pref Lives 3.0002\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("[fail] 2: expected 0.7, got 0.5\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[fail] 3:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 4: expected 0.5002, got 0.5\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[fail] 6:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 7: expected 3.0002, got 3\n"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, TheActiveScenesRootsComeBeforeTheBootScenes) {
    scenes.Write("build.json", R"({"boot": "Boot.json", "scenes": ["Main", "Second"]})");
    // Canvas and Title exist here as well as in Main, so searching the boot scene first would
    // print "boot title".
    scenes.Write("Boot.json", R"({"nodes": [{"name": "Canvas", "children": [
        {"name": "Title", "components": [{"type": "Text", "text": "boot title"}]},
        {"name": "BootOnly", "components": [{"type": "Text", "text": "from boot"}]}]}]})");
    RunResult r = Run("print text Canvas/Title\nprint text @RunProbe#0.target\nprint text Canvas/BootOnly\n");
    EXPECT_NE(r.out.find("[text] Canvas/Title=Hello\\nworld \\\\ end\n"), std::string::npos) << "a runner path\n"
                                                                                             << r.out;
    EXPECT_NE(r.out.find("[text] @RunProbe#0.target=Hello\\nworld \\\\ end\n"), std::string::npos)
        << "a scene reference\n"
        << r.out;
    // The first of the same-named roots is the one searched: the boot scene's Canvas is not reached by name.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("-:3: unknown path \"Canvas/BootOnly\""), std::string::npos) << r.err;
}

TEST_F(RunnerTest, ComponentPathsIncludeInactiveNodes) {
    RunResult r = RunInExtra(R"({"nodes": [
        {"name": "Hidden", "active": false, "components": [{"type": "InputProbe"}]},
        {"name": "Folder", "active": false, "children": [{"name": "Inner", "components": [{"type": "InputProbe"}]}]}]})",
                             "print active @InputProbe#0\nprint active @InputProbe#1\nprint active @InputProbe\n");
    // The printed value is the node's own flag: Inner is on, although its parent Folder is off.
    // The numbering follows the scene, so Hidden is #0 and Inner is #1.
    EXPECT_NE(r.out.find("[active] @InputProbe#0=false\n[active] @InputProbe#1=true\n"), std::string::npos)
        << r.out << r.err;
    // Inactive nodes count here too, so the path without an index is ambiguous even though neither
    // component is on an active node.
    EXPECT_NE(r.err.find("-:3: unknown path \"@InputProbe\": 2 components InputProbe"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, AQuitDuringAWaitStopsTheRunAtThatFrame) {
    // wait 10 asks for 600 frames, but the quit in the third update ends the wait and drops the
    // print after it. The whole output is compared, so a fourth frame would fail the test.
    RunResult r = RunInExtra(R"({"nodes": [{"name": "T", "components": [{"type": "Ticker", "quitAt": 3}]}]})",
                             "print scene\nwait 10\nprint scene\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "[scene] Extra\n[current] Extra\n[log] frame 1\n[log] frame 2\n[log] frame 3\n[quit]\n");
}

TEST_F(RunnerTest, MaterialsPrintTheTextureTheyWearInEveryScene) {
    // Hull starts with Sand and Painter gives it Snow. Bare has no texture, which prints as none.
    scenes.Write("build.json", R"({"scenes": ["Main", "Second", "Extra"], "assets": {"textures": ["Sand", "Snow"],
        "materials": {"Hull": {"texture": "Sand"}, "Bare": {}}}})");
    scenes.Write("Extra.json", R"({"nodes": [{"name": "P", "components": [{"type": "Painter", "material": "Hull",
        "texture": "Snow"}]}]})");
    RunResult r = RunScript(scenes.path,
                            "print material Hull\nprint material Bare\ncall P Painter.Paint\nload Main\n"
                            "expect material Hull Snow\nexpect material Hull Sand\nexpect material Bare none\n",
                            data.path, "Extra");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.out.find("[material] Hull=Sand\n[material] Bare=none\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 6: expected Sand, got Snow\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[fail] 5:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[fail] 7:"), std::string::npos) << r.out;

    RunResult unknown = RunScript(scenes.path, "print material Nope\n", data.path, "Extra");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("-:1: no material named \"Nope\" in the assets"), std::string::npos) << unknown.err;
}

TEST_F(RunnerTest, OnlyLinksTheTextMarksCanBeTapped) {
    // A link's name may stand with or without quotes. Names are matched with regard to case, so
    // Terms finds nothing, and neither does link, which is only the tag's word. A link that is not
    // there is reported and the script goes on.
    RunResult r = RunInExtra(R"({"nodes": [{"name": "Pad", "components": [{"type": "InputProbe"},
        {"type": "LinkText", "text": "Read the <link=terms>terms</link> and <link=\"privacy\">privacy</link>; terms"}]}]})",
                             "link Pad terms\nlink Pad privacy\nlink Pad Terms\nlink Pad link\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[log] link terms\n[log] link privacy\n[link] Pad Terms ignored: no such link\n"
                         "[link] Pad link ignored: no such link\n"),
              std::string::npos)
        << r.out;
}

class RunnerWrappingPathTest : public RunnerTest, public ::testing::WithParamInterface<const char*> {};

// 18446744073709551616 is 2^64: read into a 64-bit index it would wrap to #0.
TEST_P(RunnerWrappingPathTest, IsAnError) {
    std::string path = GetParam();
    RunResult r = Run("print active " + path + "\n");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(r.out.find("[active]"), std::string::npos) << r.out;
    // rfind from position 0 matches only at the start, so the error text must begin with the
    // script line.
    EXPECT_EQ(r.err.rfind("-:1: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\"" + path + "\""), std::string::npos) << r.err;
}

// An index can stand after the component type, as a child step or inside a list, and each place
// has a case. The last number is far beyond 2^64, so a check for that one value alone would not be
// enough.
INSTANTIATE_TEST_SUITE_P(Runner, RunnerWrappingPathTest,
                         ::testing::Values("@RunProbe#18446744073709551616", "@RunProbe#0/#18446744073709551616",
                                           "@RunProbe#0.entries[18446744073709551616].node",
                                           "@RunProbe#0/#99999999999999999999999"));

// Plain paths are read by engine::FindPath; enable these once it refuses an index past SIZE_MAX.
INSTANTIATE_TEST_SUITE_P(SceneFindPath, RunnerWrappingPathTest,
                         ::testing::Values("Canvas/#18446744073709551616", "#18446744073709551616/Title"));

}  // namespace
