/*
 * Checks when delayed calls and sequences come due, what ends them, and that game time stopped at
 * scale 0 also holds trigger contacts. Components schedule work from Start, or from a method the
 * test calls, and log when it runs; the tests then step a fixed number of frames and compare the
 * log. Expected frames follow from 60 frames per second at time scale 1, so 0.1 s is 6 frames.
 * Start has already run when Boot returns, so whatever a test does afterwards meets work that is
 * already waiting.
 */
#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Logs = std::vector<std::string>;

// From Start, waits `seconds` the way `kind` says and logs the frame it came due on.
class ScheduleTimer : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ScheduleTimer>& c) {
        c.Configured("kind", &ScheduleTimer::kind)
            .Configured("seconds", &ScheduleTimer::seconds)
            .Op("Ring", &ScheduleTimer::Ring);
    }
    std::string kind;
    // Measured in game time for Invoke and WaitScaled, and in real time for WaitReal.
    double seconds = 0;
    void Ring() { Log(kind + " due at frame " + std::to_string(Clock().FrameCount())); }

   protected:
    void Start() override {
        // Exactly one of the three kinds matches, so the log holds one line at most.
        if (kind == "Invoke") Invoke(&ScheduleTimer::Ring, seconds);
        if (kind == "WaitScaled") StartSequence("Scaled", Scaled());
        if (kind == "WaitReal") StartSequence("Real", Real());
    }

   private:
    engine::Sequence Scaled() {
        co_await engine::WaitScaled{seconds};
        Ring();
    }
    engine::Sequence Real() {
        co_await engine::WaitReal{seconds};
        Ring();
    }
};

// One row of the table: how to wait, how long, at which time scale, and the frame on which the
// wait should end.
struct TimerCase {
    const char* kind;
    double seconds;
    float timeScale;
    long dueFrame;  // 0: not due within kFrames
};
// Enough for the longest wait that ends, 360 frames at half speed, with 40 to spare to show that
// nothing runs twice.
constexpr int kFrames = 400;

class ScheduleTimerTest : public enginetest::EngineFixture, public ::testing::WithParamInterface<TimerCase> {
   protected:
    ScheduleTimerTest() { engine::TypeRegistry::Global().Register<ScheduleTimer>("ScheduleTimer"); }
};

TEST_P(ScheduleTimerTest, DueOnTheFirstFrameWhoseElapsedTimeReachesTheWait) {
    const TimerCase& c = GetParam();
    AddScene("Main", std::string(R"({"nodes": [{"name": "T", "components": [{"type": "ScheduleTimer", "kind": ")") +
                         c.kind + R"(", "seconds": )" + std::to_string(c.seconds) + "}]}]}");
    Boot();
    // The wait began during Boot at the old scale, so the new scale must act on time as it passes
    // and not on the delay when it is set.
    eng->clock.SetTimeScale(c.timeScale);
    eng->Frames(kFrames);
    Logs expected;
    if (c.dueFrame) expected.push_back(std::string(c.kind) + " due at frame " + std::to_string(c.dueFrame));
    EXPECT_EQ(TakeLogs(), expected);
}

// Three seconds are 180 frames. At scale 0.5 scaled time needs 360, and at scale 0 it never gets
// there, which the table writes as 0. WaitReal stays at 180 throughout. The short waits, 0.05 s
// for 3 frames and 0.1 s for 6, would show a slip of one frame caused by rounding.
INSTANTIATE_TEST_SUITE_P(TimeScales, ScheduleTimerTest,
                         ::testing::Values(TimerCase{"Invoke", 3, 1, 180}, TimerCase{"WaitScaled", 3, 1, 180},
                                           TimerCase{"WaitReal", 3, 1, 180}, TimerCase{"Invoke", 0.05, 1, 3},
                                           TimerCase{"WaitScaled", 0.1, 1, 6}, TimerCase{"Invoke", 3, 0, 0},
                                           TimerCase{"WaitScaled", 3, 0, 0}, TimerCase{"WaitReal", 3, 0, 180},
                                           TimerCase{"Invoke", 3, 0.5f, 360}, TimerCase{"WaitReal", 3, 0.5f, 180}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the numbers are turned into integers: 0.05 s at scale 1
                             // reads Invoke_5cs_scale10.
                             const TimerCase& c = info.param;
                             return std::string(c.kind) + "_" + std::to_string(int(c.seconds * 100)) + "cs_scale" +
                                    std::to_string(int(c.timeScale * 10));
                         });

