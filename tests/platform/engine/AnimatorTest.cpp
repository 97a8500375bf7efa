/*
 * Plays Animator states through the reflected Play operation and checks on which frame their
 * events fire. One scene node holds both the Animator and a component that logs the current frame
 * number, so the log shows exactly when an event ran. Expected numbers are counted from the frame
 * of the first play, so each step depends on the frames run before it.
 */
#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

class AnimatorProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AnimatorProbe>& c) { c.Op("Mark", &AnimatorProbe::Mark); }
    void Mark(std::string what) { Log(what + " at " + std::to_string(Clock().FrameCount())); }
};

class AnimatorTest : public enginetest::EngineFixture {
   protected:
    // The type has to be registered before a scene names it, so this happens ahead of AddScene and
    // Boot.
    AnimatorTest() { engine::TypeRegistry::Global().Register<AnimatorProbe>("AnimatorProbe"); }
    // Plays a state the way a scene hook or the runner's call does: through the bound operation.
    static void PlayByName(engine::Animator& animator, const std::string& state) {
        // Binding needs a context, but a plain string argument needs no node, template or asset.
        // An asset request throws, so it cannot pass unnoticed.
        struct NoContext : engine::ReadContext {
            engine::Node* FindNode(const std::string&) override { return nullptr; }
            const engine::TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
            engine::Assets& GetAssets() override { throw std::logic_error("no assets"); }
        } ctx;
        std::vector<engine::LoadError> errors;
        ctx.errors = &errors;
        auto bound = animator.Class().FindOp("Play")->bind(engine::json::array({state}), ctx);
        ASSERT_TRUE(bound.has_value());
        (*bound)(animator);
    }
    static std::string StateField(const engine::Animator& animator) {
        return animator.Class().FindField("state")->write(&animator).get<std::string>();
    }
};

TEST_F(AnimatorTest, StatesPlayByNameAndTheirEventsFireOnceAtTheirTime) {
    AddScene("Main", R"({"nodes": [{"name": "Foji", "components": [
        {"type": "AnimatorProbe"},
        {"type": "Animator", "state": "Idle", "events": [
            {"state": "swing", "time": 0.5, "call": [{"target": "Foji", "component": "AnimatorProbe", "op": "Mark",
                                                       "args": ["swung"]}]},
            {"state": "Pick", "time": 0, "call": [{"target": "Foji", "component": "AnimatorProbe", "op": "Mark",
                                                    "args": ["picked"]}]}]}]}]})");
    Boot();
    auto& animator = *NodeAt("Foji").GetComponent<engine::Animator>();
    EXPECT_EQ(StateField(animator), "Idle");
    eng->Frames(10);
    // Half a second takes 30 frames, so 29 frames stay silent and the next one logs.
    long from = eng->clock.FrameCount();
    PlayByName(animator, "swing");
    EXPECT_EQ(StateField(animator), "swing");
    EXPECT_FLOAT_EQ(animator.StateTime(), 0);
    eng->Frames(29);
    EXPECT_TRUE(TakeLogs().empty()) << "not before half a second";
    eng->Frames(40);
    EXPECT_EQ(TakeLogs(), (Lines{"swung at " + std::to_string(from + 30)}));

    // This play comes at from + 69, after 29 + 40 frames. An event at time 0 fires in the next
    // frame, from + 70, not inside the call.
    PlayByName(animator, "Pick");
    EXPECT_EQ(StateField(animator), "Pick");
    eng->Frames(3);
    EXPECT_EQ(TakeLogs(), (Lines{"picked at " + std::to_string(from + 70)}));

    // Playing a state again starts it over, events and all; a pause holds its time.
    PlayByName(animator, "swing");
    eng->Frames(15);
    eng->clock.SetTimeScale(0);
    eng->Frames(100);
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.25f);
    EXPECT_TRUE(TakeLogs().empty());
    eng->clock.SetTimeScale(1);
    eng->Frames(15);
    // 72 frames came before this play, then 15 running and 100 paused, and the last 15 complete
    // the half second: from + 202.
    EXPECT_EQ(TakeLogs(), (Lines{"swung at " + std::to_string(from + 72 + 115 + 15)}));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
