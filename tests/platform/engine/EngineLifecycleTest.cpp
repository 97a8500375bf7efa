/*
 * Checks when components awake, get enabled, start, update and get disabled, by comparing the
 * lines trace probes log with an exact expected order. Each scene is JSON booted through the
 * fixture, and is then changed either by the test body or by a helper component from inside its
 * own Awake or Update. TakeLogs hands over the lines gathered so far and clears them, so a
 * comparison covers only what happened since the previous one. The last test counts heap
 * allocations instead, which is why its units keep counters and log nothing.
 */
#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using enginetest::TraceProbe;
using Logs = std::vector<std::string>;

// Adds a TraceProbe to its own node while it awakes.
class LifecycleAdder : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LifecycleAdder>&) {}

   protected:
    // The probe arrives while the creation pass is still busy with this node, so it could be met
    // twice. It gets no id, and its lines then carry the node's name.
    void Awake() override { GetNode().AddComponent<TraceProbe>(); }
};

// Activates another node while it awakes, before the creation pass reaches that node.
class LifecycleActivator : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LifecycleActivator>& c) {
        c.Configured("target", &LifecycleActivator::target);
    }
    engine::Ref<engine::Node> target;

   protected:
    // The reference already works during Awake, although its node stands later in the file and is
    // inactive.
    void Awake() override { target->SetActive(true); }
};

// In its first Update: adds a component to host, copies a template and enables a component that
// never started.
class LifecycleSpawner : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LifecycleSpawner>& c) {
        // The scene gives a node's name for both fields; for dormant, typed as a TraceProbe
        // reference, it leads to the probe on that node.
        c.Configured("host", &LifecycleSpawner::host).Configured("dormant", &LifecycleSpawner::dormant);
    }
    engine::Ref<engine::Node> host;
    engine::Ref<TraceProbe> dormant;
    int frame = 0;

   protected:
    void Update() override {
        ++frame;
        Log("Spawner.Update " + std::to_string(frame));
        if (frame != 1) return;
        // The flag is set after Awake and OnEnable have run inside AddComponent, which is early
        // enough because it matters only to Update.
        host->AddComponent<TraceProbe>().logUpdates = true;
        GetEngine().Instantiate("Copy", {}, {});
        // This probe awoke at boot but was disabled, so it gets OnEnable now and its first Start
        // in the next frame.
        dormant->SetEnabled(true);
        // Closes a bracket in the log: the Awake and OnEnable lines come before this one, so they
        // run inside the calls above and are not put off.
        Log("Spawner.Update done");
    }
};

// A unit of a level that opens after the load: it moves in the physics step, counts its Updates and
// schedules a call from Start, all without a word of output.
class LifecycleUnit : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LifecycleUnit>& c) { c.Op("Arrive", &LifecycleUnit::Arrive); }
    LifecycleUnit() { WantPhysicsStep(); }
    int updates = 0, steps = 0, arrived = 0;
    void Arrive() { ++arrived; }

   protected:
    // Due well within the ten frames the test runs, so arrived must end at exactly 1.
    void Start() override { Invoke(&LifecycleUnit::Arrive, 0.05); }
    void Update() override { ++updates; }
    void PhysicsStep(float) override { ++steps; }
};

class LifecycleTest : public enginetest::EngineFixture {
   protected:
    LifecycleTest() {
        auto& types = engine::TypeRegistry::Global();
        types.Register<LifecycleAdder>("LifecycleAdder");
        types.Register<LifecycleActivator>("LifecycleActivator");
        types.Register<LifecycleSpawner>("LifecycleSpawner");
        types.Register<LifecycleUnit>("LifecycleUnit");
    }
    TraceProbe& Probe(const std::string& node) const { return *NodeAt(node).GetComponent<TraceProbe>(); }
};

// The order is depth first: a node's components, then its children's, then the next root. All
// Awake and OnEnable calls come before the first Start.
TEST_F(LifecycleTest, CreationPassAwakesEverythingInFileOrderBeforeAnyStart) {
    AddScene("Main", R"({"nodes": [
      {"name": "A", "components": [{"type": "EngineFixtureTraceProbe", "id": "A"}, {"type": "EngineFixtureTraceProbe", "id": "A2"}],
       "children": [
         {"name": "A1", "components": [{"type": "EngineFixtureTraceProbe", "id": "A1"}],
          "children": [{"name": "A1a", "components": [{"type": "EngineFixtureTraceProbe", "id": "A1a"}]}]},
         {"name": "Off", "active": false, "components": [{"type": "EngineFixtureTraceProbe", "id": "Off"}]},
         {"name": "A3", "components": [{"type": "EngineFixtureTraceProbe", "id": "A3", "enabled": false}]}]},
      {"name": "B", "components": [{"type": "EngineFixtureTraceProbe", "id": "B"}]}]})");
    Boot();
    EXPECT_EQ(TakeLogs(), (Logs{"A.Awake", "A.OnEnable", "A2.Awake", "A2.OnEnable", "A1.Awake", "A1.OnEnable",
                                "A1a.Awake", "A1a.OnEnable", "A3.Awake", "B.Awake", "B.OnEnable",  //
                                "A.Start", "A2.Start", "A1.Start", "A1a.Start", "B.Start"}))
        << "a disabled component awakes but gets no OnEnable or Start; an inactive node gets nothing";
}