// Schedules a call from Start; the test then does something to it before it is due.
class ScheduleCaller : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ScheduleCaller>& c) { c.Op("Call", &ScheduleCaller::Call); }
    void Call() { Log("called on " + GetNode().Name()); }

   protected:
    // Comes due on frame 30, which leaves the test time to act first.
    void Start() override { Invoke(&ScheduleCaller::Call, 0.5); }
};

class ScheduleCallTest : public enginetest::EngineFixture {
   protected:
    ScheduleCallTest() { engine::TypeRegistry::Global().Register<ScheduleCaller>("ScheduleCaller"); }
};

// Re-invokes itself every frame through an operation whose name is past the small-string size.
class ScheduleRepeater : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ScheduleRepeater>& c) {
        c.Op("RepeatEveryFrameWithALongName", &ScheduleRepeater::RepeatEveryFrameWithALongName);
    }
    int calls = 0;
    void RepeatEveryFrameWithALongName() {
        ++calls;
        // A delay of 0 means the next frame and not the current one; otherwise this call would
        // repeat without end inside a single frame.
        Invoke(&ScheduleRepeater::RepeatEveryFrameWithALongName, 0);
    }

   protected:
    void Start() override { Invoke(&ScheduleRepeater::RepeatEveryFrameWithALongName, 0); }
};

TEST_F(ScheduleCallTest, DelayedCallsDoNotAllocate) {
    engine::TypeRegistry::Global().Register<ScheduleRepeater>("ScheduleRepeater");
    AddScene("Main", R"({"nodes": [{"name": "R", "components": [{"type": "ScheduleRepeater"}]}]})");
    Boot();
    eng->Frames(10);  // the call lists reach their size
    // Read after the warm-up, so that only allocations made by steady repetition count. A copy of
    // the long operation name into a string would show up here.
    size_t before = testsupport::Allocations();
    eng->Frames(100);
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    // One call a frame over 10 + 100 frames. This also shows that calls really ran while
    // allocations were being counted.
    EXPECT_EQ(NodeAt("R").GetComponent<ScheduleRepeater>()->calls, 110);
}

TEST_F(ScheduleCallTest, DelayedCallOutlivesDisablingButNotItsNodeOrScene) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; they get
        // the engine and the caller's node as arguments.
        void (*act)(engine::Engine&, engine::Node&);
        bool runs;
    };
    const Case cases[] = {
        {"untouched", [](engine::Engine&, engine::Node&) {}, true},
        {"component disabled",
         [](engine::Engine&, engine::Node& n) { n.GetComponent<ScheduleCaller>()->SetEnabled(false); }, true},
        {"node deactivated", [](engine::Engine&, engine::Node& n) { n.SetActive(false); }, true},
        {"node destroyed", [](engine::Engine&, engine::Node& n) { n.Destroy(); }, false},
        {"scene ended", [](engine::Engine& e, engine::Node&) { e.scenes.LoadScene("Other"); }, false},
        {"kept alive, scene ended",
         [](engine::Engine& e, engine::Node& n) {
             n.KeepAlive();
             e.scenes.LoadScene("Other");
         },
         true},
    };
    AddScene("Main", R"({"nodes": [{"name": "Caller", "components": [{"type": "ScheduleCaller"}]}]})");
    AddScene("Other", R"({"nodes": [{"name": "Elsewhere"}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        // The call is due on frame 30, so the action at frame 5 comes well before it, and the 40
        // frames that follow go well past it.
        eng->Frames(5);
        c.act(*eng, *eng->Roots().front());
        eng->Frames(40);
        EXPECT_EQ(TakeLogs(), c.runs ? Logs{"called on Caller"} : Logs{});
        // Ends this engine so that the next case starts with a new one; the scenes stay in the
        // library and are used again.
        eng.reset();
    }
}

// Sequences that log each step; the test stops and disables them from outside or inside.
class ScheduleSequencer : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ScheduleSequencer>&) {}
    void Begin(bool stopFromInside) {
        // Both tickers start under the same name and both keep running, so a second start doesn't
        // replace the first.
        StartSequence("Ticker", Ticker("a"));
        StartSequence("Ticker", Ticker("b"));
        StartSequence("Stopper", Stopper(stopFromInside));
    }

   private:
    // The name is taken by value because the coroutine keeps its own copy across waits. A
    // reference would dangle once the temporary string from Begin is gone.
    engine::Sequence Ticker(std::string name) {
        // Has no end of its own; only a stop or the end of its component finishes it.
        for (int i = 0;; ++i) {
            Log(name + std::to_string(i));
            co_await engine::WaitScaled{0.1};
        }
    }
    engine::Sequence Stopper(bool fromInside) {
        // Due on frame 15, between the tickers' second round at 12 and what would be their third
        // at 18.
        co_await engine::WaitScaled{0.25};
        if (!fromInside) co_return;
        Log("stopping");
        // Stopping doesn't cut off the code that is running, it only keeps the sequence from being
        // resumed. The next line is therefore still logged, and the wait after it is never left,
        // even with a delay of 0.
        StopAllSequences();
        Log("runs on to the next wait");
        co_await engine::WaitScaled{0};
        Log("never");
    }
};

