/*
 * Drives a trigger node through a small JSON scene and checks which configured events fire when a
 * tagged body enters or leaves it, and that its Climb op moves one node onto another. The fixture
 * registers a listener component, boots the scene and empties the log, so a test sees just what
 * its own moves caused. Each fired event reaches the listener's Note op, which logs a word;
 * comparing the logged words in order shows which entries matched and in what sequence.
 */
#include "missions/CompletionPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/engine/Widgets.h"

namespace {

using Logs = std::vector<std::string>;

// A hook target that writes what it was told.
class PointListener : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PointListener>& c) { c.Op("Note", &PointListener::Note); }
    void Note(std::string what) { Log(what); }
};

// Builds the JSON for one event, so Call("left") ends in "args": ["left"]. The word is pasted in
// unescaped and must hold no quotes or backslashes.
std::string Call(const std::string& what) {
    return R"({"target": "Listener", "component": "CompletionPointTestListener", "op": "Note", "args": [")" + what +
           "\"]}";
}

class CompletionPointTest : public SceneFixture {
   protected:
    CompletionPointTest() {
        // The scene below names the listener by this string, so the type has to be registered
        // before Boot builds the nodes.
        engine::TypeRegistry::Global().Register<PointListener>("CompletionPointTestListener");
        AddScene("Field", R"({"nodes": [
            {"name": "Listener", "components": [{"type": "CompletionPointTestListener"}]},
            {"name": "Point", "components": [{"type": "SphereCollider", "isTrigger": true}, {"type": "CompletionPoint",
              "Player": "Climber",
              "AllEvents": [{"Tag": "Player", "Event": [)" +
                              Call("first") + R"(]}, {"Tag": "Enemy", "Event": [)" + Call("enemy") + R"(]},
                            {"Tag": "Player", "Event": [)" +
                              Call("second") + ", " + Call("third") + R"(]}],
              "ExitEvents": [{"Tag": "Player", "Event": [)" +
                              Call("left") + R"(]}]}]},
            {"name": "Walker", "tag": "Player", "position": [10, 0, 0],
             "components": [{"type": "SphereCollider", "isTrigger": true, "moving": true}]},
            {"name": "Climber", "position": [1, 2, 3]},
            {"name": "Ledge", "position": [4, 5, 6], "rotation": [0, 90, 0]},
            {"name": "Climb", "components": [{"type": "Button", "onClick": [
              {"target": "Point", "component": "CompletionPoint", "op": "Climb", "args": ["Ledge"]}]}]}]})");
        Boot("Field");
        eng->Frame();
        // Throws away whatever booting logged; the exact comparisons in the tests depend on
        // starting empty.
        TakeLogs();
    }
    void MoveWalker(float x) {
        At("Walker").SetLocalPosition({x, 0, 0});
        eng->Frames(2);
    }
};

TEST_F(CompletionPointTest, EveryMatchingEntryFiresInListOrderOnEntryAndTheExitListOnExit) {
    MoveWalker(0);
    EXPECT_EQ(TakeLogs(), (Logs{"first", "second", "third"}));
    MoveWalker(0.3f);
    EXPECT_EQ(TakeLogs(), Logs{}) << "still the same contact";
    MoveWalker(10);
    EXPECT_EQ(TakeLogs(), (Logs{"left"}));
}

TEST_F(CompletionPointTest, OtherTagsFireOnlyTheirOwnEntries) {
    // The tag changes while the walker is still outside at x 10, so the coming entry is the first
    // contact made under it.
    At("Walker").SetTag("Enemy");
    MoveWalker(0);
    EXPECT_EQ(TakeLogs(), (Logs{"enemy"}));
    MoveWalker(10);
    EXPECT_EQ(TakeLogs(), Logs{}) << "no exit entry for enemies";
    At("Walker").SetTag("Untagged");
    MoveWalker(0);
    EXPECT_EQ(TakeLogs(), Logs{});
}

TEST_F(CompletionPointTest, ClimbPutsThePlayerWhereTheObjectIs) {
    ASSERT_TRUE(At("Climb").GetComponent<engine::Button>()->Press());
    const engine::Node& climber = At("Climber");
    const engine::Node& ledge = At("Ledge");
    EXPECT_EQ(climber.WorldPosition(), ledge.WorldPosition());
    const engine::Quat a = climber.WorldRotation(), b = ledge.WorldRotation();
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 instead of the four components one by one.
    EXPECT_NEAR(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z), 1.0f, 1e-5);
    EXPECT_EQ(Errors(), Logs{});
}

}  // namespace
