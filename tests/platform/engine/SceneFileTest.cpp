#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Hook.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

class SceneFileTarget : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileTarget>& c) {
        c.Configured("label", &SceneFileTarget::label).Field("hp", &SceneFileTarget::hp).Op("Fire", &SceneFileTarget::Fire).Op("Reset", &SceneFileTarget::Reset);
    }
    std::string label;
    int hp = 0;
    void Fire(int shots) { hp -= shots; }
    void Reset() { hp = 0; }
};

class SceneFileHolder : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileHolder>& c) {
        c.Configured("count", &SceneFileHolder::count)
            .Configured("target", &SceneFileHolder::target)
            .Configured("node", &SceneFileHolder::node)
            .Configured("onHit", &SceneFileHolder::onHit);
    }
    int count = 0;
    engine::Ref<SceneFileTarget> target;
    engine::Ref<engine::Node> node;
    engine::Hook onHit;
};

// Registered before the class its reference names.
class SceneFileEarly;
class SceneFileLater : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileLater>&) {}
};
class SceneFileEarly : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileEarly>& c) { c.Configured("later", &SceneFileEarly::later); }
    engine::Ref<SceneFileLater> later;
};

class SceneFileTest : public enginetest::EngineFixture {
   protected:
    SceneFileTest() {
        auto& types = engine::TypeRegistry::Global();
        types.Register<SceneFileTarget>("SceneFileTarget");
        types.Register<SceneFileHolder>("SceneFileHolder");
    }
    static Lines ParseErrors(const std::string& text) {
        std::vector<engine::LoadError> errors;
        engine::ParseSceneJson(text, "Main.json", "Main", engine::TypeRegistry::Global(), errors);
        return Strings(errors);
    }
    // Builds every scene the way the validator does.
    Lines CheckErrors(const std::string& text) {
        AddScene("Main", text);
        eng = std::make_unique<engine::Engine>(engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [](const std::string&) {}});
        std::vector<engine::LoadError> errors;
        eng->CheckScenes(errors);
        return Strings(errors);
    }
    static Lines Strings(const std::vector<engine::LoadError>& errors) {
        Lines out;
        for (const auto& e : errors) out.push_back(e.ToString());
        return out;
    }
};

std::string Holder(const std::string& fields) {
    return R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileHolder", )" + fields +
           R"(}]}, {"name": "T", "components": [{"type": "SceneFileTarget"}]}]})";
}

TEST_F(SceneFileTest, ParserReportsEveryErrorWithItsPointer) {
    struct Case {
        const char* what;
        std::string text;
        Lines errors;
    };
    const Case cases[] = {
        {"malformed JSON", "{\n  \"nodes\": [\n    {\"name\": \"A\",}\n  ]\n}",
         {"Main.json: line 3, column 18: expected valid JSON, found syntax error while parsing object key - unexpected '}'; "
          "expected string literal"}},
        {"unknown component type", R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"Main.json: /nodes/0/components/0/type: expected a registered component type, found \"Nope\""}},
        {"unknown field", R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileTarget", "lable": "x"}]}]})",
         {"Main.json: /nodes/0/components/0/lable: expected a configured field of SceneFileTarget (enabled, label), found unknown "
          "field \"lable\""}},
        {"run-time field", R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileTarget", "hp": 3}]}]})",
         {"Main.json: /nodes/0/components/0/hp: expected a configured field of SceneFileTarget (enabled, label), found \"hp\", which "
          "is run-time state"}},
        {"run-time field in a template override",
         R"({"nodes": [{"template": "T", "fields": {"SceneFileTarget": {"hp": 3}}}],
             "templates": {"T": {"name": "T", "components": [{"type": "SceneFileTarget"}]}}})",
         {"Main.json: /nodes/0/fields/SceneFileTarget/hp: expected a configured field of SceneFileTarget (enabled, label), found "
          "\"hp\", which is run-time state"}},
        {"several at once", R"({"nodes": [{"name": "A", "speed": 1, "components": [{"type": "Nope"}]}, {"components": []}]})",
         {"Main.json: /nodes/0/speed: expected a node key (name, tag, active, position, rotation, scale, components, children, "
          "template, fields), found \"speed\"",
          "Main.json: /nodes/0/components/0/type: expected a registered component type, found \"Nope\"",
          "Main.json: /nodes/1: expected a \"name\", found none"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseErrors(c.text), c.errors) << c.what;
}