class ScheduleSequenceTest : public enginetest::EngineFixture {
   protected:
    ScheduleSequenceTest() { engine::TypeRegistry::Global().Register<ScheduleSequencer>("ScheduleSequencer"); }
    // Adds both scenes, boots and begins the sequences. The returned reference is good only while
    // the node lives, and calling this twice in one test needs an empty library first.
    ScheduleSequencer& Start(bool stopFromInside) {
        AddScene("Main", R"({"nodes": [{"name": "S", "components": [{"type": "ScheduleSequencer"}]}]})");
        AddScene("Other", R"({"nodes": [{"name": "Elsewhere"}]})");
        Boot();
        auto& s = *NodeAt("S").GetComponent<ScheduleSequencer>();
        s.Begin(stopFromInside);
        EXPECT_EQ(TakeLogs(), (Logs{"a0", "b0"})) << "a sequence runs up to its first wait at once";
        return s;
    }
};

TEST_F(ScheduleSequenceTest, GoesOnWhileItsComponentIsDisabled) {
    ScheduleSequencer& s = Start(false);
    s.SetEnabled(false);
    eng->Frames(6);
    // Six frames are 0.1 s, so each ticker has moved on by one step although its component is
    // disabled.
    EXPECT_EQ(TakeLogs(), (Logs{"a1", "b1"}));
}

TEST_F(ScheduleSequenceTest, StopAllSequencesFromOutsideEndsEveryOne) {
    ScheduleSequencer& s = Start(false);
    eng->Frames(6);
    TakeLogs();
    s.StopAllSequences();
    // Long enough for five more rounds of both tickers, had they gone on.
    eng->Frames(30);
    EXPECT_TRUE(TakeLogs().empty());
}

TEST_F(ScheduleSequenceTest, StopAllSequencesFromInsideOneEndsEveryOne) {
    Start(true);
    eng->Frames(30);
    EXPECT_EQ(TakeLogs(), (Logs{"a1", "b1", "a2", "b2", "stopping", "runs on to the next wait"}));
}

TEST_F(ScheduleSequenceTest, EndWithTheirComponent) {
    for (bool sceneEnds : {false, true}) {
        SCOPED_TRACE(sceneEnds ? "scene ends" : "node destroyed");
        // Start adds the same two scene names again on the second pass.
        library = engine::SceneLibrary();
        Start(false);
        if (sceneEnds)
            eng->scenes.LoadScene("Other");
        else
            NodeAt("S").Destroy();
        // The first round would have been due on frame 6, so an empty log shows that the sequences
        // ended before it.
        eng->Frames(30);
        EXPECT_TRUE(TakeLogs().empty());
        eng.reset();
    }
}

// Trigger contacts wait while the time scale is 0.
class ScheduleTriggerLog : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ScheduleTriggerLog>&) {}

   protected:
    void OnTriggerEnter(engine::Collider&) override { Log("enter at frame " + std::to_string(Clock().FrameCount())); }
};

class SchedulePhysicsTest : public enginetest::EngineFixture {
   protected:
    SchedulePhysicsTest() { engine::TypeRegistry::Global().Register<ScheduleTriggerLog>("ScheduleTriggerLog"); }
};

TEST_F(SchedulePhysicsTest, TimeScaleZeroHoldsPhysics) {
    AddScene("Main", R"({"nodes": [
      {"name": "Tank", "position": [5, 0, 0], "components": [{"type": "SphereCollider", "moving": true}, {"type": "ScheduleTriggerLog"}]},
      {"name": "Zone", "components": [{"type": "SphereCollider", "isTrigger": true}]}]})");
    Boot();
    // Tank is still 5 units from Zone, so these frames give no contact; the empty log checked
    // further down covers them too.
    eng->Frames(2);
    eng->clock.SetTimeScale(0);
    // Puts Tank right on top of Zone while time stands still. The overlap lasts, so the contact is
    // put off and not lost.
    NodeAt("Tank").SetLocalPosition({0, 0, 0});
    eng->Frames(5);
    EXPECT_TRUE(TakeLogs().empty());
    eng->clock.SetTimeScale(1);
    eng->Frame();
    // Frames are counted at scale 0 as well: 2 before the stop, 5 during it and 1 after make 8.
    EXPECT_EQ(TakeLogs(), (Logs{"enter at frame 8"}));
}

}  // namespace
