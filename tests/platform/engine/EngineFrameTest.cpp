/*
 * Pins down what one engine frame does and in which order, by having small components log from
 * their hooks and comparing the whole log. In the order seen here, a frame runs pending Start
 * calls, polls input, steps physics and reports triggers, then runs Update, delayed calls,
 * sequences, posted events and LateUpdate, and after drawing carries out destruction and scene
 * changes. Further tests cover quitting, components that turn touches into an axis, and exceptions
 * thrown from callbacks, which must cost one error line and leave the rest of the game running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Logs = std::vector<std::string>;

std::string KeyState(const engine::Component& c) { return c.GetInput().GetKey("Space") ? "down" : "up"; }

// Drives one of each kind of work through the first frame.
class FrameDriver : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FrameDriver>& c) {
        c.Configured("doomed", &FrameDriver::doomed).Op("Delayed", &FrameDriver::Delayed);
    }
    engine::Ref<engine::Node> doomed;
    void Delayed() { Log("delayed call"); }

   protected:
    // Runs during Boot, so both waits of 0.01 s are over within the first frame, which lasts 1/60
    // s, or about 0.017 s.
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
        // Destroy and LoadScene both wait for the end of the frame: Doomed logs its OnDisable and
        // OnDestroy after Present, and the second LoadScene replaces the first, so Other is not
        // loaded.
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
        // Puts the tank on the centre of Zone at x = 10, so the two spheres overlap and the enter
        // event comes in the same frame.
        GetNode().SetLocalPosition({10, 0, 0});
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

// Added after the boot, it shows when a new component gets its Start: at the top of the next
// frame, before input is polled, hence key=up.
class FrameLate : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FrameLate>&) {}

   protected:
    void Start() override { Log("Late.Start key=" + KeyState(*this)); }
};

// A backend that says when the frame calls it; its device holds Space down.
class RecordingBackend : public engine::Backend {
   public:
    explicit RecordingBackend(std::function<void(const std::string&)> note) : note(std::move(note)) {}
    void PollInput(engine::Input& input) override {
        note("PollInput");
        // The press is queued once and Space stays down, since nothing queues a release.
        if (!polled) input.QueueKey("Space", true);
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
    // The lambda reads eng when it is called, not when it is made, because the recorder has to
    // exist before Boot creates the engine.
    RecordingBackend recording([this](const std::string& call) { eng->Log("backend." + call); });
    backend = &recording;
    Boot();
    TakeLogs();

    NodeAt("Driver").AddComponent<FrameLate>();
    // The event is posted from another thread, and the join makes sure that it is queued before
    // the frame begins.
    std::thread sdk([&] { eng->Post("FrameSdk", "OnReward", [&] { eng->Log("posted event"); }); });
    sdk.join();
    eng->Frame();

    // Late.Start reads the key as up and Update as down because the poll lies between them. Doomed
    // goes before the old scene is torn down, which brings Driver.OnDestroy, and the new scene has
    // awoken, enabled and started its node before Frame returns.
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

// Turns the frame's touches into an axis in the input step, and says what each phase read.
class TouchReader : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TouchReader>& c) { c.Op("Pressed", &TouchReader::Pressed); }
    TouchReader() {
        WantInputStep();
        WantPhysicsStep();
    }
    void Pressed() { Log("pressed"); }

   protected:
    void InputStep() override {
        const auto& touches = GetInput().Touches();
        Log("InputStep touches=" + std::to_string(touches.size()));
        // A y above 0 gives 1 and other values -1. Without touches the axis is left as it was, not
        // set back to 0.
        if (!touches.empty()) GetInput().SetAxisNow("Drive", touches[0].y > 0 ? 1.0f : -1.0f);
    }
    void PhysicsStep(float) override { Log("PhysicsStep Drive=" + Axis()); }
    void Update() override { Log("Update Drive=" + Axis()); }

   private:
    std::string Axis() const { return std::to_string(int(GetInput().GetAxis("Drive"))); }
};

// The input step ends with the components that asked for it, after the clicks: what they set now
// is read by the same frame's physics and Update, as an axis queued before the frame is; one that
// is disabled gets no input step.
TEST_F(FrameTest, TheInputStepReadsTouchesAfterTheClicksAndItsAxesReachTheSameFrame) {
    engine::TypeRegistry::Global().Register<TouchReader>("TouchReader");
    AddScene("Main", R"({"nodes": [
      {"name": "Reader", "components": [{"type": "TouchReader"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Btn", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": [0, 0, 100, 100]},
          {"type": "Button", "onClick": [{"target": "Reader", "component": "TouchReader", "op": "Pressed"}]}]}]}]})");
    Boot();
    TakeLogs();
    // The point lies inside the button, whose rect is 100 by 100 from the canvas corner. The touch
    // queued next has y = 20, which gives Drive 1.
    eng->input.QueueClick(50, 50);
    eng->input.QueueTouch(engine::TouchPhase::Began, 10, 20, 0);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"pressed", "InputStep touches=1", "PhysicsStep Drive=1", "Update Drive=1"}));
    // The touch from the first frame is still held, so InputStep sees one touch again and
    // overwrites the queued -1 with 1.
    eng->input.SetAxis("Drive", -1);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"InputStep touches=1", "PhysicsStep Drive=1", "Update Drive=1"}))
        << "the input step comes after the queued axes, so it has the last word in its frame";

    // The moved touch is still taken in while the reader is off: once it is enabled again, the y
    // of -20 gives Drive -1 with no new input.
    NodeAt("Reader").GetComponent<TouchReader>()->SetEnabled(false);
    eng->input.QueueTouch(engine::TouchPhase::Moved, 10, -20, 0);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), Logs{});
    EXPECT_EQ(eng->input.GetAxis("Drive"), 1) << "a disabled reader sets nothing";
    NodeAt("Reader").GetComponent<TouchReader>()->SetEnabled(true);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"InputStep touches=1", "PhysicsStep Drive=-1", "Update Drive=-1"}));
    EXPECT_TRUE(Errors().empty());
}

// Throws in the phase its "phase" field names, once.
class FaultProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FaultProbe>& c) {
        c.Configured("phase", &FaultProbe::phase).Op("Explode", &FaultProbe::Explode);
    }
    std::string phase;
    int updates = 0;
    // The reference none is never set, so using it throws the empty-reference error. The Start,
    // Invoke, Sequence and Hook cases end up here.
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
        // The count goes up before the throw, so the faulty frame is included and the total still
        // matches the number of frames.
        if (++updates == 1 && phase == "Update") GetNode().Child(0);
    }

   private:
    // Throwing after a wait puts the fault in a resumed sequence instead of in Start. The name
    // given to StartSequence is the one the error line shows, and the exception ends the sequence
    // before its last log.
    engine::Sequence Countdown() {
        Log("countdown");
        co_await engine::WaitScaled{0.01};
        Explode();
        Log("never reached");
    }
    engine::Ref<engine::Node> none;
};

// The phase goes into the scene as the field of FaultProbe and also names the test case. Hook and
// Posted match no branch of the probe; the test body sets those two faults off itself.
struct FaultCase {
    const char* phase;
    const char* error;
};

// EngineFixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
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
    // The message holds a line break, which the error line must show as an escape so that one
    // fault stays one line.
    if (std::string(c.phase) == "Posted")
        eng->Post("FrameSdk", "OnRewarded", [] { throw std::runtime_error("no ad\nto show"); });
    eng->Frames(3);

    EXPECT_EQ(Errors(), Logs{c.error});
    // Boot runs no Update, so 1 + 3 frames give 4.
    EXPECT_EQ(NodeAt("Bystander").GetComponent<enginetest::TraceProbe>()->updates, 4);
    EXPECT_EQ(NodeAt("Faulty").GetComponent<FaultProbe>()->updates, 4) << "the faulty component goes on too";
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "[log] never reached"), 0);
}

// The part before the colon tells where the fault happened: the hook for Awake, Start and Update,
// the op for a delayed call or a click, the sequence's name, or the two names given to Post.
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