TEST_F(SceneFileTest, ValidatorReportsValuesReferencesAndHooks) {
    struct Case {
        const char* what;
        std::string fields;
        Lines errors;
    };
    const std::string call = R"("onHit": [{"target": "T", "component": "SceneFileTarget", )";
    const Case cases[] = {
        {"value of the wrong type", R"("count": "three")",
         {"Main.json: /nodes/0/components/0/count: expected an integer, found \"three\""}},
        {"unresolved reference", R"("node": "Turret/Gun")",
         {"Main.json: /nodes/0/components/0/node: expected a path to an existing node, found \"Turret/Gun\" (no root node "
          "\"Turret\")"}},
        {"unresolved child", R"("node": "T/Gun")",
         {"Main.json: /nodes/0/components/0/node: expected a path to an existing node, found \"T/Gun\" (no child \"Gun\" under "
          "\"T\")"}},
        {"node without the component", R"("target": "A")",
         {"Main.json: /nodes/0/components/0/target: expected a path to a node with SceneFileTarget, found \"A\" without "
          "SceneFileTarget"}},
        {"unknown operation", call + R"("op": "Explode"}])",
         {"Main.json: /nodes/0/components/0/onHit/0/op: expected an operation of SceneFileTarget (Fire, Reset), found "
          "\"Explode\""}},
        {"missing argument", call + R"("op": "Fire"}])",
         {"Main.json: /nodes/0/components/0/onHit/0/args: expected 1 argument (an integer), found []"}},
        {"argument of the wrong type", call + R"("op": "Fire", "args": ["x"]}])",
         {"Main.json: /nodes/0/components/0/onHit/0/args/0: expected an integer, found \"x\""}},
        {"too many arguments", call + R"("op": "Reset", "args": [1]}])",
         {"Main.json: /nodes/0/components/0/onHit/0/args: expected 0 arguments, found [1]"}},
        {"hook target without the component", R"("onHit": [{"target": "A", "component": "SceneFileTarget", "op": "Reset"}])",
         {"Main.json: /nodes/0/components/0/onHit/0/component: expected a node with SceneFileTarget, found \"A\" without "
          "SceneFileTarget"}},
    };
    for (const Case& c : cases) {
        library = engine::SceneLibrary();
        EXPECT_EQ(CheckErrors(Holder(c.fields)), c.errors) << c.what;
        eng.reset();
    }
}

TEST_F(SceneFileTest, ValidCallsAreBoundAndRun) {
    EXPECT_TRUE(CheckErrors(Holder(R"("count": 3, "target": "T", "node": "A", "onHit": [{"target": "T", "component": "SceneFileTarget", "op": "Fire", "args": [2]}])"))
                    .empty());
    eng.reset();
    Boot();
    auto* holder = NodeAt("A").GetComponent<SceneFileHolder>();
    auto* target = NodeAt("T").GetComponent<SceneFileTarget>();
    EXPECT_EQ(holder->count, 3);
    EXPECT_EQ(holder->target.Get(), target);
    holder->onHit.Raise(*holder, "onHit");
    EXPECT_EQ(target->hp, -2);
}

