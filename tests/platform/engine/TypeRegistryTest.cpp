/*
 * Checks how the type registry decides whether a component class has frame hooks, and what the
 * engine does with the answer. Small probe classes differ in where and how they override Update
 * and LateUpdate, and log each call. The fixture registers them by name, so the first test can
 * look up their class info and the second can create them from scene JSON and follow them through
 * frames, contacts, switching off and on, and destruction.
 */
#include "platform/engine/TypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace {

using Logs = std::vector<std::string>;

// Logs its Start and every contact, with no Update or LateUpdate of its own.
class QuietProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<QuietProbe>&) {}

   protected:
    void Start() override { Log(GetNode().Name() + ".Start"); }
    void OnTriggerEnter(engine::Collider&) override { Log(GetNode().Name() + ".OnTriggerEnter"); }
};
class UpdatingProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<UpdatingProbe>&) {}

   protected:
    void Update() override { Log(GetNode().Name() + ".Update"); }
};
class LateProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LateProbe>&) {}

   protected:
    void LateUpdate() override { Log(GetNode().Name() + ".LateUpdate"); }
};
// Its override is private: the registry cannot name it, so it must count it as one.
class PrivateProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PrivateProbe>&) {}

   private:
    void Update() override { Log(GetNode().Name() + ".Update"); }
};
// Inherits its Update from a class between it and Component.
class InheritingProbe : public UpdatingProbe {
   public:
    static void Describe(engine::ClassBuilder<InheritingProbe>&) {}
};
// It overrides neither hook, yet the table below expects frameHooks to be true. For a final class
// the flag therefore means that hooks are possible, not that they exist.
class FinalProbe final : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FinalProbe>&) {}
};

class TypeRegistryTest : public enginetest::EngineFixture {
   protected:
    // GoogleTest builds a new fixture for each test, so when the tests share a process the same
    // names are registered again in the global registry.
    TypeRegistryTest() {
        auto& types = engine::TypeRegistry::Global();
        types.Register<QuietProbe>("QuietProbe");
        types.Register<UpdatingProbe>("UpdatingProbe");
        types.Register<LateProbe>("LateProbe");
        types.Register<PrivateProbe>("PrivateProbe");
        types.Register<InheritingProbe>("InheritingProbe");
        types.Register<FinalProbe>("FinalProbe");
    }
};

TEST_F(TypeRegistryTest, AClassHasFrameHooksWhenItOrABaseBelowComponentHasUpdateOrLateUpdate) {
    struct Case {
        const char* type;
        bool frameHooks;
    };
    const Case cases[] = {
        {"QuietProbe", false},
        {"UpdatingProbe", true},
        {"LateProbe", true},
        {"PrivateProbe", true},
        {"InheritingProbe", true},
        {"FinalProbe", true},
        {"EngineFixtureTraceProbe", true},
    };
    for (const Case& c : cases) {
        const engine::ClassInfo* info = engine::TypeRegistry::Global().Find(std::string_view(c.type));
        // An assert, so that a missing type ends the test before info is read.
        ASSERT_NE(info, nullptr) << c.type;
        EXPECT_EQ(info->frameHooks, c.frameHooks) << c.type;
    }
}

// Only components with something to call join the frame's passes; the others still start, hear
// contacts and keep their place when they are switched off and on.
TEST_F(TypeRegistryTest, ComponentsWithoutFrameHooksStayOutOfTheUpdateListAndKeepTheRestOfTheirLifecycle) {
    // Mover starts at x = 9, clear of Quiet's trigger, so no contact is logged until the test
    // moves it.
    AddScene("Main", R"({"nodes": [
      {"name": "Quiet", "components": [{"type": "QuietProbe"}, {"type": "SphereCollider", "isTrigger": true}]},
      {"name": "Busy", "components": [{"type": "UpdatingProbe"}, {"type": "LateProbe"}, {"type": "PrivateProbe"}]},
      {"name": "Mover", "position": [9, 0, 0], "components": [{"type": "SphereCollider", "moving": true}]}]})");
    Boot();
    EXPECT_EQ(TakeLogs(), (Logs{"Quiet.Start"}));
    auto inList = [&](const engine::Component& c) {
        const auto& list = eng->UpdateList();
        return std::find(list.begin(), list.end(), &c) != list.end();
    };
    engine::Component& quiet = *NodeAt("Quiet").GetComponent<QuietProbe>();
    EXPECT_FALSE(inList(quiet));
    EXPECT_FALSE(inList(*NodeAt("Quiet").GetComponent<engine::Collider>()));
    EXPECT_TRUE(inList(*NodeAt("Busy").GetComponent<PrivateProbe>()));
    eng->Frame();
    // Two Update lines, from UpdatingProbe and PrivateProbe. LateProbe sits between them on the
    // node, but its line comes last because LateUpdate runs after every Update.
    EXPECT_EQ(TakeLogs(), (Logs{"Busy.Update", "Busy.Update", "Busy.LateUpdate"}));

    // Switching back on must neither add the component to the update list nor start it again: no
    // second Quiet.Start appears below.
    quiet.SetEnabled(false);
    quiet.SetEnabled(true);
    NodeAt("Mover").SetLocalPosition({0.5f, 0, 0});
    eng->Frame();
    // The contact is found and reported before the frame's Update calls.
    EXPECT_EQ(TakeLogs(), (Logs{"Quiet.OnTriggerEnter", "Busy.Update", "Busy.Update", "Busy.LateUpdate"}));
    EXPECT_FALSE(inList(quiet));
    // Destroying a node whose components were never in the update list must leave later frames
    // without errors.
    NodeAt("Quiet").Destroy();
    eng->Frames(2);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
