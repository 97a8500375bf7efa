#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Logs = std::vector<std::string>;

std::string KeyState(const engine::Component& c) { return c.GetInput().GetKey("space") ? "down" : "up"; }

// Drives one of each kind of work through the first frame.
class FrameDriver : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FrameDriver>& c) {
        c.Configured("doomed", &FrameDriver::doomed).Op("Delayed", &FrameDriver::Delayed);
    }
    engine::Ref<engine::Node> doomed;
    void Delayed() { Log("delayed call"); }

   protected:
    void Start() override {
        // The sequence is scheduled first and still resumes after the delayed call.
        StartSequence("Steps", Steps());
        Invoke(&FrameDriver::Delayed, 0.01);
    }
    void Update() override {
        if (++frame == 1) Log("Update key=" + KeyState(*this));
    }
    void LateUpdate() override {
        if (frame != 1) return;
        Log("LateUpdate");
        doomed->Destroy();
        Scenes().LoadScene("Other");
        Scenes().LoadScene("Final");
        Log("LateUpdate still in " + Scenes().ActiveSceneName());
    }
    void OnDestroy() override { Log("Driver.OnDestroy"); }

   private:
    engine::Sequence Steps() {
        co_await engine::WaitScaled{0.01};
        Log("sequence step");
    }
    int frame = 0;
};

// Moves its node into the trigger zone during the physics step.
class FrameKit : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FrameKit>&) {}
    FrameKit() { WantPhysicsStep(); }

   protected:
    void PhysicsStep(float dt) override {
        if (moved) return;
        moved = true;
        Log("PhysicsStep dt>0=" + std::string(dt > 0 ? "yes" : "no"));
        GetNode().localPosition = {10, 0, 0};
    }

   private:
    bool moved = false;
};

class FrameTriggerLog : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FrameTriggerLog>&) {}

   protected:
    void OnTriggerEnter(engine::Collider& other) override { Log("OnTriggerEnter " + other.GetNode().Name()); }
};

class FrameLate : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FrameLate>&) {}

   protected:
    void Start() override { Log("Late.Start key=" + KeyState(*this)); }
};

// A backend that says when the frame calls it; its device holds space down.
class RecordingBackend : public engine::Backend {
   public:
    explicit RecordingBackend(std::function<void(const std::string&)> note) : note(std::move(note)) {}
    void PollInput(engine::Input& input) override {
        note("PollInput");
        if (!polled) input.QueueKey("space", true);
        polled = true;
    }
    void Draw(const engine::Engine&) override { note("Draw"); }
    void Present() override { note("Present"); }
    bool QuitRequested() const override { return quit; }
    bool quit = false;

   private:
    std::function<void(const std::string&)> note;
    bool polled = false;
};

class FrameTest : public enginetest::EngineFixture {
   protected:
    FrameTest() {
        auto& types = engine::TypeRegistry::Global();
        types.Register<FrameDriver>("FrameDriver");
        types.Register<FrameKit>("FrameKit");
        types.Register<FrameTriggerLog>("FrameTriggerLog");
        types.Register<FrameLate>("FrameLate");
    }
};

TEST_F(FrameTest, OneFrameRunsEveryPhaseInOrder) {
    AddScene("Main", R"({"nodes": [
      {"name": "Driver", "components": [{"type": "FrameDriver", "doomed": "Doomed"}]},
      {"name": "Doomed", "components": [{"type": "EngineFixtureTraceProbe"}]},
      {"name": "Tank", "components": [{"type": "SphereCollider", "moving": true}, {"type": "FrameKit"}, {"type": "FrameTriggerLog"}]},
      {"name": "Zone", "position": [10, 0, 0], "components": [{"type": "SphereCollider", "isTrigger": true}]}]})");
    AddScene("Other", R"({"nodes": [{"name": "O", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    AddScene("Final", R"({"nodes": [{"name": "F", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    RecordingBackend recording([this](const std::string& call) { eng->Log("backend." + call); });
    backend = &recording;
    Boot();
    TakeLogs();

    NodeAt("Driver").AddComponent<FrameLate>();
    std::thread sdk([&] { eng->Post("FrameSdk", "OnReward", [&] { eng->Log("posted event"); }); });
    sdk.join();
    eng->Frame();

    EXPECT_EQ(TakeLogs(), (Logs{"Late.Start key=up", "backend.PollInput", "PhysicsStep dt>0=yes", "OnTriggerEnter Zone",
                                "Update key=down", "delayed call", "sequence step", "posted event", "LateUpdate",
                                "LateUpdate still in Main", "backend.Draw", "backend.Present", "Doomed.OnDisable",
                                "Doomed.OnDestroy", "Driver.OnDestroy", "F.Awake", "F.OnEnable", "F.Start"}));
    EXPECT_EQ(eng->scenes.ActiveSceneName(), "Final");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "[scene] Other"), 0)
        << "only the last request of a frame loads";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FrameTest, AQuitTheBackendReportsEndsTheGameAtTheInputStep) {
    AddScene("Main", R"({"nodes": [{"name": "N"}]})");
    RecordingBackend recording([](const std::string&) {});
    backend = &recording;
    Boot();
    eng->Frame();
    EXPECT_FALSE(eng->app.QuitRequested());
    recording.quit = true;
    eng->Frame();
    EXPECT_TRUE(eng->app.QuitRequested());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "[quit]"), 1);
}

