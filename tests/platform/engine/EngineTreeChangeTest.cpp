// What components get when callbacks change the tree while the engine walks it: activation and
// deactivation from inside a pass, copies under dying nodes, survivors made before they woke, loads
// requested during a teardown.

#include <gtest/gtest.h>

#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::TraceProbe;
using Logs = std::vector<std::string>;

// Does one thing to its target in one lifecycle hook: "when" names the hook, "action" the deed.
class TreeActor : public engine::Component {
   public:
    // The first four names are the keys a scene may set, and Ping is the operation a Button's
    // onClick can call. An actor given no keys does nothing in its hooks.
    static void Describe(engine::ClassBuilder<TreeActor>& c) {
        c.Configured("when", &TreeActor::when)
            .Configured("action", &TreeActor::action)
            .Configured("target", &TreeActor::target)
            .Configured("scene", &TreeActor::scene)
            .Op("Ping", &TreeActor::Ping);
    }
    std::string when, action, scene;
    engine::Ref<engine::Node> target;

    void Ping() { Log(GetNode().Name() + ".Ping"); }

   protected:
    void Awake() override { On("Awake"); }
    void OnEnable() override { On("OnEnable"); }
    void Start() override { On("Start"); }
    void Update() override { On("Update"); }
    void OnDisable() override { On("OnDisable"); }
    void OnDestroy() override { On("OnDestroy"); }

   private:
    // All six hooks come through here, and the deed runs when the names match exactly. A misspelt
    // "when" in a scene leaves the actor silently idle.
    void On(std::string_view hook) {
        if (hook != when) return;
        // Cleared before the deed because the deed can run further hooks, perhaps this one again.
        // An Update actor would otherwise repeat destroyThenCopyUnder in the next frame, when its
        // target already reads empty.
        when.clear();  // once
        if (action == "deactivate") target->SetActive(false);
        if (action == "activate") target->SetActive(true);
        if (action == "keepAlive") target->KeepAlive();
        // References to a dying node read empty, so these hold it by pointer, as game code would.
        if (action == "copyUnderSelf") GetEngine().Instantiate("Copy", {}, {}, &GetNode());
        if (action == "destroyThenCopyUnder") {
            engine::Node* parent = target.Get();
            parent->Destroy();
            GetEngine().Instantiate("Copy", {}, {}, parent);
        }
        if (action == "disableLaterProbes") {
            // Turns true at this actor itself, so probes listed before it are left alone. With
            // components A, actor, B the loop passes over A and disables B, whose turn in the
            // node's own pass is still to come.
            bool later = false;
            for (const auto& c : GetNode().Components()) {
                if (c.get() == this) later = true;
                if (auto* probe = dynamic_cast<TraceProbe*>(c.get()); probe && later) probe->SetEnabled(false);
            }
        }
        if (action == "pause") Clock().SetTimeScale(0);
        if (action == "unpause") Clock().SetTimeScale(1);
        if (action == "load") Scenes().LoadScene(scene);
    }
};

// Logs the delta of every physics step it takes.
class StepLog : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<StepLog>&) {}

   protected:
    void Awake() override { WantPhysicsStep(); }
    // std::to_string prints six decimals, so a step of one sixtieth of a second reads "step
    // 0.016667", the text the time scale test compares with.
    void PhysicsStep(float dt) override { Log("step " + std::to_string(dt)); }
};

class TreeChangeTest : public enginetest::EngineFixture {
   protected:
    // Scenes name these types, so they must be registered before a boot. Each test builds a new
    // fixture, which registers the same names again in the one global registry.
    TreeChangeTest() {
        engine::TypeRegistry::Global().Register<TreeActor>("TreeActor");
        engine::TypeRegistry::Global().Register<StepLog>("StepLog");
    }
    // The id becomes the prefix of the probe's log lines, as in "P.OnDisable". Arguments are
    // pasted in unescaped, so they can't contain quotes.
    static std::string Probe(const std::string& id, bool logUpdates = false) {
        return R"({"type": "EngineFixtureTraceProbe", "id": ")" + id + R"(", "logUpdates": )" +
               (logUpdates ? "true" : "false") + "}";
    }
    static std::string Actor(const std::string& when, const std::string& action, const std::string& target) {
        return R"({"type": "TreeActor", "when": ")" + when + R"(", "action": ")" + action + R"(", "target": ")" +
               target + R"("})";
    }
    TraceProbe& ProbeOn(const std::string& node) const { return *NodeAt(node).GetComponent<TraceProbe>(); }
    // rfind at position 0 tests for the prefix, and substr(8) drops its eight characters. The
    // printed list isn't emptied, so the scene entered by Boot stays in the result.
    std::vector<std::string> Scenes() const {
        std::vector<std::string> out;
        for (const auto& line : printed)
            if (line.rfind("[scene] ", 0) == 0) out.push_back(line.substr(8));
        return out;
    }
};

