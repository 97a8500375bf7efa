/*
 * Covers click hooks whose calls act on a node itself (SetActive and Destroy) instead of on one of
 * its components. Screen builds the scene text around a list of calls. CheckErrors runs the scene
 * check on such text and returns the messages, without starting the game; the other tests boot the
 * scene and press the button, then compare the lifecycle lines logged by the probes, the reported
 * errors or the JSON written back.
 */
#include <gtest/gtest.h>

#include "platform/engine/Hook.h"
#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

class HookTest : public enginetest::EngineFixture {
   protected:
    // The engine is built here but not booted, so bad calls are reported by the check and never
    // run. The engine keeps a pointer to the fixture's library, which therefore has to stay in
    // place until the engine is gone.
    Lines CheckErrors(const std::string& text) {
        AddScene("Main", text);
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [](const std::string&) {}});
        std::vector<engine::LoadError> errors;
        eng->CheckScenes(errors);
        Lines out;
        for (const auto& e : errors) out.push_back(e.ToString());
        return out;
    }
};

// A button on its own canvas whose click runs the given calls, beside an open panel and a closed briefing.
std::string Screen(const std::string& calls) {
    // The button has to stay the first component of the first node: the expected messages spell
    // out the path /nodes/0/components/0/onClick. The calls are pasted between the list brackets,
    // so several are passed as JSON objects separated by commas.
    return R"({"nodes": [
        {"name": "Ok", "components": [{"type": "Button", "onClick": [)" +
           calls + R"(]}, {"type": "Canvas"}]},
        {"name": "Panel", "components": [{"type": "EngineFixtureTraceProbe"}]},
        {"name": "Briefing", "active": false, "components": [{"type": "EngineFixtureTraceProbe"}]}
    ]})";
}

TEST_F(HookTest, CheckReportsBadNodeOperations) {
    struct Case {
        const char* what;
        std::string call;
        Lines errors;
    };
    const std::string at = "Main.json: /nodes/0/components/0/onClick/0/";
    // Each case lists the whole expected output, so an extra message fails it as surely as a
    // missing one.
    const Case cases[] = {
        {"unknown operation",
         R"({"target": "Panel", "component": "Node", "op": "Show"})",
         {at + "op: expected an operation of Node (SetActive, Destroy), found \"Show\""}},
        {"operation not a name",
         R"({"target": "Panel", "component": "Node", "op": 3})",
         {at + "op: expected an operation of Node (SetActive, Destroy), found 3"}},
        {"SetActive without its argument",
         R"({"target": "Panel", "component": "Node", "op": "SetActive"})",
         {at + "args: expected 1 argument (true or false), found []"}},
        {"SetActive with a word",
         R"({"target": "Panel", "component": "Node", "op": "SetActive", "args": ["yes"]})",
         {at + "args: expected 1 argument (true or false), found [\"yes\"]"}},
        {"SetActive with two",
         R"({"target": "Panel", "component": "Node", "op": "SetActive", "args": [true, false]})",
         {at + "args: expected 1 argument (true or false), found [true,false]"}},
        {"arguments not a list",
         R"({"target": "Panel", "component": "Node", "op": "SetActive", "args": true})",
         {at + "args: expected 1 argument (true or false), found true"}},
        {"Destroy with a negative delay",
         R"({"target": "Panel", "component": "Node", "op": "Destroy", "args": [-1]})",
         {at + "args: expected no arguments, or 1 (a delay in seconds, 0 or more), found [-1]"}},
        {"Destroy with a word",
         R"({"target": "Panel", "component": "Node", "op": "Destroy", "args": ["later"]})",
         {at + "args: expected no arguments, or 1 (a delay in seconds, 0 or more), found [\"later\"]"}},
        {"no such node",
         R"({"target": "Pannel", "component": "Node", "op": "SetActive", "args": [false]})",
         {at + "target: expected a path to an existing node, found \"Pannel\" (no root node \"Pannel\")"}},
        {"a later bad entry after a good one",
         R"({"target": "Panel", "component": "Node", "op": "SetActive", "args": [false]},
            {"target": "Briefing", "component": "Node", "op": "SetActiv", "args": [true]})",
         {"Main.json: /nodes/0/components/0/onClick/1/op: expected an operation of Node (SetActive, Destroy), found "
          "\"SetActiv\""}},
    };
    for (const Case& c : cases) {
        // A fresh library for each case lets the scene be added again under the name Main. The
        // reset at the end of the loop body drops the engine first, so none is left pointing at
        // the library being replaced.
        library = engine::SceneLibrary();
        EXPECT_EQ(CheckErrors(Screen(c.call)), c.errors) << c.what;
        eng.reset();
    }
    library = engine::SceneLibrary();
    // Destroy is valid both with no arguments and with a delay, here 0.5 s, so neither form may
    // yield a message.
    EXPECT_EQ(CheckErrors(Screen(R"({"target": "Panel", "component": "Node", "op": "Destroy"},
                                    {"target": "Panel", "component": "Node", "op": "Destroy", "args": [0.5]})")),
              Lines{});
}

