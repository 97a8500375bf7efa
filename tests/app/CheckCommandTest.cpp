#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "tests/app/RunHarness.h"

namespace {

// A component whose fields need a Text widget and a node.
class CheckProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<CheckProbe>& c) {
        c.Configured("label", &CheckProbe::label).Configured("target", &CheckProbe::target).Field("count", &CheckProbe::count);
    }
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Node> target;
    int count = 0;
};

struct CheckCase {
    const char* name;
    const char* build;
    const char* scene;
    const char* expected;  // one line of the report
};

const char* kBuild = R"({"scenes": [{"name": "A", "file": "A.json"}]})";

class CheckCommandTest : public ::testing::TestWithParam<CheckCase> {
   protected:
    static void SetUpTestSuite() { engine::TypeRegistry::Global().Register<CheckProbe>("CheckProbe"); }
};

TEST_P(CheckCommandTest, ReportsTheErrorWithFileAndPointer) {
    const CheckCase& c = GetParam();
    TempDir dir;
    dir.Write("build.json", c.build);
    if (c.scene) dir.Write("A.json", c.scene);
    std::ostringstream out, err;
    int code = app::CheckCommand(dir.path, out, err);
    EXPECT_EQ(code, 1);
    std::string expected = c.expected;
    size_t at = expected.find("DIR/");
    if (at != std::string::npos) expected.replace(at, 4, dir.path.string() + "/");
    EXPECT_NE(out.str().find(expected), std::string::npos) << "report was:\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    BrokenFixtures, CheckCommandTest,
    ::testing::Values(
        CheckCase{"MalformedJson", kBuild, "{\"nodes\": [\n  {\"name\": \"X\",,}\n]}",
                  "DIR/A.json: line 2, column 16: expected valid JSON, found syntax error"},
        CheckCase{"UnknownComponentType", kBuild, R"({"nodes": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/type: expected a registered component type, found \"Nope\""},
        CheckCase{"UnknownField", kBuild, R"({"nodes": [{"name": "X", "components": [{"type": "Text", "txt": "a"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/txt: expected a configured field of Text (enabled, text), found "
                  "unknown field \"txt\""},
        CheckCase{"RunTimeFieldInFile", kBuild,
                  R"({"nodes": [{"name": "X", "components": [{"type": "CheckProbe", "count": 3}]}]})",
                  "DIR/A.json: /nodes/0/components/0/count: expected a configured field of CheckProbe (enabled, label, "
                  "target), found \"count\", which is run-time state"},
        CheckCase{"WrongValueType", kBuild, R"({"nodes": [{"name": "X", "components": [{"type": "Image", "fillAmount": "full"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/fillAmount: expected a number, found \"full\""},
        CheckCase{"UnresolvedReference", kBuild,
                  R"({"nodes": [{"name": "X", "children": [{"name": "Y"}], "components": [{"type": "CheckProbe", "target": "X/Z"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/target: expected a path to an existing node, found \"X/Z\" (no child "
                  "\"Z\" under \"X\")"},
        CheckCase{"ReferenceWithoutComponent", kBuild,
                  R"({"nodes": [{"name": "X", "components": [{"type": "CheckProbe", "label": "X"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/label: expected a path to a node with Text, found \"X\" without Text"},
        CheckCase{"UnknownHookOperation", kBuild,
                  R"({"nodes": [{"name": "X", "components": [{"type": "Animator"},
                      {"type": "Button", "onClick": [{"target": "X", "component": "Animator", "op": "Jump"}]}]}]})",
                  "DIR/A.json: /nodes/0/components/1/onClick/0/op: expected an operation of Animator (Play), found \"Jump\""},
        CheckCase{"WrongHookArguments", kBuild,
                  R"({"nodes": [{"name": "X", "components": [{"type": "Animator"},
                      {"type": "Button", "onClick": [{"target": "X", "component": "Animator", "op": "Play", "args": [3]}]}]}]})",
                  "DIR/A.json: /nodes/0/components/1/onClick/0/args/0: expected a string, found 3"},
        CheckCase{"MissingSceneFile", R"({"scenes": [{"name": "A", "file": "A.json"}, {"name": "B", "file": "B.json"}]})",
                  R"({"nodes": []})", "DIR/build.json: /scenes/1: expected an existing scene file, found \"B.json\" missing"},
        CheckCase{"SceneNamedTwice", R"({"scenes": [{"name": "A", "file": "A.json"}, {"name": "A", "file": "A.json"}]})",
                  R"({"nodes": []})", "DIR/build.json: /scenes/1: expected a scene name not listed before, found \"A\" again"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckCommand, ReportsEveryErrorNotOnlyTheFirst) {
    TempDir dir;
    dir.Write("build.json", kBuild);
    dir.Write("A.json", R"({"nodes": [{"name": "X", "components": [{"type": "Nope"}, {"type": "Image", "fillAmount": "x"}]},
                                      {"name": "Y", "bogus": 1}]})");
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckCommand(dir.path, out, err), 1);
    EXPECT_NE(out.str().find("/nodes/0/components/0/type"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/nodes/0/components/1/fillAmount"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/nodes/1/bogus"), std::string::npos) << out.str();
}

TEST(CheckCommand, ProjectScenesAreClean) {
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckCommand(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes", out, err), 0) << out.str();
}

TEST(CheckCommand, RunRefusesABrokenSceneWithTheSameMessage) {
    TempDir dir, data;
    dir.Write("build.json", kBuild);
    dir.Write("A.json", R"({"nodes": [{"name": "X", "components": [{"type": "Image", "fillAmount": "full"}]}]})");
    RunResult r = RunScript(dir.path, "print scene\n", data.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("A.json: /nodes/0/components/0/fillAmount: expected a number, found \"full\""), std::string::npos) << r.err;
    // Never half built: nothing of the scene ran or printed.
    EXPECT_EQ(r.out.find("[scene] A"), std::string::npos) << r.out;
}

}  // namespace
