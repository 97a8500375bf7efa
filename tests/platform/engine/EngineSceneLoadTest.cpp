/*
 * Exercises scene loading end to end: small components log or act in their lifecycle callbacks,
 * scenes written as JSON place them, and each test compares the resulting log line by line. Types
 * reach the scenes through the global registry, which the fixture constructor fills before a test
 * boots its engine. A test adds scenes, boots, requests a load and runs frames, because a
 * requested load is carried out by the frame and not by the request. TakeLogs hands over what was
 * logged since the last call, so tests also use it to drop output they don't care about. Some
 * components keep statics that outlive an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/GameClock.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::TraceProbe;
using Logs = std::vector<std::string>;

// Requests a load in Start and/or in its first Update, and says which scene it is still in.
class SceneLoadHopper : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadHopper>& c) {
        c.Configured("onStart", &SceneLoadHopper::onStart).Configured("onUpdate", &SceneLoadHopper::onUpdate);
    }
    std::string onStart, onUpdate;

   protected:
    void Start() override { Hop(onStart); }
    void Update() override {
        // The flag limits the hop to the first Update; without it a component that stays loaded
        // would request the scene again every frame.
        if (!updated) Hop(onUpdate);
        updated = true;
    }

   private:
    void Hop(const std::string& scene) {
        if (scene.empty()) return;
        // The request only queues the load, so the line logged next must still name the old scene.
        Scenes().LoadScene(scene);
        Log("requested " + scene + ", still in " + Scenes().ActiveSceneName());
    }
    bool updated = false;
};

// Reloads its own scene from Start until it has started limit times.
class SceneLoadChain : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadChain>& c) { c.Configured("limit", &SceneLoadChain::limit); }
    // Static because every reload builds a new component, and the count has to run across all of
    // them. Tests set it back to 0 before booting.
    static inline int starts = 0;
    int limit = 0;

   protected:
    void Start() override {
        // The increment comes first, so limit 3 gives two requests: starts 1 and 2 reload, start 3
        // does not. Counting the load that began the chain, the scene is loaded limit times.
        if (++starts < limit) Scenes().LoadScene(Scenes().ActiveSceneName());
    }
};

// Calls Ping once, a quarter of a second after Start, so that a test can see whether a delayed
// call survives a load. With keep set, the node leaves its scene's fate already in Awake, before
// any load can end it.
class SceneLoadPinger : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadPinger>& c) {
        c.Configured("label", &SceneLoadPinger::label)
            .Configured("keep", &SceneLoadPinger::keep)
            .Op("Ping", &SceneLoadPinger::Ping);
    }
    std::string label;
    bool keep = false;
    void Ping() { Log(label + " ping"); }

   protected:
    void Awake() override {
        if (keep) GetNode().KeepAlive();
    }
    // At the 60 frames per second these tests run at, 0.25 s comes due on the 15th frame after
    // Start.
    void Start() override { Invoke(&SceneLoadPinger::Ping, 0.25); }
};

// The usual singleton: the first one survives loads, a later copy removes itself.
class SceneLoadSingleton : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadSingleton>& c) { c.Configured("id", &SceneLoadSingleton::id); }
    // A Ref and not a plain pointer, so it reads empty once its target is destroyed, and the check
    // in Awake can't mistake a dead instance for a live one.
    static inline engine::Ref<SceneLoadSingleton> Instance;
    std::string id;

   protected:
    void Awake() override {
        Log(id + ".Awake");
        // The copy must return before the assignment below, or it would replace the surviving
        // instance with one that is about to go.
        if (Instance) {
            GetNode().Destroy();
            return;
        }
        Instance = this;
        GetNode().KeepAlive();
    }
    void OnEnable() override { Log(id + ".OnEnable"); }
    void Start() override { Log(id + ".Start"); }
    void Update() override {
        // Logs the first Update only, which keeps the expected logs the same however many frames a
        // test runs.
        if (!updated) Log(id + ".Update");
        updated = true;
    }
    void OnDisable() override { Log(id + ".OnDisable"); }
    void OnDestroy() override { Log(id + ".OnDestroy"); }

   private:
    bool updated = false;
};

// Publishes itself in a static reference but doesn't keep its node alive, so the reference
// outlasts the object when the scene ends.
class SceneLoadLocal : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadLocal>&) {}
    static inline engine::Ref<SceneLoadLocal> Instance;
    int hits = 0;

   protected:
    void Awake() override { Instance = this; }
};

// Leaves debris behind when it goes.
class SceneLoadLitter : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadLitter>&) {}

   protected:
    // Runs while the scene is being torn down, so the new node appears in the middle of the
    // unload. Its probe logs Awake and OnEnable during AddComponent itself.
    void OnDestroy() override { GetEngine().CreateNode("Debris").AddComponent<TraceProbe>(); }
};

// Carries one plain value and one node reference, to tell apart what a template copy takes from
// the template and what is resolved anew for each copy.
class SceneLoadShell : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadShell>& c) {
        c.Configured("speed", &SceneLoadShell::speed).Configured("tip", &SceneLoadShell::tip);
    }
    float speed = 0;
    engine::Ref<engine::Node> tip;
};

// Logs the time scale it finds at creation and at Start; sets its own in Start when told to.
class SceneLoadClockReader : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneLoadClockReader>& c) {
        c.Configured("setTo", &SceneLoadClockReader::setTo);
    }
    // A negative value means leave the scale alone. Zero can't serve for that, since it is a valid
    // scale that stops game time.
    float setTo = -1;

   protected:
    void Awake() override { Log("Awake at " + Scale()); }
    void Start() override {
        Log("Start at " + Scale());
        if (setTo >= 0) Clock().SetTimeScale(setTo);
    }

   private:
    // Whole percent keeps the logged text short and exact: 0.25 gives "25%". Rounding instead of
    // cutting off guards against a product that lands just below the whole number.
    std::string Scale() const { return std::to_string(int(std::lround(Clock().TimeScale() * 100))) + "%"; }
};

class SceneLoadTest : public enginetest::EngineFixture {
   protected:
    // The names given here are the ones the scenes use as "type". GoogleTest builds a new fixture
    // for every test, so this also clears the statics that an earlier test in the same process may
    // have left set.
    SceneLoadTest() {
        auto& types = engine::TypeRegistry::Global();
        types.Register<SceneLoadClockReader>("SceneLoadClockReader");
        types.Register<SceneLoadHopper>("SceneLoadHopper");
        types.Register<SceneLoadChain>("SceneLoadChain");
        types.Register<SceneLoadPinger>("SceneLoadPinger");
        types.Register<SceneLoadSingleton>("SceneLoadSingleton");
        types.Register<SceneLoadLocal>("SceneLoadLocal");
        types.Register<SceneLoadLitter>("SceneLoadLitter");
        types.Register<SceneLoadShell>("SceneLoadShell");
        SceneLoadChain::starts = 0;
        SceneLoadSingleton::Instance = nullptr;
    }
    // Counts the printed "[scene]" lines, which unlike the component logs also show loads of
    // scenes whose components log nothing.
    int Loads(const std::string& scene) const {
        return int(std::count(printed.begin(), printed.end(), "[scene] " + scene));
    }
};

TEST_F(SceneLoadTest, LoadTakesEffectAfterTheFrameAndALoadFromStartCompletesRightAfter) {
    AddScene("A", R"({"nodes": [{"name": "Hop", "components": [{"type": "SceneLoadHopper", "onUpdate": "B"}]},
                                 {"name": "A2", "components": [{"type": "EngineFixtureTraceProbe", "logUpdates": true}]}]})");
    AddScene("B", R"({"nodes": [{"name": "Hop", "components": [{"type": "SceneLoadHopper", "onStart": "C"}]},
                                 {"name": "B", "components": [{"type": "EngineFixtureTraceProbe", "logUpdates": true}]}]})");
    AddScene("C",
             R"({"nodes": [{"name": "C", "components": [{"type": "EngineFixtureTraceProbe", "logUpdates": true}]}]})");
    Boot();
    // Drops what scene A logged while booting, so the comparison starts with the first frame.
    TakeLogs();
    eng->Frame();
    // Hop requests B, yet A2 still gets its Update before A goes. In B, Hop's Start requests C,
    // and B's probe still gets its Start but no Update. C is loaded within the same frame and has
    // to wait for the next one for its first Update.
    EXPECT_EQ(TakeLogs(), (Logs{"requested B, still in A", "A2.Update", "A2.OnDisable", "A2.OnDestroy",  //
                                "B.Awake", "B.OnEnable", "requested C, still in B", "B.Start", "B.OnDisable",
                                "B.OnDestroy", "C.Awake", "C.OnEnable", "C.Start"}));
    EXPECT_EQ(eng->scenes.ActiveSceneName(), "C");
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"C.Update"}));
}

// The time scale is the game's pause switch: a load leaves it as it was, and only the new scene's own
// code changes it.
TEST_F(SceneLoadTest, ALoadLeavesTheTimeScaleForTheNewScenesCodeToSet) {
    AddScene("A", R"({"nodes": [{"name": "A"}]})");
    AddScene("B", R"({"nodes": [{"name": "B", "components": [{"type": "SceneLoadClockReader"}]}]})");
    AddScene("C", R"({"nodes": [{"name": "C", "components": [{"type": "SceneLoadClockReader", "setTo": 0.5}]}]})");
    Boot("A");
    // Covers paused, slowed and sped-up time. The paused case also shows that a load is carried
    // out while game time stands still.
    for (float scale : {0.0f, 0.25f, 3.0f}) {
        const std::string shown = std::to_string(int(std::lround(scale * 100))) + "%";
        // B is loaded twice with A between, so it is entered both from the scene left over from
        // the previous round and from a scene without components.
        for (const char* scene : {"B", "A", "B"}) {
            eng->clock.SetTimeScale(scale);
            TakeLogs();
            eng->scenes.LoadScene(scene);
            eng->Frame();
            EXPECT_EQ(eng->scenes.ActiveSceneName(), scene);
            if (std::string(scene) == "B") EXPECT_EQ(TakeLogs(), (Logs{"Awake at " + shown, "Start at " + shown}));
            EXPECT_EQ(eng->clock.TimeScale(), scale) << scene << " loaded at " << shown;
        }
        // C reads the old scale in both Awake and Start and only then sets its own, so the log
        // shows the old value while the clock ends up at 0.5.
        eng->scenes.LoadScene("C");
        eng->Frame();
        EXPECT_EQ(TakeLogs(), (Logs{"Awake at " + shown, "Start at " + shown}));
        EXPECT_EQ(eng->clock.TimeScale(), 0.5f) << "the scene's own Start set it";
        // One more frame shows that nothing puts the old scale back after the load.
        eng->Frame();
        EXPECT_EQ(eng->clock.TimeScale(), 0.5f);
    }
}

TEST_F(SceneLoadTest, AtMostEightLoadsInARow) {
    struct Case {
        int limit, loads;
        bool error;
    };
    // The load made by Boot counts too. With limit 8 the eighth start requests nothing, so there
    // are 8 loads and no error. With limit 9 that start asks for a ninth load, which is dropped.
    // Limit 40 ends the same way, because the dropped load never runs a Start that could ask
    // again.
    for (Case c : {Case{8, 8, false}, Case{9, 8, true}, Case{40, 8, true}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        // Each case defines "Loop" with another limit, so it needs an empty library, and the
        // printed lines and the start count must begin at zero as well.
        library = engine::SceneLibrary();
        printed.clear();
        SceneLoadChain::starts = 0;
        AddScene("Loop", R"({"nodes": [{"name": "L", "components": [{"type": "SceneLoadChain", "limit": )" +
                             std::to_string(c.limit) + "}]}]}");
        Boot();
        // The extra frames show that a dropped load isn't taken up again later; that would raise
        // the count above 8.
        eng->Frames(2);
        EXPECT_EQ(Loads("Loop"), c.loads);
        EXPECT_EQ(
            Errors(),
            c.error ? Logs{"[error] SceneLoader.LoadScene: more than 8 scene loads in a row; the last one was dropped"}
                    : Logs{});
        eng.reset();
    }
}

TEST_F(SceneLoadTest, KeptAndBootNodesSurviveWithTheirDelayedCallsTheRestGoFirst) {
    // Services belongs to the boot scene and doesn't set keep, so its survival comes from where it
    // was defined and not from KeepAlive.
    SetBootScene(R"({"nodes": [{"name": "Services", "components": [{"type": "SceneLoadPinger", "label": "boot"}]}]})");
    AddScene("A", R"({"nodes": [
      {"name": "Keeper", "components": [{"type": "SceneLoadPinger", "label": "kept", "keep": true}, {"type": "EngineFixtureTraceProbe"}]},
      {"name": "Local", "components": [{"type": "SceneLoadPinger", "label": "local"}, {"type": "EngineFixtureTraceProbe"}]}]})");
    AddScene("B", R"({"nodes": [{"name": "Fresh", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    Boot();
    EXPECT_EQ(TakeLogs(),
              (Logs{"Keeper.Awake", "Keeper.OnEnable", "Local.Awake", "Local.OnEnable", "Keeper.Start", "Local.Start"}))
        << "a root kept alive in its Awake must not make the creation pass skip the next root";

    eng->scenes.LoadScene("B");
    eng->Frame();
    // Keeper carries a probe as well, so its absence from this log shows that it was neither
    // disabled nor created anew.
    EXPECT_EQ(TakeLogs(), (Logs{"Local.OnDisable", "Local.OnDestroy", "Fresh.Awake", "Fresh.OnEnable", "Fresh.Start"}));
    // Together with the frame that did the load this makes 16 frames, one past the 15 the pings
    // need. The Local node had the same delay and went in the first frame, so its ping never
    // comes.
    eng->Frames(15);
    EXPECT_EQ(TakeLogs(), (Logs{"boot ping", "kept ping"}));
    EXPECT_NE(NodeAt("Keeper").GetComponent<TraceProbe>(), nullptr);
    EXPECT_NE(eng->Find("Services"), nullptr);
    EXPECT_EQ(eng->Find("Local"), nullptr);
}

TEST_F(SceneLoadTest, DuplicateSingletonDestroyedInItsAwakeGetsNothingMore) {
    AddScene("A", R"({"nodes": [{"name": "Music", "components": [{"type": "SceneLoadSingleton", "id": "first"}]},
                                 {"name": "After", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    AddScene("B", R"({"nodes": [{"name": "Music", "components": [{"type": "SceneLoadSingleton", "id": "copy"}]},
                                 {"name": "Next", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    Boot();
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"first.Awake", "first.OnEnable", "After.Awake", "After.OnEnable", "first.Start",
                                "After.Start", "first.Update"}));

    eng->scenes.LoadScene("B");
    eng->Frames(3);
    // The copy gets no OnEnable, Start or Update, and no OnDisable either, since it was never
    // enabled. Its OnDestroy comes only after Next has started: Destroy marks the node at once but
    // the removal follows later, and creating the rest of the scene goes on undisturbed.
    EXPECT_EQ(TakeLogs(), (Logs{"After.OnDisable", "After.OnDestroy", "copy.Awake", "Next.Awake", "Next.OnEnable",
                                "Next.Start", "copy.OnDestroy"}));
    EXPECT_EQ(SceneLoadSingleton::Instance->id, "first");
}

TEST_F(SceneLoadTest, StaticInstanceOfAnUnloadedSceneReadsEmpty) {
    AddScene("A", R"({"nodes": [{"name": "Local", "components": [{"type": "SceneLoadLocal"}]}]})");
    AddScene("B", R"({"nodes": [{"name": "Other"}]})");
    Boot();
    ASSERT_TRUE(SceneLoadLocal::Instance);
    // Writing through the reference shows that it works while the scene lives, so the empty reads
    // below are due to the unload.
    SceneLoadLocal::Instance->hits = 1;
    eng->scenes.LoadScene("B");
    eng->Frame();
    EXPECT_FALSE(SceneLoadLocal::Instance);
    EXPECT_EQ(SceneLoadLocal::Instance.Get(), nullptr);
    // Using an empty reference throws an exception a test can catch, where a plain pointer would
    // be undefined behaviour.
    EXPECT_THROW(SceneLoadLocal::Instance->hits++, engine::NullReferenceError);
}

TEST_F(SceneLoadTest, RefsReadEmptyAtOnceWhenTheirTargetIsDestroyedAndStayEmpty) {
    AddScene("A", R"({"nodes": [{"name": "Tank", "components": [{"type": "EngineFixtureTraceProbe"}],
                                  "children": [{"name": "Turret"}]}]})");
    Boot();
    engine::Node& tank = NodeAt("Tank");
    engine::Ref<engine::Node> tankRef = tank;
    // A child and a component are referenced too, because destroying the node must empty the
    // references to everything it holds. The one typed as the base class checks that the
    // conversion keeps track of the same target.
    engine::Ref<engine::Node> turretRef = tank.Child(0);
    engine::Ref<TraceProbe> probeRef = tank.GetComponent<TraceProbe>();
    engine::Ref<engine::Component> baseRef = probeRef;
    ASSERT_TRUE(tankRef && turretRef && probeRef && baseRef);

    // The checks right after this run before any frame, so the references must read empty from the
    // call itself.
    tank.Destroy();
    EXPECT_FALSE(tankRef);
    EXPECT_FALSE(turretRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(baseRef);
    // Lets the pending removal finish, so that the nodes created next can reuse its storage.
    eng->Frame();
    // New objects take the freed slots; old references must not see them.
    for (int i = 0; i < 8; ++i) eng->CreateNode("New").AddComponent<TraceProbe>();
    EXPECT_FALSE(tankRef || turretRef || probeRef || baseRef);
    EXPECT_THROW(tankRef->Name(), engine::NullReferenceError);
}

TEST_F(SceneLoadTest, NodesCreatedWhileASceneEndsGoWithIt) {
    AddScene("A", R"({"nodes": [{"name": "Crate", "components": [{"type": "SceneLoadLitter"}]}]})");
    AddScene("B", R"({"nodes": [{"name": "Clean", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    Boot();
    eng->scenes.LoadScene("B");
    eng->Frame();
    // Debris is created while A ends, gets Awake and OnEnable but no Start, and is torn down
    // before anything of B is created.
    EXPECT_EQ(TakeLogs(), (Logs{"Debris.Awake", "Debris.OnEnable", "Debris.OnDisable", "Debris.OnDestroy",
                                "Clean.Awake", "Clean.OnEnable", "Clean.Start"}));
    EXPECT_EQ(eng->Find("Debris"), nullptr);
    // Debris went before its Start was due. Another frame shows that nothing left over from it
    // causes an error.
    eng->Frame();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SceneLoadTest, ShutdownTearsDownSurvivorsWithStartsStillQueued) {
    SetBootScene(
        R"({"nodes": [{"name": "Services", "components": [{"type": "EngineFixtureTraceProbe", "id": "Svc"}]}]})");
    AddScene("A", R"({"nodes": [{"name": "Local", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    Boot();
    // No frame follows, so this component has had its Awake while its Start is still waiting when
    // the engine goes. The id is set after AddComponent, which is enough because the earlier lines
    // are dropped below.
    NodeAt("Services").AddComponent<TraceProbe>().id = "Late";
    TakeLogs();
    eng.reset();
    // The scene's own nodes go before the boot scene's, and within Services the components go in
    // the order they were added.
    EXPECT_EQ(TakeLogs(), (Logs{"Local.OnDisable", "Local.OnDestroy", "Svc.OnDisable", "Svc.OnDestroy",
                                "Late.OnDisable", "Late.OnDestroy"}));
}

TEST_F(SceneLoadTest, TemplateCopiesAtAPositionAndRotationWithSceneOverrides) {
    AddScene("A", R"({"nodes": [
      {"template": "Shell", "position": [1, 2, 3], "fields": {"SceneLoadShell": {"speed": 9}}},
      {"name": "Launcher", "position": [0, 0, -5]}],
     "templates": {"Shell": {"name": "Shell", "components": [{"type": "SceneLoadShell", "speed": 5, "tip": "Shell/Tip"}],
                             "children": [{"name": "Tip", "position": [0, 0, 1]}]}}})");
    Boot();
    engine::Node& placed = NodeAt("Shell");
    EXPECT_EQ(placed.GetComponent<SceneLoadShell>()->speed, 9);
    EXPECT_EQ(placed.WorldPosition(), (engine::Vec3{1, 2, 3}));

    // A quarter turn about Y takes the Tip's local offset (0, 0, 1) to (1, 0, 0). With the copy at
    // x = 4 the tip ends up at x = 5, z = 0, within rounding.
    engine::Quat yaw90 = engine::AxisAngle({0, 1, 0}, 90);
    engine::Node& a = eng->Instantiate("Shell", {4, 0, 0}, yaw90);
    // Launcher stands at z = -5, so a world position of 0 needs a local z of 5. Taking the
    // argument as local would put the copy at z = -5.
    engine::Node& b = eng->Instantiate("Shell", {0, 0, 0}, {}, &NodeAt("Launcher"));
    for (engine::Node* copy : {&a, &b}) {
        auto* shell = copy->GetComponent<SceneLoadShell>();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->speed, 5) << "a copy takes the template's values, not a scene node's overrides";
        EXPECT_EQ(shell->tip.Get(), &copy->Child(0)) << "references inside a template point into its own copy";
    }
    EXPECT_EQ(a.WorldPosition(), (engine::Vec3{4, 0, 0}));
    engine::Vec3 tip = a.Child(0).WorldPosition();
    EXPECT_NEAR(tip.x, 5, 1e-5);
    EXPECT_NEAR(tip.z, 0, 1e-5);
    EXPECT_EQ(b.Parent(), &NodeAt("Launcher"));
    EXPECT_NEAR(b.WorldPosition().z, 0, 1e-5) << "the position is a world position also under a parent";
    EXPECT_THROW(eng->Instantiate("Missing", {}, {}), std::invalid_argument);
}

TEST_F(SceneLoadTest, ReferencesInsideEachPlacedCopyPointIntoThatCopy) {
    // Two copies share the name Shell and the third is renamed. Looking up "Shell/Tip" by name in
    // the whole scene would give the first copy's Tip to all of them, so the path has to be
    // resolved inside each copy.
    AddScene("A", R"({"nodes": [
      {"template": "Shell"}, {"template": "Shell"}, {"template": "Shell", "name": "Renamed"}],
     "templates": {"Shell": {"name": "Shell", "components": [{"type": "SceneLoadShell", "tip": "Shell/Tip"}],
                             "children": [{"name": "Tip"}]}}})");
    Boot();
    // Stops here if a copy is missing, since the loop below would otherwise pass with fewer copies
    // than intended.
    ASSERT_EQ(eng->Roots().size(), 3u);
    for (const auto& copy : eng->Roots()) {
        auto* shell = copy->GetComponent<SceneLoadShell>();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->tip.Get(), &copy->Child(0)) << copy->Name();
    }
}

}  // namespace
