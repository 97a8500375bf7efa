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
    eng->Frames(59);
    EXPECT_TRUE(pickup) << "paused time does not count";
    EXPECT_TRUE(TakeLogs().empty());
    eng->Frame();
    EXPECT_FALSE(pickup);
    EXPECT_EQ(TakeLogs(), (Lines{"Pickup.OnDisable", "Pickup.OnDestroy"}));

    // Destroyed at once before its delay is up: it goes once, and the delay finds nothing.
    engine::Ref<engine::Node> drop = &NodeAt("Drop");
    drop->Destroy(1);
    drop->Destroy();
    eng->Frame();
    EXPECT_FALSE(drop);
    eng->Frames(120);
    EXPECT_EQ(TakeLogs(), (Lines{"Drop.OnDisable", "Drop.OnDestroy"}));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace

namespace {

class NodeMoveTest : public enginetest::EngineFixture {};

TEST_F(NodeMoveTest, TranslateAndRotateGoAlongTheNodesOwnAxes) {
    AddScene("Main", R"({"nodes": [{"name": "Carrier", "position": [10, 0, 0], "rotation": [0, 90, 0],
        "scale": [2, 2, 2], "children": [{"name": "Gun", "position": [0, 1, 0]}]}]})");
    Boot();
    engine::Node& gun = NodeAt("Gun");
    gun.Translate({0, 0, 3});
    // Its forward is the carrier's, +x; the move is in world units whatever the carrier's scale.
    EXPECT_NEAR(gun.WorldPosition().x, 13, 1e-4);
    EXPECT_NEAR(gun.WorldPosition().y, 2, 1e-4);
    EXPECT_NEAR(gun.WorldPosition().z, 0, 1e-4);

    gun.Rotate({0, 30, 0});
    EXPECT_NEAR(gun.WorldRotation().ToEuler().y, 120, 1e-3);
    gun.Rotate({20, 0, 0});  // about its own (turned) x axis: a tilt, not a lean
    engine::Vec3 angles = gun.WorldRotation().ToEuler();
    EXPECT_NEAR(angles.x, 20, 1e-3);
    EXPECT_NEAR(angles.y, 120, 1e-3);
    EXPECT_NEAR(angles.z, 0, 1e-3);
    for (int i = 0; i < 10000; ++i) gun.Rotate({0.7f, 0, 0});
    engine::Quat q = gun.localRotation;
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-5) << "many small turns keep a unit rotation";
}

}  // namespace
