#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/store/PrefStore.h"
#include "tests/app/RunHarness.h"

namespace {

struct ProbeEntry {
    engine::Ref<engine::Node> node;
    float weight = 0;
    static void Describe(engine::RecordBuilder<ProbeEntry>& r) { r.Field("node", &ProbeEntry::node).Field("weight", &ProbeEntry::weight); }
};

class RunProbe : public engine::Component {
   public:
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
            .Op("Add", &RunProbe::Add);
    }
    float speed = 0;
    std::string message;
    engine::Ref<engine::Node> target;
    std::vector<ProbeEntry> entries;
    int updates = 0;

    void Say(std::string text) { Log(text); }
    void Boom() { GetNode().Child(99); }
    void Quit() { GetEngine().app.Quit(); }
    void Go(std::string scene) {
        Scenes().LoadScene(scene);
        Log("still in " + Scenes().ActiveSceneName());
    }
    void Add(int n) { updates += n; }

   protected:
    void Awake() override { Log("awake coins=" + std::to_string(Prefs().GetInt("TotalCoin"))); }
    void Update() override { ++updates; }
};

// Logs what each frame's input reads, and the links tapped on its label.
class InputProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<InputProbe>&) {}

   protected:
    void Start() override {
        if (auto* label = GetNode().GetComponent<engine::LinkText>())
            label->onLinkClicked.AddListener(this, "Link", [this](const std::string& name) { Log("link " + name); });
    }
    void Update() override {
        const engine::Input& in = GetInput();
        std::string line;
        if (in.GetKeyDown("Space")) line += " down";
        if (in.GetKey("Space")) line += " held";
        if (in.GetKeyUp("Space")) line += " up";
        if (float v = in.GetAxis("Horizontal"); v != 0) line += " axis=" + std::to_string(int(v * 10));
        for (const auto& t : in.Touches())
            line += " touch" + std::to_string(t.id) + "=" + std::to_string(int(t.phase)) + "@" + std::to_string(int(t.x));
        if (in.GetMouseButtonDown(1)) line += " mouse1down";
        if (!line.empty()) Log("frame" + line);
    }
};

const char* kScene = R"({"nodes": [
  {"name": "Canvas", "children": [
     {"name": "Title", "components": [{"type": "Text", "text": "Hello\nworld \\ end"}]},
     {"name": "Bar", "position": [1, 2, 3], "components": [{"type": "Image", "fillAmount": 0.1}]},
     {"name": "Ok", "components": [{"type": "Button", "onClick": [{"target": "Probe", "component": "RunProbe", "op": "Say", "args": ["clicked"]}]}]},
     {"name": "Off", "active": false, "components": [{"type": "Button"}]},
     {"name": "Stuck", "components": [{"type": "Button", "interactable": false}]},
     {"name": "Bar"}
  ]},
  {"name": "Probe", "position": [10, 0, 0], "children": [{"name": "Nose", "position": [0, 0, 1]}], "components": [{"type": "RunProbe", "speed": 1.5, "message": "hi",
     "target": "Canvas/Title", "entries": [{"node": "Canvas/Bar", "weight": 0.25}, {"node": null, "weight": 2}]}]},
  {"name": "Other", "components": [{"type": "RunProbe"}]},
  {"name": "Pad", "components": [{"type": "InputProbe"}, {"type": "LinkText", "text": "<link=\"terms\">Terms</link>"}]}
]})";

class RunnerTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        engine::TypeRegistry::Global().Register<RunProbe>("RunProbe");
        engine::TypeRegistry::Global().Register<InputProbe>("InputProbe");
    }
    void SetUp() override {
        scenes.Write("build.json", R"({"scenes": ["Main", "Second"]})");
        scenes.Write("Main.json", kScene);
        scenes.Write("Second.json", R"({"nodes": [{"name": "Lone"}]})");
    }
    RunResult Run(const std::string& script) { return RunScript(scenes.path, script, data.path); }
    TempDir scenes, data;
};

