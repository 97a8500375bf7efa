/*
 * Exercises a registry that keeps one component and one of its methods for each reward kind and
 * for each way to fail a mission. The tests sign probes in with Receive or FailsMission, pay with
 * Grant or Fail, and learn from the log who was called and from the returned bool whether there
 * was anyone to call. The registry belongs to the fixture and not to the scene, so it can outlast
 * the components it refers to.
 */
#include "ads/RewardReceivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Logs what it is handed. Given a registry, it signs out of it when it goes, and TakeAndLeave signs
// out while it is being paid.
class ReceiverProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ReceiverProbe>&) {}
    void Take() { Log(GetNode().Name() + " takes"); }
    void Fail() { Log(GetNode().Name() + " fails"); }
    void FailWith(std::string msg) { Log(GetNode().Name() + " fails: " + msg); }
    // Signs out from inside the registry's own call, so registry must be set before this is signed
    // in.
    void TakeAndLeave() {
        Log(GetNode().Name() + " takes and leaves");
        registry->Leave(*this);
    }
    // Not owned. While it is null the probe never signs out, which is how a forgetful receiver is
    // played.
    RewardReceivers* registry = nullptr;

   protected:
    void OnDestroy() override {
        // Logs what Leave returned, so a test can tell whether the registry still recognised the
        // probe this late.
        if (registry) Log(GetNode().Name() + (registry->Leave(*this) ? " left" : " held nothing"));
    }
};

class RewardReceiversTest : public enginetest::EngineFixture {
   protected:
    RewardReceiversTest() {
        // The scene below names the probe by this string, so the type has to be registered before
        // the boot.
        engine::TypeRegistry::Global().Register<ReceiverProbe>("RewardReceiversTestProbe");
        AddScene("Scene", R"({"nodes": [
            {"name": "A", "components": [{"type": "RewardReceiversTestProbe"}]},
            {"name": "B", "components": [{"type": "RewardReceiversTestProbe"}]}]})");
        Boot("Scene");
        // Throws away what the boot logged, so that each test starts from an empty log.
        TakeLogs();
    }
    // Looks the node up on every call rather than keeping a reference, which would go stale once
    // the scene is loaded again.
    ReceiverProbe& Probe(const std::string& name) { return *NodeAt(name).GetComponent<ReceiverProbe>(); }
    RewardReceivers receivers;
};

// Grants in the opposite order to signing in, so that the kind alone can explain who is paid.
TEST_F(RewardReceiversTest, EachKindGoesToItsOwnReceiverAndNoneWithoutOne) {
    receivers.Receive(RewardKind::Fuel, Probe("A"), &ReceiverProbe::Take);
    receivers.Receive(RewardKind::Health, Probe("B"), &ReceiverProbe::Take);
    EXPECT_TRUE(receivers.Grant(RewardKind::Health));
    EXPECT_TRUE(receivers.Grant(RewardKind::Fuel));
    // Four kinds that nobody signed in for and three odd numbers, 0, 7 and -1: granting any of
    // them is a quiet false.
    for (RewardKind kind : {RewardKind::Coins, RewardKind::ExtraTime, RewardKind::NextLevel, RewardKind::DoubleReward,
                            RewardKind(0), RewardKind(7), RewardKind(-1)})
        EXPECT_FALSE(receivers.Grant(kind)) << int(kind);
    EXPECT_EQ(TakeLogs(), (Lines{"B takes", "A takes"}));
    // Signing in is stricter than paying: the same 7 that Grant turns down throws here.
    EXPECT_THROW(receivers.Receive(RewardKind(7), Probe("A"), &ReceiverProbe::Take), std::out_of_range);
}

