/*
 * Feeds small scene folders, most of them broken on purpose, to app::CheckCommand and to a script
 * run, and compares exit codes and printed text with what each case expects. Two tables drive the
 * bulk of it: CheckCase rows go through both the check, which exits with 1 and writes its report
 * to the output stream, and a run, which exits with 2 and puts the same line on stderr. ReachCase
 * rows go through the check alone and cover buttons that cannot be pressed. The plain tests at the
 * end cover how the two commands differ, above all that a run reads a scene when it loads it while
 * the check reads the whole build list.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "tests/app/RunHarness.h"

namespace {

// A component whose fields need a Text widget and a node.
class CheckProbe : public engine::Component {
   public:
    // Configured and Field are the two sides of one rule: a scene file may set a field declared
    // with Configured, while naming one declared with Field is reported as run-time state. The
    // report lists the configured names in declaration order after "enabled", so renaming or
    // reordering them here changes the text that RunTimeFieldInFile expects.
    static void Describe(engine::ClassBuilder<CheckProbe>& c) {
        c.Configured("label", &CheckProbe::label)
            .Configured("target", &CheckProbe::target)
            .Field("count", &CheckProbe::count);
    }
    // A path given here must lead to a node that has a Text. ReferenceWithoutComponent points it
    // at "X", which exists but has none, and gets "found "X" without Text".
    engine::Ref<engine::Text> label;
    // This one needs just an existing node, so its failures come from the path itself, such as
    // "X/Z" when X has a single child Y.
    engine::Ref<engine::Node> target;
    // Kept out of the configured fields so that a scene setting "count": 3 has something to be
    // refused for.
    int count = 0;
};

// A row holds bare pointers and owns no text, so whatever they point to must live until the tests
// have run. String literals do, and the two helper functions below keep their built text in static
// strings for the same reason.
struct CheckCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold nothing
    // but letters and digits.
    const char* name;
    const char* build;
    // Null means that A.json is not written at all, as in FileNameTooLong.
    const char* scene;
    const char* expected;  // one line of the report
};

// The build list for cases whose fault lies in the scene: a single scene A read from A.json, which
// is the name the tests write the scene text under.
const char* kBuild = R"({"scenes": [{"name": "A", "file": "A.json"}]})";

// A list nested 600 deep as the value of a node's position.
const char* TooDeep() {
    // The limit is 256 and three levels are already open before the list starts: the root object,
    // the nodes array and the node. The 254th bracket is therefore level 257, and as the text
    // before the brackets is 37 characters long, it stands at column 37 + 254 = 291, the column
    // NestedTooDeep expects. Changing the text in front of the brackets moves that number.
    static const std::string text =
        R"({"nodes": [{"name": "X", "position": )" + std::string(600, '[') + std::string(600, ']') + "}]}";
    // The pointer stays valid after the return because the string is static; a local string would
    // leave the case pointing at freed memory.
    return text.c_str();
}

const char* LongFileBuild() {
    // With ".json" the name is 305 characters, past the 255 bytes that common Linux file systems
    // allow for one name, so the system refuses to open it instead of finding it missing. The
    // expected text quotes just the first ten x's, which is enough for a substring match.
    static const std::string text = R"({"scenes": [{"name": "A", "file": ")" + std::string(300, 'x') + R"(.json"}]})";
    return text.c_str();
}

class CheckCommandTest : public ::testing::TestWithParam<CheckCase> {
   protected:
    // gtest calls this once before the first test of the suite, so both parameterized tests of
    // this fixture find CheckProbe registered. Without it the cases that use it would be reported
    // as an unregistered component type rather than for the fault they are about.
    static void SetUpTestSuite() { engine::TypeRegistry::Global().Register<CheckProbe>("CheckProbe"); }
};

// Runs the check on one broken folder and looks for the expected line anywhere in the report, so
// further lines do not fail the case. A case that must pin the end of its line ends its expected
// text with a newline, as TemplateCycle does.
TEST_P(CheckCommandTest, ReportsTheErrorWithFileAndPointer) {
    const CheckCase& c = GetParam();
    TempDir dir;
    dir.Write("build.json", c.build);
    if (c.scene) dir.Write("A.json", c.scene);
    std::ostringstream out, err;
    int code = app::CheckCommand(dir.path, out, err);
    EXPECT_EQ(code, 1);
    std::string expected = c.expected;
    // The temporary folder's path is not known when the table is written, so the rows say "DIR/"
    // instead. Those four characters, slash included, are swapped for the real path and a slash:
    // "DIR/A.json: ..." becomes the folder's path followed by "/A.json: ...".
    size_t at = expected.find("DIR/");
    if (at != std::string::npos) expected.replace(at, 4, dir.path.string() + "/");
    EXPECT_NE(out.str().find(expected), std::string::npos) << "report was:\n" << out.str();
}

// Positions count from 1 and name the first offending character. In MalformedJson the second line
// is two spaces, then {"name": "X",, and the second comma is column 16. Numbers are tested against
// two limits: 1e400 does not fit a double and is refused with a line and column, while 1e39 fits a
// double but exceeds the largest float, about 3.4e38, and is refused with a pointer to its key.
// The child index in the last case is 2 to the power 64, one more than an unsigned 64-bit integer
// holds, and must be reported as a missing child rather than wrap round to child 0.
INSTANTIATE_TEST_SUITE_P(
    BrokenFixtures, CheckCommandTest,
    ::testing::Values(
        CheckCase{"MalformedJson", kBuild, "{\"nodes\": [\n  {\"name\": \"X\",,}\n]}",
                  "DIR/A.json: line 2, column 16: expected valid JSON, found syntax error"},
        CheckCase{"UnknownComponentType", kBuild, R"({"nodes": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/type: expected a registered component type, found \"Nope\""},
        CheckCase{
            "UnknownField", kBuild, R"({"nodes": [{"name": "X", "components": [{"type": "Text", "txt": "a"}]}]})",
            "DIR/A.json: /nodes/0/components/0/txt: expected a configured field of Text (enabled, text, fontSize, "
            "color, alignment), found unknown field \"txt\""},
        CheckCase{"RunTimeFieldInFile", kBuild,
                  R"({"nodes": [{"name": "X", "components": [{"type": "CheckProbe", "count": 3}]}]})",
                  "DIR/A.json: /nodes/0/components/0/count: expected a configured field of CheckProbe (enabled, label, "
                  "target), found \"count\", which is run-time state"},
        CheckCase{"WrongValueType", kBuild,
                  R"({"nodes": [{"name": "X", "components": [{"type": "Image", "fillAmount": "full"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/fillAmount: expected a number, found \"full\""},
        CheckCase{
            "UnresolvedReference", kBuild,
            R"({"nodes": [{"name": "X", "children": [{"name": "Y"}], "components": [{"type": "CheckProbe", "target": "X/Z"}]}]})",
            "DIR/A.json: /nodes/0/components/0/target: expected a path to an existing node, found \"X/Z\" (no child "
            "\"Z\" under \"X\")"},
        CheckCase{
            "ReferenceWithoutComponent", kBuild,
            R"({"nodes": [{"name": "X", "components": [{"type": "CheckProbe", "label": "X"}]}]})",
            "DIR/A.json: /nodes/0/components/0/label: expected a path to a node with Text, found \"X\" without Text"},
        CheckCase{
            "UnknownHookOperation", kBuild,
            R"({"nodes": [{"name": "X", "components": [{"type": "Animator"},
                      {"type": "Button", "onClick": [{"target": "X", "component": "Animator", "op": "Jump"}]}]}]})",
            "DIR/A.json: /nodes/0/components/1/onClick/0/op: expected an operation of Animator (Play), found \"Jump\""},
        CheckCase{"WrongHookArguments", kBuild,
                  R"({"nodes": [{"name": "X", "components": [{"type": "Animator"},
                      {"type": "Button", "onClick": [{"target": "X", "component": "Animator", "op": "Play", "args": [3]}]}]}]})",
                  "DIR/A.json: /nodes/0/components/1/onClick/0/args/0: expected a string, found 3"},
        CheckCase{
            "MissingSceneFile", R"({"scenes": [{"name": "A", "file": "A.json"}, {"name": "B", "file": "B.json"}]})",
            R"({"nodes": []})", "DIR/build.json: /scenes/1: expected an existing scene file, found \"B.json\" missing"},
        CheckCase{"SceneNamedTwice",
                  R"({"scenes": [{"name": "A", "file": "A.json"}, {"name": "A", "file": "A.json"}]})",
                  R"({"nodes": []})",
                  "DIR/build.json: /scenes/1: expected a scene name not listed before, found \"A\" again"},
        CheckCase{"NumberBeyondDoubleInAScene", kBuild, R"({"nodes": [{"name": "X", "position": [1e400, 0, 0]}]})",
                  "DIR/A.json: line 1, column 39: expected a number in double range, found 1e400"},
        CheckCase{"NumberBeyondDoubleInTheBuildList", R"({"scenes": ["A"], "assets": {"clips": {"a": -1e999}}})",
                  R"({"nodes": []})",
                  "DIR/build.json: line 1, column 45: expected a number in double range, found -1e999"},
        CheckCase{"ClipLengthBeyondFloat", R"({"scenes": ["A"], "assets": {"clips": {"boom": 1e39}}})",
                  R"({"nodes": []})",
                  "DIR/build.json: /assets/clips/boom: expected a clip length in seconds in float range, found 1e+39"},
        CheckCase{"NewlineInAnAssetKey", R"({"scenes": ["A"], "assets": {"clip\ns": {}}})", R"({"nodes": []})",
                  "DIR/build.json: /assets/clip\\ns: expected one of clips, textures, sprites, materials, found "
                  "\"clip\\ns\"\n"},
        CheckCase{"NestedTooDeep", kBuild, TooDeep(),
                  "DIR/A.json: line 1, column 291: expected JSON nested at most 256 deep, found deeper"},
        CheckCase{"FileNameTooLong", LongFileBuild(), nullptr,
                  "DIR/build.json: /scenes/0: expected a scene file the system can open, found \"xxxxxxxxxx"},
        CheckCase{"FileOutsideTheFolder", R"({"scenes": [{"name": "A", "file": "../A.json"}]})", R"({"nodes": []})",
                  "DIR/build.json: /scenes/0: expected a file inside the scenes folder, found \"../A.json\""},
        CheckCase{
            "ShotSoundWithNothingToPlayOn", R"({"scenes": ["A"], "assets": {"clips": {"Shot": 0.3}}})",
            R"({"nodes": [{"name": "Gun", "components": [{"type": "WeaponKit::GunLauncher", "shotSound": "Shot"}]}]})",
            "DIR/A.json: /nodes/0/components/0: expected an AudioSource on the launcher's node or a node above "
            "it, found none: its shotSound \"Shot\" has nothing to play on\n"},
        CheckCase{"TemplateCycle", kBuild,
                  R"({"nodes": [{"template": "P"}], "templates": {"P": {"name": "P", "children": [{"template": "Q"}]},
                      "Q": {"name": "Q", "children": [{"template": "P"}, {"template": "P"}]}}})",
                  "DIR/A.json: /templates/Q/children/0/template: expected templates that do not contain themselves, "
                  "found the "
                  "cycle P -> Q -> P\n"},
        CheckCase{"ChildIndexPast64Bits", kBuild,
                  R"({"nodes": [{"name": "X", "children": [{"name": "Y"}], "components": [{"type": "CheckProbe",
                      "target": "X/#18446744073709551616"}]}]})",
                  "DIR/A.json: /nodes/0/components/0/target: expected a path to an existing node, found "
                  "\"X/#18446744073709551616\" (no child \"#18446744073709551616\" under \"X\")"}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts the same rows through a run, so a new row must hold for both commands: the message has to
// be word for word the same, with just the exit code and the stream differing.
TEST_P(CheckCommandTest, RunStopsOnTheSameErrorWithCode2) {
    const CheckCase& c = GetParam();
    // Saved data gets a folder of its own, apart from the scenes being read.
    TempDir dir, data;
    dir.Write("build.json", c.build);
    if (c.scene) dir.Write("A.json", c.scene);
    RunResult r = RunScript(dir.path, "print scene\n", data.path);
    EXPECT_EQ(r.code, 2);
    std::string expected = c.expected;
    size_t at = expected.find("DIR/");
    if (at != std::string::npos) expected.replace(at, 4, dir.path.string() + "/");
    EXPECT_NE(r.err.find(expected), std::string::npos) << "stderr was:\n" << r.err;
    // The script's one command would print a "[current]" line, so its absence shows that the run
    // stopped before reaching the script.
    EXPECT_EQ(r.out.find("[current]"), std::string::npos) << r.out;
}

// Plants three unrelated faults: an unregistered type, a wrong value in the next component of the
// same node, and an unknown key on a second node. Finding all three pointers shows that a fault
// ends neither the component list nor the node list.
TEST(CheckCommand, ReportsEveryErrorNotOnlyTheFirst) {
    TempDir dir;
    dir.Write("build.json", kBuild);
    dir.Write("A.json",
              R"({"nodes": [{"name": "X", "components": [{"type": "Nope"}, {"type": "Image", "fillAmount": "x"}]},
                                      {"name": "Y", "bogus": 1}]})");
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckCommand(dir.path, out, err), 1);
    EXPECT_NE(out.str().find("/nodes/0/components/0/type"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/nodes/0/components/1/fillAmount"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/nodes/1/bogus"), std::string::npos) << out.str();
}

// Unlike in CheckCase, the expected text leaves out the folder and file name, because the scene is
// always A.json and the test adds that prefix itself.
struct ReachCase {
    const char* name;
    const char* scene;
    const char* expected;  // the one error of the report, or null when the scene is clean
};

// Needs no suite set-up, since its scenes do not use CheckProbe.
class CheckButtonReachTest : public ::testing::TestWithParam<ReachCase> {};

// A null expectation asks for exit code 0 and ends there. Otherwise the report is compared as a
// whole, not searched, so a second error or a duplicate of the first fails the case.
TEST_P(CheckButtonReachTest, RefusesAButtonNoPlayerCanPress) {
    const ReachCase& c = GetParam();
    TempDir dir;
    dir.Write("build.json", kBuild);
    dir.Write("A.json", c.scene);
    std::ostringstream out, err;
    int code = app::CheckCommand(dir.path, out, err);
    if (!c.expected) {
        EXPECT_EQ(code, 0) << out.str();
        return;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out.str(), dir.path.string() + "/A.json: " + c.expected + "\n");
    // The summary goes to the error stream and uses the singular for one error; the last test of
    // the file covers the plural.
    EXPECT_EQ(err.str(), "1 error in " + dir.path.string() + "\n");
}

// A rect edge is the anchor times the parent's size plus the offset. RectPastTheRightEdge on the
// 1280 by 720 screen gives 1 * 1280 + 10 = 1290 and 1 * 1280 + 110 = 1390, wholly outside.
// RectPartlyOnScreen spans -50 to 50 and -20 to 20, so a corner remains to tap and it passes. An
// inactive parent does not excuse a button, as OnAClosedPanelUnderNoCanvas shows. A template's
// button is judged where the scene copies it, so the same Row is refused under List and accepted
// under UI, and the error points into the template while naming the copy's path.
INSTANTIATE_TEST_SUITE_P(
    Buttons, CheckButtonReachTest,
    ::testing::Values(
        ReachCase{
            "UnderNoCanvas",
            R"({"nodes": [{"name": "Menu", "children": [{"name": "Play", "components": [{"type": "Button"}]}]}]})",
            "/nodes/0/children/0/components/0: expected a Button drawn by a Canvas, found \"Menu/Play\" under "
            "no Canvas"},
        ReachCase{"OnAClosedPanelUnderNoCanvas",
                  R"({"nodes": [{"name": "Menu", "active": false, "children": [
                      {"name": "Play", "components": [{"type": "Text"}, {"type": "Button"}]}]}]})",
                  "/nodes/0/children/0/components/1: expected a Button drawn by a Canvas, found \"Menu/Play\" under "
                  "no Canvas"},
        ReachCase{"UnderAWorldSpaceCanvas",
                  R"({"nodes": [{"name": "Unit", "components": [{"type": "Canvas", "worldSpace": true}], "children": [
                      {"name": "Bar", "children": [{"name": "Heal", "components": [{"type": "Button"}]}]}]}]})",
                  "/nodes/0/children/0/children/0/components/0: expected a Button under a screen Canvas, found "
                  "\"Unit/Bar/Heal\" under the world-space Canvas of \"Unit\", which takes no taps"},
        ReachCase{"RectPastTheRightEdge",
                  R"({"nodes": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
                      {"name": "Off", "components": [{"type": "Button"},
                          {"type": "RectLayout", "anchors": [1, 0, 1, 0], "offsets": [10, 0, 110, 50]}]}]}]})",
                  "/nodes/0/children/0/components/0: expected a Button on the reference screen [0, 0, 1280, 720], "
                  "found \"UI/Off\" with its rect at [1290, 0, 1390, 50]"},
        // The rect comes from every layout on the way down; one that only touches the bottom edge
        // has no point a tap could land on.
        ReachCase{"RectBelowASmallCanvasThroughItsPanel",
                  R"({"nodes": [{"name": "UI", "components": [{"type": "Canvas", "referenceSize": [800, 600]}],
                      "children": [{"name": "Panel", "active": false, "components": [{"type": "RectLayout",
                          "offsets": [0, 600, 0, 600]}], "children": [
                          {"name": "Ok", "components": [{"type": "Button"}]}]}]}]})",
                  "/nodes/0/children/0/children/0/components/0: expected a Button on the reference screen [0, 0, 800, "
                  "600], found \"UI/Panel/Ok\" with its rect at [0, 600, 800, 1200]"},
        ReachCase{"RectPartlyOnScreen",
                  R"({"nodes": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
                      {"name": "Corner", "components": [{"type": "Button"},
                          {"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [-50, -20, 50, 20]}]}]}]})",
                  nullptr},
        ReachCase{"InsideACanvas",
                  R"({"nodes": [{"name": "UI", "components": [{"type": "Canvas"}, {"type": "Button"}], "children": [
                      {"name": "Panel", "active": false, "children": [
                          {"name": "Ok", "components": [{"type": "Button"}, {"type": "RectLayout",
                              "anchors": [0.5, 0.5, 0.5, 0.5], "offsets": [-60, -20, 60, 20]}]}]}]}]})",
                  nullptr},
        // Where a copy made at run time goes is not in the file: only a template's own canvas is known.
        ReachCase{"TemplateWithoutACanvasOfItsOwn",
                  R"({"nodes": [], "templates": {"Row": {"name": "Row", "children": [
                      {"name": "Buy", "components": [{"type": "Button"}]}]}}})",
                  nullptr},
        ReachCase{"TemplateWithAWorldSpaceCanvas",
                  R"({"nodes": [], "templates": {"Bar": {"name": "Bar",
                      "components": [{"type": "Canvas", "worldSpace": true}], "children": [
                      {"name": "Heal", "components": [{"type": "Button"}]}]}}})",
                  "/templates/Bar/children/0/components/0: expected a Button under a screen Canvas, found "
                  "\"Bar/Heal\" under the world-space Canvas of \"Bar\", which takes no taps"},
        ReachCase{"TemplateCopiedUnderNoCanvas",
                  R"({"nodes": [{"name": "List", "children": [{"template": "Row", "name": "Row 1"}]}],
                      "templates": {"Row": {"name": "Row", "children": [
                      {"name": "Buy", "components": [{"type": "Button"}]}]}}})",
                  "/templates/Row/children/0/components/0: expected a Button drawn by a Canvas, found "
                  "\"List/Row 1/Buy\" under no Canvas"},
        ReachCase{"TemplateCopiedIntoACanvas",
                  R"({"nodes": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
                      {"template": "Row", "name": "Row 1"}]}],
                      "templates": {"Row": {"name": "Row", "children": [
                      {"name": "Buy", "components": [{"type": "Button"}]}]}}})",
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the check refuses such a scene: a run still loads and plays it.
TEST(CheckCommand, RunPlaysASceneWithAButtonNoPlayerCanPress) {
    TempDir dir, data;
    dir.Write("build.json", kBuild);
    // The same scene as the UnderNoCanvas case, which the check refuses.
    dir.Write("A.json",
              R"({"nodes": [{"name": "Menu", "children": [{"name": "Play", "components": [{"type": "Button"}]}]}]})");
    RunResult r = RunScript(dir.path, "print scene\n", data.path);
    EXPECT_EQ(r.code, 0) << r.err;
    // Loading the scene prints the first line and the script's command the second; the exact match
    // also shows that no warning is mixed into the output.
    EXPECT_EQ(r.out, "[scene] A\n[current] A\n");
}

// Checks the scenes folder of the source tree itself, so an edit to a shipped scene can fail this
// test. The report is printed on failure and names the places to mend.
TEST(CheckCommand, ProjectScenesAreClean) {
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckCommand(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes", out, err), 0) << out.str();
}

// Uses the scene of WrongValueType but asks for more than the table's run test does: even the
// "[scene]" line that loading prints must be missing.
TEST(CheckCommand, RunRefusesABrokenSceneWithTheSameMessage) {
    TempDir dir, data;
    dir.Write("build.json", kBuild);
    dir.Write("A.json", R"({"nodes": [{"name": "X", "components": [{"type": "Image", "fillAmount": "full"}]}]})");
    RunResult r = RunScript(dir.path, "print scene\n", data.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("A.json: /nodes/0/components/0/fillAmount: expected a number, found \"full\""),
              std::string::npos)
        << r.err;
    // Never half built: nothing of the scene ran or printed.
    EXPECT_EQ(r.out.find("[scene] A"), std::string::npos) << r.out;
}

// The first scene is sound and the other two are broken in different ways, B by an unknown node
// key and C by a syntax error, so the outcome depends on which scenes a run gets to.
TEST(CheckCommand, RunReadsEachSceneWhenItIsLoaded) {
    TempDir dir, data;
    // A scene may be listed by its bare name, which then stands for the file of that name with
    // ".json" added.
    dir.Write("build.json", R"({"scenes": ["A", "B", "C"]})");
    dir.Write("A.json", R"({"nodes": [{"name": "X"}]})");
    dir.Write("B.json", R"({"nodes": [{"name": "Y", "speed": 1}]})");
    dir.Write("C.json", "{\"nodes\": [\n  {\"name\": \"Z\",}]}");
    const std::string b = dir.path.string() + "/B.json: /nodes/0/speed: expected a node key";
    // Column 16 of the second line is the closing brace right after the trailing comma, where a
    // further key was due. Both messages are cut short, so they are compared as the start of a
    // line.
    const std::string c = dir.path.string() + "/C.json: line 2, column 16: expected valid JSON";

    // Never loads B or C, so the run must succeed with nothing on stderr although both files are
    // broken.
    RunResult r = RunScript(dir.path, "frames 1\nprint scene\n", data.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "[scene] A\n[current] A\n");
    EXPECT_EQ(r.err, "");

    // One script loads by name and the other by index. Indexes start at 0, so "load 2" means C.
    for (const auto& [script, message] :
         {std::pair{"load B\nprint scene\n", b}, std::pair{"load 2\nprint scene\n", c}}) {
        r = RunScript(dir.path, script, data.path);
        EXPECT_EQ(r.code, 2) << script;
        EXPECT_EQ(r.out, "[scene] A\n") << "nothing of the broken scene ran; the script stopped";
        // Searching backwards from position 0 can match nowhere but at the start, so this asks
        // that stderr begins with the message.
        EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
    }

    // The validator still reads every scene.
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckCommand(dir.path, out, err), 1);
    EXPECT_NE(out.str().find(b), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(c), std::string::npos) << out.str();
    // The exact count shows that A adds no error and that B and C add one each.
    EXPECT_EQ(err.str(), "2 errors in " + dir.path.string() + "\n");
}

}  // namespace
