/*
 * Destroys nodes after a delay and checks at which frame the reference turns false and which
 * callbacks the probes logged. TakeLogs empties the log, so each comparison covers just what
 * happened since the call before.
 */
#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

class NodeTest : public enginetest::EngineFixture {};

TEST_F(NodeTest, ADelayedDestroyWaitsItsSecondsOfGameTime) {
    AddScene("Main", R"({"nodes": [
        {"name": "Pickup", "components": [{"type": "EngineFixtureTraceProbe"}]},
        {"name": "Drop", "components": [{"type": "EngineFixtureTraceProbe"}]}
    ]})");
    AddScene("Next", R"({"nodes": []})");
    Boot();
    eng->Frame();
    TakeLogs();
    engine::Ref<engine::Node> pickup = &NodeAt("Pickup");
    pickup->Destroy(1.5);
    EXPECT_TRUE(pickup) << "references stay until it goes";
    eng->Frames(30);
    eng->clock.SetTimeScale(0);
    eng->Frames(200);
    eng->clock.SetTimeScale(1);
    // 30 frames ran before the pause, so these make 89 of the 90 in 1.5 s.
    eng->Frames(59);
    EXPECT_TRUE(pickup) << "paused time does not count";
    EXPECT_TRUE(TakeLogs().empty());
    eng->Frame();
    EXPECT_FALSE(pickup);
    EXPECT_EQ(TakeLogs(), (Lines{"Pickup.OnDisable", "Pickup.OnDestroy"}));

    // A node destroyed before its delay is up, or swept away by a load, is simply gone.
    engine::Ref<engine::Node> drop = &NodeAt("Drop");
    drop->Destroy(1);
    drop->Destroy();
    eng->Frame();
    EXPECT_FALSE(drop);
    // Runs well past the 60 frames of the first call's delay, so a second teardown would show in
    // the log.
    eng->Frames(120);
    EXPECT_EQ(TakeLogs(), (Lines{"Drop.OnDisable", "Drop.OnDestroy"}));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