// A kind has one holder, so B's signing in replaces A. Leaving must then compare the holder with
// the one who leaves, or A's late departure would take the kind away from B.
TEST_F(RewardReceiversTest, TheLatestReceiverHoldsTheKindAndAnOlderOneLeavingLeavesItThere) {
    receivers.Receive(RewardKind::ExtraTime, Probe("A"), &ReceiverProbe::Take);
    receivers.Receive(RewardKind::ExtraTime, Probe("B"), &ReceiverProbe::Take);
    EXPECT_FALSE(receivers.Leave(Probe("A"))) << "A no longer held anything";
    EXPECT_TRUE(receivers.Grant(RewardKind::ExtraTime));
    EXPECT_EQ(TakeLogs(), Lines{"B takes"});
    EXPECT_TRUE(receivers.Leave(Probe("B")));
    EXPECT_FALSE(receivers.Grant(RewardKind::ExtraTime));
    EXPECT_FALSE(receivers.Leave(Probe("B"))) << "only once";
}

TEST_F(RewardReceiversTest, LeavingSignsOutOfEveryKindAndFailureItHeld) {
    receivers.Receive(RewardKind::DoubleReward, Probe("A"), &ReceiverProbe::Take);
    receivers.FailsMission(MissionFailer::Tank, Probe("A"), &ReceiverProbe::FailWith);
    receivers.FailsMission(MissionFailer::Shooting, Probe("B"), &ReceiverProbe::Fail);
    // One call clears A from the rewards and the failures alike, while B, signed in for another
    // failure, stays.
    EXPECT_TRUE(receivers.Leave(Probe("A")));
    EXPECT_FALSE(receivers.Grant(RewardKind::DoubleReward));
    EXPECT_FALSE(receivers.Fail(MissionFailer::Tank, "why"));
    EXPECT_TRUE(receivers.Fail(MissionFailer::Shooting, "why"));
    EXPECT_EQ(TakeLogs(), Lines{"B fails"}) << "a failure that takes no text gets none";
}

TEST_F(RewardReceiversTest, AFailureThatTakesATextGetsIt) {
    receivers.FailsMission(MissionFailer::Tank, Probe("A"), &ReceiverProbe::FailWith);
    EXPECT_FALSE(receivers.Fail(MissionFailer::Shooting, "Try Again"));
    EXPECT_TRUE(receivers.Fail(MissionFailer::Tank, "Try Again"));
    // A failer number that nobody can hold returns false instead of throwing.
    EXPECT_FALSE(receivers.Fail(MissionFailer(2), "Try Again"));
    EXPECT_EQ(TakeLogs(), Lines{"A fails: Try Again"});
}

// A receiver's OnDestroy comes after references to it read empty: it still finds its slots by
// identity, and one that never signs out is not called once it is dead.
TEST_F(RewardReceiversTest, AGoneReceiverIsNeverCalled) {
    // Only A is given the registry. B therefore goes without signing out, which is the second half
    // of the test.
    Probe("A").registry = &receivers;
    receivers.Receive(RewardKind::Fuel, Probe("A"), &ReceiverProbe::Take);
    receivers.Receive(RewardKind::Health, Probe("B"), &ReceiverProbe::Take);
    NodeAt("A").Destroy();
    // The frame carries the destruction through, and "A left" shows that the registry still held A
    // when OnDestroy ran.
    eng->Frame();
    EXPECT_EQ(TakeLogs(), Lines{"A left"});
    EXPECT_FALSE(receivers.Grant(RewardKind::Fuel));

    eng->scenes.LoadScene("Scene");
    eng->CompletePendingLoad();
    // The reloaded scene has a new node called B, but that one never signed in and must not be
    // paid in place of the old one.
    EXPECT_FALSE(receivers.Grant(RewardKind::Health)) << "B's scene ended without it signing out";
    EXPECT_EQ(TakeLogs(), Lines{});
}

TEST_F(RewardReceiversTest, AReceiverMaySignOutWhileItIsPaid) {
    ReceiverProbe& a = Probe("A");
    a.registry = &receivers;
    receivers.Receive(RewardKind::Fuel, a, &ReceiverProbe::TakeAndLeave);
    EXPECT_TRUE(receivers.Grant(RewardKind::Fuel));
    // The slot was emptied during the first payment, so the second finds nobody. The registry must
    // cope with its entry vanishing while it is calling it.
    EXPECT_FALSE(receivers.Grant(RewardKind::Fuel));
    EXPECT_EQ(TakeLogs(), Lines{"A takes and leaves"});
}

}  // namespace