TEST_F(LifecycleTest, InactiveNodeAwakesWhenFirstActiveAndStartsNextFrame) {
    AddScene("Main", R"({"nodes": [
      {"name": "Sleeper", "active": false, "components": [{"type": "EngineFixtureTraceProbe", "id": "S", "logUpdates": true}],
       "children": [{"name": "Kid", "components": [{"type": "EngineFixtureTraceProbe", "id": "K", "logUpdates": true}]}]}]})");
    Boot();
    eng->Frames(2);
    EXPECT_TRUE(TakeLogs().empty());

    // Roots also holds inactive nodes, so the sleeper can be reached this way.
    engine::Node& sleeper = *eng->Roots().front();
    sleeper.SetActive(true);
    // The child awakes along with its parent, since its own active flag was never off, and no
    // frame is needed for it.
    EXPECT_EQ(TakeLogs(), (Logs{"S.Awake", "S.OnEnable", "K.Awake", "K.OnEnable"}));
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"S.Start", "K.Start", "S.Update", "K.Update"}));

    // Turning it off and on with no frame between still gives both callbacks at once, parent
    // first, and no second Awake or Start.
    sleeper.SetActive(false);
    sleeper.SetActive(true);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"S.OnDisable", "K.OnDisable", "S.OnEnable", "K.OnEnable", "S.Update", "K.Update"}))
        << "Awake and Start come once in a component's life";
}

TEST_F(LifecycleTest, SetActiveCallsOnlyWhereTheEffectiveStateChangesParentsFirst) {
    AddScene("Main", R"({"nodes": [
      {"name": "P", "components": [{"type": "EngineFixtureTraceProbe", "id": "P"}],
       "children": [{"name": "C", "components": [{"type": "EngineFixtureTraceProbe", "id": "C"},
                                                 {"type": "EngineFixtureTraceProbe", "id": "Cx", "enabled": false}],
                     "children": [{"name": "G", "active": false, "components": [{"type": "EngineFixtureTraceProbe", "id": "G"}]}]}]}]})");
    Boot();
    TakeLogs();
    engine::Node& p = *eng->Roots().front();
    engine::Node& c = p.Child(0);
    engine::Node& g = c.Child(0);
    struct Step {
        engine::Node* node;
        bool active;
        Logs expected;
    };
    // The steps run on one scene, each starting from the state the last one left. G is switched on
    // while P is off and C is switched off while P is off, both silently. P coming back therefore
    // wakes only itself, and C coming back wakes G for the first time. Cx is disabled, so it never
    // appears.
    const Step steps[] = {
        {&p, false, {"P.OnDisable", "C.OnDisable"}},
        {&p, false, {}},
        {&g, true, {}},  // still inactive in hierarchy: not awoken yet
        {&c, false, {}},
        {&p, true, {"P.OnEnable"}},
        {&c, true, {"C.OnEnable", "G.Awake", "G.OnEnable"}},
        {&c, false, {"C.OnDisable", "G.OnDisable"}},
        {&c, true, {"C.OnEnable", "G.OnEnable"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].node->SetActive(steps[i].active);
        EXPECT_EQ(TakeLogs(), steps[i].expected)
            << "step " << i << ": " << steps[i].node->Name() << ".SetActive(" << steps[i].active << ")";
    }
    // P and C had their Start at boot. G awoke in the steps above and has been off and on since,
    // yet it gets one Start.
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"G.Start"}));
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdate) {
    AddScene("Main", R"({"nodes": [{"name": "N", "components": [{"type": "EngineFixtureTraceProbe", "id": "N"}]}]})");
    Boot();
    TraceProbe& probe = Probe("N");
    eng->Frames(2);
    probe.SetEnabled(false);
    eng->Frames(3);
    // Two frames count, the three while disabled do not, and the one after enabling again brings
    // the total to 3.
    EXPECT_EQ(probe.updates, 2);
    probe.SetEnabled(true);
    eng->Frames(1);
    EXPECT_EQ(probe.updates, 3);
    EXPECT_EQ(TakeLogs(), (Logs{"N.Awake", "N.OnEnable", "N.Start", "N.OnDisable", "N.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringAwakeIsEnabledOnce) {
    AddScene("Main", R"({"nodes": [{"name": "N", "components": [{"type": "LifecycleAdder"}]}]})");
    Boot();
    EXPECT_EQ(TakeLogs(), (Logs{"N.Awake", "N.OnEnable", "N.Start"}));
}

// The first node's Awake wakes Later in the middle of the pass. When the pass reaches Later
// itself, it must not awake or enable it again.
TEST_F(LifecycleTest, NodeActivatedByAnEarlierAwakeIsEnabledOnce) {
    AddScene("Main", R"({"nodes": [
      {"name": "First", "components": [{"type": "LifecycleActivator", "target": "Later"}]},
      {"name": "Later", "active": false, "components": [{"type": "EngineFixtureTraceProbe", "id": "L"}]}]})");
    Boot();
    EXPECT_EQ(TakeLogs(), (Logs{"L.Awake", "L.OnEnable", "L.Start"}));
}

TEST_F(LifecycleTest, ComponentsCreatedOrEnabledMidFrameStartAtTheNextFrameBeforeItsUpdate) {
    AddScene("Main", R"({"nodes": [
      {"name": "Spawner", "components": [{"type": "LifecycleSpawner", "host": "Host", "dormant": "Dormant"}]},
      {"name": "Host"},
      {"name": "Dormant", "components": [{"type": "EngineFixtureTraceProbe", "id": "D", "enabled": false, "logUpdates": true}]}],
     "templates": {"Copy": {"name": "Copy", "components": [{"type": "EngineFixtureTraceProbe", "id": "Copy", "logUpdates": true}]}}})");
    Boot();
    // Only the disabled probe is heard at boot: Host has no component yet, and a template stays
    // silent until it is instantiated.
    EXPECT_EQ(TakeLogs(), (Logs{"D.Awake"}));
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Spawner.Update 1", "Host.Awake", "Host.OnEnable", "Copy.Awake", "Copy.OnEnable",
                                "D.OnEnable", "Spawner.Update done"}));
    // All three start before any Update of this frame, in the order they were created or enabled,
    // and then update after the spawner.
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Host.Start", "Copy.Start", "D.Start", "Spawner.Update 2", "Host.Update", "Copy.Update",
                                "D.Update"}));
}

