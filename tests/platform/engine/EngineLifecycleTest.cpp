#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::TraceProbe;
using Logs = std::vector<std::string>;

// Adds a TraceProbe to its own node while it awakes.
class LifecycleAdder : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LifecycleAdder>&) {}

   protected:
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
    void Awake() override { target->SetActive(true); }
};

// In its first Update: adds a component to host, copies a template and enables a component that
// never started.
class LifecycleSpawner : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LifecycleSpawner>& c) {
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
        host->AddComponent<TraceProbe>().logUpdates = true;
        GetEngine().Instantiate("Copy", {}, {});
        dormant->SetEnabled(true);
        Log("Spawner.Update done");
    }
};

class LifecycleTest : public enginetest::EngineFixture {
   protected:
    LifecycleTest() {
        auto& types = engine::TypeRegistry::Global();
        types.Register<LifecycleAdder>("LifecycleAdder");
        types.Register<LifecycleActivator>("LifecycleActivator");
        types.Register<LifecycleSpawner>("LifecycleSpawner");
    }
    TraceProbe& Probe(const std::string& node) const { return *NodeAt(node).GetComponent<TraceProbe>(); }
};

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

    engine::Node& sleeper = *eng->Roots().front();
    sleeper.SetActive(true);
    EXPECT_EQ(TakeLogs(), (Logs{"S.Awake", "S.OnEnable", "K.Awake", "K.OnEnable"}));
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"S.Start", "K.Start", "S.Update", "K.Update"}));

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
    EXPECT_EQ(TakeLogs(), (Logs{"D.Awake"}));
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Spawner.Update 1", "Host.Awake", "Host.OnEnable", "Copy.Awake", "Copy.OnEnable",
                                "D.OnEnable", "Spawner.Update done"}));
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Host.Start", "Copy.Start", "D.Start", "Spawner.Update 2", "Host.Update", "Copy.Update",
                                "D.Update"}));
}

}  // namespace