// Pasted in as a member of the scene object, after "nodes". A copy that woke would leave two
// traces: probe lines in the log and a collider counted by physics.
const char* kCopyTemplate = R"("templates": {"Copy": {"name": "Copy", "components": [
    {"type": "EngineFixtureTraceProbe", "id": "Copy", "logUpdates": true},
    {"type": "SphereCollider", "isTrigger": true, "moving": true}]}})";

TEST_F(TreeChangeTest, CopyUnderADyingParentNeverWakesAndGoesWithIt) {
    struct Case {
        const char* name;
        std::string node;  // a root named Dying, and maybe one that destroys it in its first Update
        bool testDestroys;
    };
    const Case cases[] = {
        {"copied from the parent's OnDestroy",
         R"({"name": "Dying", "components": [)" + Actor("OnDestroy", "copyUnderSelf", "Dying") + "]}", true},
        {"copied after the parent was destroyed this frame",
         R"({"name": "Dying"}, {"name": "Killer", "components": [)" + Actor("Update", "destroyThenCopyUnder", "Dying") +
             "]}",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        AddScene("Main", R"({"nodes": [)" + c.node + "], " + kCopyTemplate + "}");
        Boot();
        if (c.testDestroys) NodeAt("Dying").Destroy();
        eng->Frames(3);
        EXPECT_EQ(TakeLogs(), Logs{});
        EXPECT_EQ(eng->Find("Copy"), nullptr);
        EXPECT_EQ(eng->physics.ColliderCount(), 0u);
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        eng.reset();
    }
}

// P's deactivation is under way when its own hook switches C off, so C could be told twice or be
// missed. The test wants one OnDisable for C, with its collider gone too.
TEST_F(TreeChangeTest, ChildDeactivatedByItsParentsOnDisableIsDisabledAndComesBackWhenBothDo) {
    AddScene("Main", R"({"nodes": [{"name": "P", "components": [)" + Probe("P") + ", " +
                         Actor("OnDisable", "deactivate", "P/C") + R"(],
       "children": [{"name": "C", "components": [)" +
                         Probe("C", true) + R"(, {"type": "SphereCollider", "isTrigger": true}]}]}]})");
    Boot();
    eng->Frame();
    engine::Node& p = NodeAt("P");
    engine::Node& c = p.Child(0);
    TakeLogs();
    p.SetActive(false);
    EXPECT_EQ(TakeLogs(), (Logs{"P.OnDisable", "C.OnDisable"}));
    EXPECT_EQ(eng->physics.ColliderCount(), 0u) << "the child's trigger left physics";
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), Logs{}) << "no Update for the child";
    // C was switched off by its own flag as well, so waking P brings back P alone and C needs its
    // own call. The actor has spent its deed and doesn't interfere.
    p.SetActive(true);
    c.SetActive(true);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"P.OnEnable", "C.OnEnable", "C.Update"}));
    EXPECT_EQ(eng->physics.ColliderCount(), 1u);
}

TEST_F(TreeChangeTest, SiblingDisabledDuringItsNodesDeactivationGetsOnDisableAndStopsUpdating) {
    AddScene("Main", R"({"nodes": [{"name": "N", "components": [)" + Probe("A") + ", " +
                         Actor("OnDisable", "disableLaterProbes", "N") + ", " + Probe("B", true) + "]}]}");
    Boot();
    eng->Frame();
    engine::Node& n = NodeAt("N");
    // A and B share a type, so B is picked by position: A is 0, the actor 1, B 2.
    TraceProbe& b = *dynamic_cast<TraceProbe*>(n.Components()[2].get());
    TakeLogs();
    // The actor disables B after A was told and before B's turn. B must still get its OnDisable,
    // and just once.
    n.SetActive(false);
    EXPECT_EQ(TakeLogs(), (Logs{"A.OnDisable", "B.OnDisable"}));
    n.SetActive(true);
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), (Logs{"A.OnEnable"})) << "B stays disabled and does not update";
    b.SetEnabled(true);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"B.OnEnable", "B.Update"}));
}

