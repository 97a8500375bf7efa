/*
 * Tests a node's life and its place in the world: delayed destruction, world transforms that are
 * kept between reads, changes of parent, and moves along the node's own axes. The transform tests
 * compare what a node reports with FromLocals, which works the answer out anew from the local
 * values up the parent chain. ExpectWorldFollows makes that comparison, and also serves as the
 * read that leaves a kept transform behind, so where it is called between changes matters.
 */
#include <gtest/gtest.h>

#include <functional>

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
    // The delay of 1.5 s is 90 frames. 30 run here and 59 after the pause, which makes 89, so the
    // pickup goes on the single frame after that; the 200 paused frames add nothing.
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
    // Runs well past the 60 frames of the first delay, so a second round of OnDisable and
    // OnDestroy would show up in the log.
    eng->Frames(120);
    EXPECT_EQ(TakeLogs(), (Lines{"Drop.OnDisable", "Drop.OnDestroy"}));
    EXPECT_TRUE(Errors().empty());
}

// The world transform made from the locals up the chain, with nothing kept between reads.
struct World {
    engine::Vec3 position;
    engine::Quat rotation;
    engine::Vec3 scale;
};
World FromLocals(const engine::Node& n) {
    if (!n.Parent()) return {n.LocalPosition(), n.LocalRotation(), n.LocalScale()};
    World p = FromLocals(*n.Parent());
    // The parent's scale is applied to the local position first, then its rotation, then its
    // position. In kChain, Mid stands at (1, 0, 2) turned 30 degrees, so Leaf's local (0, 1, 3)
    // turns to about (1.5, 1, 2.6) and lands near (2.5, 1, 4.6). Scales multiply axis by axis, so
    // a skew from uneven scales under a turned parent is not represented.
    return {p.position + p.rotation.Rotate(engine::Scale(p.scale, n.LocalPosition())), p.rotation * n.LocalRotation(),
            engine::Scale(p.scale, n.LocalScale())};
}

void ExpectNear(engine::Vec3 a, engine::Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

void ExpectWorldFollows(const engine::Node& n, const std::string& what) {
    World w = FromLocals(n);
    ExpectNear(n.WorldPosition(), w.position, what + ": position");
    ExpectNear(n.WorldScale(), w.scale, what + ": scale");
    // Rotations are compared by where they turn two axes, not by components, since q and -q are
    // the same rotation. Forward alone would miss a roll about it; forward and up together settle
    // the rotation.
    ExpectNear(n.WorldRotation().Rotate({0, 0, 1}), w.rotation.Rotate({0, 0, 1}), what + ": forward");
    ExpectNear(n.WorldRotation().Rotate({0, 1, 0}), w.rotation.Rotate({0, 1, 0}), what + ": up");
}

constexpr const char* kChain = R"({"nodes": [
    {"name": "Root", "position": [1, 0, 0], "children": [
        {"name": "Mid", "position": [0, 0, 2], "rotation": [0, 30, 0], "children": [
            {"name": "Leaf", "position": [0, 1, 3], "scale": [2, 2, 2]}
        ]}
    ]},
    {"name": "Other", "position": [-5, 0, 4], "rotation": [0, 90, 0], "scale": [3, 1, 1]}
], "templates": {"Probe": {"name": "Probe", "children": [{"name": "Tip", "position": [0, 0, 1]}]}}})";

// The leaf's world transform is read (and kept) before each change above it, then read again.
TEST_F(NodeTest, AChildsWorldTransformFollowsEveryChangeOfAnAncestor) {
    AddScene("Main", kChain);
    Boot();
    struct Case {
        const char* what;
        std::function<void(engine::Node& root, engine::Node& mid)> change;
    };
    // The cases build on each other: each change starts from the tree as the one before left it.
    const Case cases[] = {
        {"root moved",
         [](auto& root, auto&) {
             root.SetLocalPosition({4, 2, -1});
         }},
        {"root turned",
         [](auto& root, auto&) {
             root.SetLocalRotation(engine::Quat::FromEuler({0, 90, 0}));
         }},
        {"root scaled",
         [](auto& root, auto&) {
             root.SetLocalScale({2, 0.5f, 3});
         }},
        {"mid placed in the world",
         [](auto&, auto& mid) {
             mid.SetWorldPosition({7, 0, 7});
         }},
        {"mid turned in the world",
         [](auto&, auto& mid) {
             mid.SetWorldRotation(engine::Quat::FromEuler({0, -45, 0}));
         }},
        {"mid looks at a point",
         [](auto&, auto& mid) {
             mid.LookAt({0, 0, -20});
         }},
        {"root turned again",
         [](auto& root, auto&) {
             root.SetLocalRotation(engine::Quat::FromEuler({20, 10, 0}));
         }},
    };
    engine::Node& root = NodeAt("Root");
    engine::Node& mid = NodeAt("Mid");
    engine::Node& leaf = NodeAt("Leaf");
    for (const Case& c : cases) {
        // This read comes before the change on purpose: it leaves a kept transform on the leaf
        // that the change above it must make stale.
        engine::Vec3 before = leaf.WorldPosition();
        ExpectWorldFollows(leaf, std::string("before ") + c.what);
        c.change(root, mid);
        ExpectWorldFollows(leaf, c.what);
        ExpectWorldFollows(mid, c.what);
        // Guards the case itself: a change that left the leaf where it was would pass even with a
        // stale transform.
        EXPECT_GT(engine::Length(leaf.WorldPosition() - before), 0.1f) << c.what << " moves the leaf";
    }
}