TEST_F(SceneFileTest, ReferenceMessageNamesAClassRegisteredAfterTheFieldWasDescribed) {
    auto& types = engine::TypeRegistry::Global();
    types.Register<SceneFileEarly>("SceneFileEarly");
    ASSERT_NE(types.Find("SceneFileEarly"), nullptr);
    types.Register<SceneFileLater>("SceneFileLater");
    EXPECT_EQ(CheckErrors(R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileEarly", "later": "A"}]}]})"),
              (Lines{"Main.json: /nodes/0/components/0/later: expected a path to a node with SceneFileLater, found \"A\" without "
                     "SceneFileLater"}));
}

TEST_F(SceneFileTest, BrokenSceneIsNeverHalfBuilt) {
    AddScene("Main", R"({"nodes": [{"name": "Ok", "components": [{"type": "EngineFixtureTraceProbe", "logUpdates": true}]}]})");
    AddScene("Broken", R"({"nodes": [{"name": "Early", "components": [{"type": "EngineFixtureTraceProbe"}]},
                                      {"name": "Bad", "components": [{"type": "SceneFileHolder", "node": "Nowhere"}]}]})");
    Boot();
    TakeLogs();
    std::vector<engine::LoadError> errors;
    eng->CheckScenes(errors);
    EXPECT_EQ(Strings(errors), (Lines{"Broken.json: /nodes/1/components/0/node: expected a path to an existing node, found \"Nowhere\" "
                                      "(no root node \"Nowhere\")"}));
    EXPECT_TRUE(TakeLogs().empty()) << "the validator builds without running anything";
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Lines{"Ok.Update"})) << "checking leaves the running scene alone";

    eng->scenes.LoadScene("Broken");
    try {
        eng->Frame();
        ADD_FAILURE() << "loading a broken scene must fail";
    } catch (const engine::SceneLoadError& e) {
        EXPECT_EQ(Strings(e.errors), Strings(errors));
    }
    EXPECT_EQ(TakeLogs(), (Lines{"Ok.Update", "Ok.OnDisable", "Ok.OnDestroy"})) << "nothing of the broken scene ran";
    EXPECT_EQ(eng->Find("Early"), nullptr);
    EXPECT_TRUE(eng->Roots().empty());
}

class BuildListTest : public ::testing::Test {
   protected:
    BuildListTest() {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() / ("steeldune-buildlist-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        Write("Main.json", R"({"nodes": [{"name": "A"}]})");
    }
    ~BuildListTest() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    Lines Load() {
        std::vector<engine::LoadError> errors;
        engine::SceneLibrary::Load(dir, engine::TypeRegistry::Global(), errors);
        Lines out;
        for (const auto& e : errors) out.push_back(e.ToString());
        return out;
    }
    std::string Build() const { return (dir / "build.json").string(); }
    std::filesystem::path dir;
};

TEST_F(BuildListTest, ReportsMissingFilesRepeatedNamesAndBadJson) {
    struct Case {
        const char* what;
        const char* build;
        std::string error;  // after "DIR/build.json: "
    };
    const Case cases[] = {
        {"valid", R"({"scenes": ["Main", {"name": "Second", "file": "Main.json"}]})", ""},
        {"missing scene file", R"({"scenes": ["Main", "Gone"]})", "/scenes/1: expected an existing scene file, found \"Gone.json\" missing"},
        {"missing boot file", R"({"boot": "Boot.json", "scenes": ["Main"]})",
         "/boot: expected an existing scene file, found \"Boot.json\" missing"},
        {"name twice", R"({"scenes": ["Main", {"name": "Main", "file": "Main.json"}]})",
         "/scenes/1: expected a scene name not listed before, found \"Main\" again"},
        {"no scenes", R"({"scenes": []})", "/scenes: expected a non-empty list of scenes, found []"},
        {"malformed", "{\"scenes\": [\"Main\"\n \"Other\"]}",
         "line 2, column 8: expected valid JSON, found syntax error while parsing array - unexpected string literal; expected ']'"},
    };
    for (const Case& c : cases) {
        Write("build.json", c.build);
        EXPECT_EQ(Load(), c.error.empty() ? Lines{} : Lines{Build() + ": " + c.error}) << c.what;
    }
}

}  // namespace