// First's Awake switches Later on before Mid has had its turn, so starts that followed the order
// of enabling could put L ahead of M.
TEST_F(TreeChangeTest, LoadStartsRunInFileOrderWhateverOrderTheyWereEnabledIn) {
    AddScene("Main", R"({"nodes": [
      {"name": "First", "components": [)" +
                         Actor("Awake", "activate", "Later") + ", " + Probe("F") + R"(]},
      {"name": "Mid", "components": [)" +
                         Probe("M") + R"(]},
      {"name": "Later", "active": false, "components": [)" +
                         Probe("L") + "]}]}");
    Boot();
    Logs starts;
    for (const auto& line : TakeLogs())
        if (line.ends_with(".Start")) starts.push_back(line);
    EXPECT_EQ(starts, (Logs{"F.Start", "M.Start", "L.Start"}));
}

// Kid becomes a survivor while the scene is still waking. Its lines must appear once, ahead of
// Sibling's, and its Update shows that the frame still reaches it.
TEST_F(TreeChangeTest, ChildKeptAliveFromItsParentsAwakeWakesAsASurvivor) {
    AddScene("Main", R"({"nodes": [{"name": "P", "components": [)" + Actor("Awake", "keepAlive", "P/Kid") + R"(],
       "children": [{"name": "Kid", "components": [)" +
                         Probe("K", true) + "]}, " + R"({"name": "Sibling", "components": [)" + Probe("S") + "]}]}]}");
    Boot();
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"K.Awake", "K.OnEnable", "S.Awake", "S.OnEnable", "K.Start", "S.Start", "K.Update"}));
    ASSERT_EQ(eng->Survivors().size(), 1u);
    EXPECT_EQ(eng->Survivors().front()->Name(), "Kid");
}

// The Switch changes the scale in its Start, inside the frame. With pause the frame began at 1, so
// its step is still taken; with unpause it began at 0, so there is none.
TEST_F(TreeChangeTest, PhysicsFollowsTheTimeScaleOfTheFramesStart) {
    struct Case {
        const char* action;
        float scaleBefore;
        Logs steps;
    };
    const Case cases[] = {{"pause", 1, {"step 0.016667"}}, {"unpause", 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        library = engine::SceneLibrary();
        AddScene("Main", R"({"nodes": [{"name": "Mover", "components": [{"type": "StepLog"}]},
          {"name": "Switch", "active": false, "components": [)" +
                             Actor("Start", c.action, "Switch") + "]}]}");
        Boot();
        eng->clock.SetTimeScale(c.scaleBefore);
        NodeAt("Mover");  // the mover is there before the switch wakes
        // Reached by root index because the node is inactive. Waking it between frames leaves its
        // Start for the coming Frame, where the scale has to change.
        eng->Roots()[1]->SetActive(true);
        TakeLogs();
        eng->Frame();
        EXPECT_EQ(TakeLogs(), c.steps) << "the frame's delta is " << eng->clock.DeltaTime();
        eng.reset();
    }
}

// Leaving A for B destroys Leaver, whose OnDestroy asks for C. The later request wins: B is never
// announced, its probe never wakes, and one Frame carries C through to Start.
TEST_F(TreeChangeTest, LoadRequestedDuringTheTeardownReplacesTheOneBeingMade) {
    AddScene("A", R"({"nodes": [{"name": "Leaver", "components": [{"type": "TreeActor", "when": "OnDestroy",
                    "action": "load", "scene": "C"}]}]})");
    AddScene("B", R"({"nodes": [{"name": "InB", "components": [)" + Probe("B") + "]}]}");
    AddScene("C", R"({"nodes": [{"name": "InC", "components": [)" + Probe("C") + "]}]}");
    Boot();
    TakeLogs();
    eng->scenes.LoadScene("B");
    eng->Frame();
    EXPECT_EQ(Scenes(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(TakeLogs(), (Logs{"C.Awake", "C.OnEnable", "C.Start"}));
    EXPECT_EQ(eng->scenes.ActiveSceneName(), "C");
}

// The calls run in list order and the error names the failing one by its index, here 0. Press
// still returns true, and Here's Ping shows that a dead target doesn't end the list.
TEST_F(TreeChangeTest, HookEntryWithADestroyedTargetIsReportedAndTheOthersRun) {
    AddScene("Main", R"({"nodes": [
      {"name": "Gone", "components": [{"type": "TreeActor"}]},
      {"name": "Here", "components": [{"type": "TreeActor"}]},
      {"name": "Btn", "components": [{"type": "Button", "onClick": [
        {"target": "Gone", "component": "TreeActor", "op": "Ping"},
        {"target": "Here", "component": "TreeActor", "op": "Ping"}]}]}]})");
    Boot();
    TakeLogs();
    NodeAt("Gone").Destroy();
    eng->Frame();
    ASSERT_TRUE(NodeAt("Btn").GetComponent<engine::Button>()->Press());
    EXPECT_EQ(TakeLogs(), (Logs{"Here.Ping"}));
    EXPECT_EQ(
        Errors(),
        (std::vector<std::string>{"[error] Button.onClick: call 0 (TreeActor.Ping) has no target: it was destroyed"}));
}

}  // namespace