// Throws in the phase its "phase" field names, once.
class FaultProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FaultProbe>& c) {
        c.Configured("phase", &FaultProbe::phase).Op("Explode", &FaultProbe::Explode);
    }
    std::string phase;
    int updates = 0;
    void Explode() { none->SetActive(true); }

   protected:
    void Awake() override {
        if (phase == "Awake") GetNode().Child(3);
    }
    void Start() override {
        if (phase == "Invoke") Invoke(&FaultProbe::Explode, 0.01);
        if (phase == "Sequence") StartSequence("Countdown", Countdown());
        if (phase == "Start") Explode();
    }
    void Update() override {
        if (++updates == 1 && phase == "Update") GetNode().Child(0);
    }

   private:
    engine::Sequence Countdown() {
        Log("countdown");
        co_await engine::WaitScaled{0.01};
        Explode();
        Log("never reached");
    }
    engine::Ref<engine::Node> none;
};

struct FaultCase {
    const char* phase;
    const char* error;
};

class FaultTest : public enginetest::EngineFixture, public ::testing::WithParamInterface<FaultCase> {
   protected:
    FaultTest() { engine::TypeRegistry::Global().Register<FaultProbe>("FaultProbe"); }
};

TEST_P(FaultTest, FaultIsPrintedOnceAndTheGameGoesOn) {
    const FaultCase& c = GetParam();
    AddScene("Main", std::string(R"({"nodes": [
      {"name": "Faulty", "components": [{"type": "FaultProbe", "phase": ")") +
                         c.phase + R"("}]},
      {"name": "Fire", "components": [{"type": "Button", "onClick": [{"target": "Faulty", "component": "FaultProbe", "op": "Explode"}]}]},
      {"name": "Bystander", "components": [{"type": "EngineFixtureTraceProbe"}]}]})");
    Boot();
    eng->Frame();
    if (std::string(c.phase) == "Hook") {
        EXPECT_TRUE(NodeAt("Fire").GetComponent<engine::Button>()->Press());
    }
    if (std::string(c.phase) == "Posted")
        eng->Post("FrameSdk", "OnRewarded", [] { throw std::runtime_error("no ad\nto show"); });
    eng->Frames(3);

    EXPECT_EQ(Errors(), Logs{c.error});
    EXPECT_EQ(NodeAt("Bystander").GetComponent<enginetest::TraceProbe>()->updates, 4);
    EXPECT_EQ(NodeAt("Faulty").GetComponent<FaultProbe>()->updates, 4) << "the faulty component goes on too";
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "[log] never reached"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCallback, FaultTest,
    ::testing::Values(
        FaultCase{"Awake", "[error] FaultProbe.Awake: child 3 of \"Faulty\" does not exist (it has 0)"},
        FaultCase{"Start", "[error] FaultProbe.Start: reference is empty (its object was destroyed or never set)"},
        FaultCase{"Update", "[error] FaultProbe.Update: child 0 of \"Faulty\" does not exist (it has 0)"},
        FaultCase{"Invoke", "[error] FaultProbe.Explode: reference is empty (its object was destroyed or never set)"},
        FaultCase{"Sequence",
                  "[error] FaultProbe.Countdown: reference is empty (its object was destroyed or never set)"},
        FaultCase{"Hook", "[error] FaultProbe.Explode: reference is empty (its object was destroyed or never set)"},
        FaultCase{"Posted", "[error] FrameSdk.OnRewarded: no ad\\nto show"}),
    [](const auto& info) { return std::string(info.param.phase); });

}  // namespace