TEST_F(HookTest, NodeOperationsShowHideAndDestroy) {
    AddScene("Main", Screen(R"({"target": "Panel", "component": "Node", "op": "SetActive", "args": [false]},
                               {"target": "Briefing", "component": "Node", "op": "SetActive", "args": [true]},
                               {"target": "Ok", "component": "Node", "op": "Destroy", "args": [1]})"));
    Boot();
    eng->Frame();
    // Drops the lines logged while booting, so that the next read holds only what the click
    // caused.
    TakeLogs();
    engine::Node& ok = NodeAt("Ok");
    auto& button = *ok.GetComponent<engine::Button>();
    ASSERT_TRUE(button.Press());
    // Calls run in the order written, inside Press. Briefing was loaded inactive, so its Awake
    // comes only now, just before its first OnEnable; Panel was awake already and is only
    // disabled.
    EXPECT_EQ(TakeLogs(), (Lines{"Panel.OnDisable", "Briefing.Awake", "Briefing.OnEnable"}));
    // Find does not return a node that has been hidden, though Panel still exists.
    EXPECT_FALSE(eng->Find("Panel"));
    engine::Ref<engine::Node> okRef = &ok;
    // The delay of 1 s is 60 frames: after 59 the button's node is still there, and the next one
    // removes it.
    eng->Frames(59);
    EXPECT_TRUE(okRef) << "the delayed destroy waits its second";
    eng->Frame();
    EXPECT_FALSE(okRef);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HookTest, NodeCallsWriteBackAsTheyWereWritten) {
    AddScene("Main", Screen(R"({"target": "Briefing", "component": "Node", "op": "SetActive", "args": [true]})"));
    Boot();
    const auto* field = eng->Types().Find("Button")->FindField("onClick");
    ASSERT_NE(field, nullptr);
    // The text is compared exactly, so the order of the keys and the form of the arguments must
    // survive loading and writing.
    EXPECT_EQ(field->write(NodeAt("Ok").GetComponent<engine::Button>()).dump(),
              R"([{"target":"Briefing","component":"Node","op":"SetActive","args":[true]}])");
}

TEST_F(HookTest, ACallToADestroyedNodeIsReportedAndTheRestRun) {
    AddScene("Main", Screen(R"({"target": "Panel", "component": "Node", "op": "SetActive", "args": [false]},
                               {"target": "Briefing", "component": "Node", "op": "SetActive", "args": [true]})"));
    Boot();
    eng->Frame();
    NodeAt("Panel").Destroy();
    // The destroy is carried out by the next frame; the click has to come after it to find its
    // target gone.
    eng->Frame();
    TakeLogs();
    NodeAt("Ok").GetComponent<engine::Button>()->Press();
    // The message counts calls from 0, so call 0 is the one aimed at Panel.
    EXPECT_EQ(Errors(), (Lines{"[error] Button.onClick: call 0 (Node.SetActive) has no target: it was destroyed"}));
    EXPECT_EQ(TakeLogs(), (Lines{"Briefing.Awake", "Briefing.OnEnable"}));
}

}  // namespace
