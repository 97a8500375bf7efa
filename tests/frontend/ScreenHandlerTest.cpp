/*
 * Checks that a ScreenHandler runs the first list in Events when its node is activated and the
 * second when it is deactivated, and that the scene checker wants exactly two lists. The runtime
 * test boots a scene of its own in which the hooks switch two other nodes, Banner and Footer.
 */
#include "frontend/ScreenHandler.h"

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "helpers/CheckScene.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class ScreenHandlerTest : public enginetest::EngineFixture {
   protected:
    // The game's component types must be registered before a scene naming ScreenHandler is booted.
    ScreenHandlerTest() { RegisterGameTypes(engine::TypeRegistry::Global()); }
};

TEST_F(ScreenHandlerTest, RunsItsFirstHookWhenShownAndItsSecondWhenHidden) {
    AddScene("Menu", R"({"nodes": [
        {"name": "Panel", "active": false, "components": [{"type": "ScreenHandler", "Events": [
            [{"target": "Banner", "component": "Node", "op": "SetActive", "args": [true]}],
            [{"target": "Banner", "component": "Node", "op": "SetActive", "args": [false]},
             {"target": "Footer", "component": "Node", "op": "SetActive", "args": [true]}]]}]},
        {"name": "Banner", "active": false}, {"name": "Footer", "active": false}]})");
    engine::Engine& e = Boot();
    engine::Node& panel = *e.Roots()[0];
    panel.SetActive(true);
    // Find serves as the visibility test: it yields nothing for a node that exists but is
    // inactive, as Footer still is here.
    EXPECT_TRUE(e.Find("Banner"));
    EXPECT_FALSE(e.Find("Footer"));
    panel.SetActive(false);
    EXPECT_FALSE(e.Find("Banner"));
    EXPECT_TRUE(e.Find("Footer"));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST(ScreenHandlerCheckTest, TwoHooksAreExpected) {
    // The hooks are left empty, so their number is the only thing wrong: none, one and three.
    for (const char* events : {"[]", "[[]]", "[[], [], []]"}) {
        CheckResult r = CheckScene(
            std::string(R"({"nodes": [{"name": "Panel", "components": [{"type": "ScreenHandler", "Events": )") +
            events + "}]}]}");
        EXPECT_EQ(r.code, 1) << events;
        EXPECT_NE(
            r.out.find("Probe.json: /nodes/0/components/0/Events: expected exactly 2 hooks (when shown, when hidden)"),
            std::string::npos)
            << r.out;
    }
    EXPECT_EQ(
        CheckScene(R"({"nodes": [{"name": "Panel", "components": [{"type": "ScreenHandler", "Events": [[], []]}]}]})")
            .code,
        0);
}

}  // namespace