// Changes anywhere in a tree of two branches, each followed by reads of only some of its nodes, so
// the kept transforms are a mix of fresh and stale: every read must still match the locals.
TEST_F(NodeTest, ReadsOfSomeNodesBetweenChangesNeverLeaveAStaleTransform) {
    AddScene("Main", R"({"nodes": [{"name": "Root", "children": [
        {"name": "A", "position": [0, 0, 2], "children": [{"name": "A1", "position": [1, 0, 0],
            "children": [{"name": "A2", "position": [0, 1, 0]}]}]},
        {"name": "B", "position": [0, 0, -2], "children": [{"name": "B1", "position": [0, 2, 0]}]}]}]})");
    Boot();
    engine::Node* nodes[] = {&NodeAt("Root"), &NodeAt("A"), &NodeAt("A1"), &NodeAt("A2"), &NodeAt("B"), &NodeAt("B1")};
    uint32_t state = 12345;
    auto next = [&](uint32_t n) {
        // A small generator with a fixed seed, so each run makes the same changes and a failing
        // step number can be reached again. The unsigned product wraps by definition. The low 8
        // bits are dropped because they repeat after short cycles in such a generator.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int step = 0; step < 400; ++step) {
        engine::Node& changed = *nodes[next(6)];
        if (next(2))
            changed.SetLocalPosition({float(next(9)) - 4, float(next(5)), float(next(9)) - 4});
        else
            changed.SetLocalRotation(engine::Quat::FromEuler({0, float(next(360)), 0}));
        // A 6-bit mask with one bit per node: 5, for example, reads nodes 0 and 2, Root and A1,
        // and leaves the other four as they are.
        const uint32_t reads = next(64);
        for (size_t i = 0; i < 6; ++i)
            if (reads & (1u << i))
                ExpectWorldFollows(*nodes[i], "step " + std::to_string(step) + ", " + nodes[i]->Name());
        // After one mismatch the later steps would mostly repeat it, so the first failing step
        // ends the test.
        if (HasFailure()) return;
    }
}

TEST_F(NodeTest, AReparentedNodeTakesItsNewParentsTransform) {
    AddScene("Main", kChain);
    Boot();
    engine::Node& mid = NodeAt("Mid");
    engine::Node& leaf = NodeAt("Leaf");
    engine::Node& other = NodeAt("Other");
    ExpectWorldFollows(leaf, "in place");

    // Kept alive, the node becomes a root where it stood; its child comes along.
    engine::Vec3 midWas = mid.WorldPosition();
    // Scaling the root makes Mid's world position differ from its local one by more than an
    // offset, so detaching it has to convert properly.
    NodeAt("Root").SetLocalScale({2, 2, 2});
    ExpectWorldFollows(leaf, "root scaled");
    mid.KeepAlive();
    EXPECT_EQ(mid.Parent(), nullptr);
    // Root stands at x = 1 and doubles the distances from there: Mid was at (1, 0, 2) and is now
    // expected at (1, 0, 4).
    ExpectNear(mid.WorldPosition(), {1 + 2 * (midWas.x - 1), 2 * midWas.y, 2 * midWas.z}, "kept alive where it stood");
    ExpectWorldFollows(leaf, "parent kept alive");

    // A copy made under another node goes with it from then on.
    engine::Node& copy = eng->Instantiate(*eng->FindTemplate("Probe"), {1, 1, 1}, {}, &other);
    ExpectNear(copy.WorldPosition(), {1, 1, 1}, "placed in the world");
    ExpectWorldFollows(copy.Child(0), "under its new parent");
    other.SetLocalRotation(engine::Quat::FromEuler({0, 180, 0}));
    ExpectWorldFollows(copy.Child(0), "new parent turned");
    ExpectWorldFollows(copy, "new parent turned");
}

}  // namespace

namespace {

class NodeMoveTest : public enginetest::EngineFixture {};

TEST_F(NodeMoveTest, TranslateAndRotateGoAlongTheNodesOwnAxes) {
    AddScene("Main", R"({"nodes": [{"name": "Carrier", "position": [10, 0, 0], "rotation": [0, 90, 0],
        "scale": [2, 2, 2], "children": [{"name": "Gun", "position": [0, 1, 0]}]}]})");
    Boot();
    engine::Node& gun = NodeAt("Gun");
    // Gun starts at (10, 2, 0), its local height of 1 doubled by the carrier. Moving 3 along its
    // forward gives x = 13; if the carrier's scale counted, it would be 16.
    gun.Translate({0, 0, 3});
    // Its forward is the carrier's, +x; the move is in world units whatever the carrier's scale.
    EXPECT_NEAR(gun.WorldPosition().x, 13, 1e-4);
    EXPECT_NEAR(gun.WorldPosition().y, 2, 1e-4);
    EXPECT_NEAR(gun.WorldPosition().z, 0, 1e-4);

    // The carrier's yaw of 90 plus these 30 give the 120 read below.
    gun.Rotate({0, 30, 0});
    EXPECT_NEAR(gun.WorldRotation().ToEuler().y, 120, 1e-3);
    gun.Rotate({20, 0, 0});  // about its own (turned) x axis: a tilt, not a lean
    engine::Vec3 angles = gun.WorldRotation().ToEuler();
    EXPECT_NEAR(angles.x, 20, 1e-3);
    EXPECT_NEAR(angles.y, 120, 1e-3);
    EXPECT_NEAR(angles.z, 0, 1e-3);
    // Each product of float quaternions adds a little rounding error, and over 10000 turns the
    // length would drift from 1 unless it is restored along the way.
    for (int i = 0; i < 10000; ++i) gun.Rotate({0.7f, 0, 0});
    engine::Quat q = gun.LocalRotation();
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-5) << "many small turns keep a unit rotation";
}

}  // namespace