TEST_F(RunnerTest, PrintsEveryKindOfValue) {
    RunResult r = Run(
        "print scene\n"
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
    EXPECT_NE(r.out.find("[current] Main\n"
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
    RunResult r = Run("wait 0.5\nprint field Probe RunProbe.updates\nframes 3\nwait 0.01\nprint field Probe RunProbe.updates\nwait 0\n"
                      "expect field Probe RunProbe.updates 34\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("RunProbe.updates=30\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("RunProbe.updates=34\n"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, TopPrefLinesRunBeforeTheScenesAreCreated) {
    RunResult r = Run("# prepare\n\npref set TotalCoin 7\npref setf Volume 0.5\npref print Volume\nprint scene\npref set TotalCoin 9\n"
                      "pref print TotalCoin\npref print Nothing\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("[pref] Volume=0.5\n[scene] Main\n[log] awake coins=7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[pref] TotalCoin=9\n[pref] Nothing missing\n"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, ComponentPaths) {
    RunResult r = Run(
        "print pos @RunProbe#0\n"
        "print text @RunProbe#0.target\n"
        "print fill @RunProbe#0.entries[0].node\n"
        "print active @RunProbe#0.target/..\n");
    EXPECT_NE(r.out.find("[pos] @RunProbe#0=10 0 0\n[text] @RunProbe#0.target=Hello\\nworld \\\\ end\n"
                         "[fill] @RunProbe#0.entries[0].node=0.1\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("-:4: unknown path \"@RunProbe#0.target/..\""), std::string::npos) << r.err;

    RunResult several = Run("print pos @RunProbe\n");
    EXPECT_EQ(several.code, 2);
    EXPECT_NE(several.err.find("-:1: unknown path \"@RunProbe\": 2 components RunProbe"), std::string::npos) << several.err;
}

TEST_F(RunnerTest, ExpectFailuresAreReportedAndSetExitOne) {
    RunResult r = Run(
        "expect scene Main\n"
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
    EXPECT_EQ(r.out.find("[fail] 3:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[fail] 4:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 5: expected \"hello\", got \"hi\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 7: expected 0, got missing\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[fail] 10: expected line [log] clicked, got none\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[fail] 11:"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, TapsThatDoNothingSayWhy) {
    RunResult r = Run("tap Canvas/Off\ntap Canvas/Stuck\ntap Canvas/Title\ntap Canvas/Ok\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("[tap] Canvas/Off ignored: inactive\n[tap] Canvas/Stuck ignored: not interactable\n"
                         "[tap] Canvas/Title ignored: no button\n[log] clicked\n"),
              std::string::npos)
        << r.out;
}

TEST_F(RunnerTest, CallsTypedOperationsAndReportsTheirFaults) {
    RunResult r = Run("call Probe RunProbe.Add 5\ncall Probe RunProbe.Boom\ncall Probe RunProbe.Say \"two words\"\n"
                      "expect field Probe RunProbe.updates 5\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("[error] RunProbe.Boom: child 99 of \"Probe\" does not exist (it has 1)\n[log] two words\n"),
              std::string::npos)
        << r.out;
    RunResult bad = Run("call Probe RunProbe.Add five\n");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("-:1: bad integer for an integer argument: \"five\""), std::string::npos) << bad.err;
}

TEST_F(RunnerTest, LoadsCompleteBeforeTheNextLineAndQuitEndsTheRun) {
    RunResult r = Run("call Probe RunProbe.Go Second\nprint scene\nload 0\nload Main\nprint scene\ncall Probe RunProbe.Quit\n"
                      "print scene\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("[log] still in Main\n[scene] Second\n[current] Second\n[scene] Main\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[scene] Main\n[log] awake coins=0\n[log] awake coins=0\n[current] Main\n[quit]\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.rfind("[current]"), r.out.find("[current] Main")) << "nothing runs after the game quit:\n" << r.out;
}

struct SyntaxCase {
    const char* script;
    const char* message;
};

class RunnerSyntaxTest : public RunnerTest, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(RunnerSyntaxTest, IsRefusedBeforeAnythingRuns) {
    RunResult r = Run(std::string("pref set TotalCoin 1\n") + GetParam().script);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "") << "nothing may run before the whole script is checked";
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    auto store = store::PrefStore::Open(data.path);
    EXPECT_FALSE(store->HasKey("TotalCoin"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RunnerSyntaxTest,
    ::testing::Values(SyntaxCase{"jump 3\n", "-:2: unknown command \"jump\""}, SyntaxCase{"wait soon\n", "-:2: bad number for wait"},
                      SyntaxCase{"wait\n", "-:2: usage: wait SECONDS"},
                      SyntaxCase{"print text \"Canvas/Title\n", "-:2: unterminated quoted token"},
                      SyntaxCase{"print field Probe Nope.x\n", "-:2: unknown component type \"Nope\""},
                      SyntaxCase{"print static RunProbe.speed\n", "-:2: unknown static field \"speed\" of RunProbe"},
                      SyntaxCase{"call Probe RunProbe.Add\n", "-:2: RunProbe.Add takes 1 argument(s), found 0"},
                      SyntaxCase{"key hold Space\n", "-:2: usage: key down|up|press CODE"},
                      SyntaxCase{"expect active Probe yes\n", "-:2: expect active takes true or false"}));

TEST_F(RunnerTest, InputLinesSetWhatTheNextFramesRead) {
    RunResult r = Run(
        "key press Space\nframes 3\n"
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

TEST_F(RunnerTest, MoveAndFaceActInWorldSpace) {
    RunResult r = Run("move Canvas/Bar 0 0 -3\nprint pos Canvas/Bar\nmove Probe 0 0 0\nface Probe 5 0 0\nprint pos Probe/Nose\n"
                      "face Probe Canvas/Bar\nprint pos Probe/Nose\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("[pos] Canvas/Bar=0 0 -3\n"), std::string::npos) << r.out;
    // The nose sits one unit ahead of the probe, so it shows where the probe faces.
    std::vector<engine::Vec3> noses;
    for (size_t at = r.out.find("[pos] Probe/Nose="); at != std::string::npos; at = r.out.find("[pos] Probe/Nose=", at + 1)) {
        std::istringstream in(r.out.substr(at + 17));
        engine::Vec3 v;
        in >> v.x >> v.y >> v.z;
        noses.push_back(v);
    }
    ASSERT_EQ(noses.size(), 2u) << r.out;
    for (auto [got, want] : {std::pair{noses[0], engine::Vec3{1, 0, 0}}, std::pair{noses[1], engine::Vec3{0, 0, -1}}}) {
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
        EXPECT_NEAR(got.z, want.z, 1e-5);
    }
}

TEST_F(RunnerTest, UnknownPathIsAScriptErrorNamingTheLine) {
    RunResult r = Run("print scene\nprint active Canvas/Nope\nprint scene\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("-:2: unknown path \"Canvas/Nope\": no child \"Nope\" under \"Canvas\""), std::string::npos) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find("[current]")), "[current] Main\n");
}

}  // namespace