// A level that opens after the load (its nodes built inactive, woken when the intro ends): its
// units awake, start, schedule calls and join the Update list and the physics step, and the intro's
// own units leave, without a heap allocation. The room was made when the scene was built.
TEST_F(LifecycleTest, NodesWokenAfterTheLoadJoinTheFrameWithoutAllocating) {
    // The level outnumbers the intro, so no list the load filled has room for it by chance.
    const int introUnits = 6, units = 30;
    auto unit = [](const std::string& name, int i) {
        return R"({"name": ")" + name + std::to_string(i) + R"(", "position": [)" + std::to_string(3 * i) +
               R"(, 0, 0], "components": [{"type": "LifecycleUnit"}, {"type": "SphereCollider", "moving": true}]})";
    };
    std::string intro, level;
    for (int i = 0; i < introUnits; ++i) intro += (i ? ", " : "") + unit("Intro", i);
    for (int i = 0; i < units; ++i) level += (i ? ", " : "") + unit("Unit", i);
    // The zone reaches from 8 - 9 = -1 to 8 + 9 = 17. Units stand 3 apart, so those at 0 to 15 are
    // inside and the one at 18 is out: six contacts for the intro, and six again for the level.
    const std::string zone = R"({"name": "Zone", "position": [8, 0, 0],
      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [18, 2, 2]}]})";
    // Zone is a root of its own, so it outlives the intro. Level comes last, which is what
    // Roots().back() below relies on.
    AddScene("Main", R"({"nodes": [{"name": "Intro", "children": [)" + intro + "]}, " + zone +
                         R"(, {"name": "Level", "active": false, "children": [)" + level + "]}]}");
    Boot();
    eng->Frames(10);
    engine::Node& introNode = NodeAt("Intro");
    engine::Node& levelNode = *eng->Roots().back();
    ASSERT_EQ(levelNode.Name(), "Level");

    // The nodes are looked up before this reading, so the lookups stay out of the count.
    size_t before = testsupport::Allocations();
    // The intro leaves before the level arrives. Its six contacts end first, so the total never
    // goes above the six seen during the load.
    introNode.SetActive(false);
    levelNode.SetActive(true);
    eng->Frames(10);
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    for (int i = 0; i < units; ++i) {
        const auto& u = *levelNode.Child(size_t(i)).GetComponent<LifecycleUnit>();
        // Ten updates in ten frames mean that a woken unit starts and has its first Update in the
        // same frame.
        EXPECT_EQ(u.updates, 10) << i;
        EXPECT_EQ(u.steps, 10) << i;
        EXPECT_EQ(u.arrived, 1) << i;
    }
    EXPECT_EQ(eng->physics.ContactCount(), size_t(introUnits))
        << "the level's first units stand in the zone where the intro's stood: no new peak of contacts";
}

}  // namespace
