/*
 * Drives a path follower through booted scenes frame by frame and compares its position, target
 * index and facing with values worked out from speed and frame count. BootWalker() writes the
 * scene from a fragment of JSON fields, the tests then advance the engine and steer the component
 * through Stop(), Resume(), SetEnabled() or the clock. A second fixture gives the walker a box and
 * puts an obstacle in its way to check waiting and passing.
 */
#include "platform/kits/PathFollowerKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

// A walker at the origin on a square of side 3 at 6 units a second: 0.1 a frame, 30 frames a side.
class PathFollowerTest : public enginetest::EngineFixture {
   protected:
    PathFollowerTest() { RegisterGameTypes(engine::TypeRegistry::Global()); }

    // The fields are pasted right after "speed": 6, so a non-empty string must begin with a comma.
    // A second "speed" among them is expected to replace the 6.
    void BootWalker(const std::string& fields, engine::Vec3 start = {}) {
        AddScene("Main", R"({"nodes": [{"name": "Walker", "position": [)" + std::to_string(start.x) + ", " +
                             std::to_string(start.y) + ", " + std::to_string(start.z) +
                             R"(], "components": [{"type": "PathFollowerKit::PathFollower", "speed": 6)" + fields +
                             "}]}]}");
        Boot();
    }
    engine::Node& Walker() { return NodeAt("Walker"); }
    PathFollowerKit::PathFollower& Mover() { return *Walker().GetComponent<PathFollowerKit::PathFollower>(); }
    void ExpectAt(engine::Vec3 p) {
        engine::Vec3 at = Walker().WorldPosition();
        EXPECT_NEAR(at.x, p.x, 1e-3f);
        EXPECT_NEAR(at.y, p.y, 1e-3f);
        EXPECT_NEAR(at.z, p.z, 1e-3f);
    }
    // The points it heads for, one entry each time that changes, over n frames.
    std::vector<int> Targets(int frames) {
        std::vector<int> seen;
        for (int i = 0; i < frames; ++i) {
            eng->Frame();
            // The first frame is recorded whatever the target is; after that an entry is added
            // when the index differs from the last one.
            if (seen.empty() || seen.back() != Mover().targetIndex) seen.push_back(Mover().targetIndex);
        }
        return seen;
    }
};

const std::string kSquare = R"(, "points": [[0, 0, 3], [3, 0, 3], [3, 0, 0], [0, 0, 0]])";

TEST_F(PathFollowerTest, ReachesThePointsInOrderAtItsSpeed) {
    BootWalker(kSquare + R"(, "loop": false)");
    // 15 frames are 1.5 units, half a side; 30 reach the first corner, and 45 are halfway along
    // the second side, heading for index 1.
    eng->Frames(15);
    ExpectAt({0, 0, 1.5f});
    eng->Frames(15);
    ExpectAt({0, 0, 3});
    eng->Frames(15);
    ExpectAt({1.5f, 0, 3});
    EXPECT_EQ(Mover().targetIndex, 1);
}

TEST_F(PathFollowerTest, AtTheEndItLoopsOrStays) {
    struct Case {
        bool loop;
        std::vector<int> targets;
        bool finished;
        engine::Vec3 after;
    };
    // In all 30 + 165 frames run, or 19.5 units. Looping, that is one round of 12 plus 7.5: two
    // sides and half of the third, at (3, 0, 1.5). Without the loop the walker stops after 12
    // units at the last point, the origin.
    const Case cases[] = {
        {true, {1, 2, 3, 0, 1, 2}, false, {3, 0, 1.5f}},
        {false, {1, 2, 3}, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop ? "loop" : "no loop");
        // Both cases add a scene called Main, so the library starts empty for each.
        library = engine::SceneLibrary();
        BootWalker(kSquare + R"(, "loop": )" + (c.loop ? "true" : "false"));
        // Walks the first side before recording, so the list begins with target 1 and not 0.
        eng->Frames(30);
        EXPECT_EQ(Targets(30 * 5 + 15), c.targets);
        EXPECT_EQ(Mover().finished, c.finished);
        ExpectAt(c.after);
        eng.reset();
    }
}

TEST_F(PathFollowerTest, FacesWhereItIsGoing) {
    BootWalker(R"(, "points": [[0, 0, 3], [3, 2, 3]])");
    eng->Frames(5);
    engine::Vec3 f = Walker().Forward();
    EXPECT_NEAR(f.z, 1, 1e-4f);
    // 40 frames make 4 units: 3 up z, then 1 along the rising leg to (3, 2, 3). Facing must ignore
    // the height gained on that leg.
    eng->Frames(35);
    f = Walker().Forward();
    EXPECT_NEAR(f.x, 1, 1e-4f) << "upright while it climbs";
    EXPECT_NEAR(f.y, 0, 1e-4f);
}

TEST_F(PathFollowerTest, StopHoldsItAndResumeGoesOnFromThere) {
    BootWalker(kSquare + R"(, "loop": false)");
    eng->Frames(10);
    Mover().Stop();
    eng->Frames(30);
    ExpectAt({0, 0, 1});
    Mover().Resume();
    // A second Resume() must not add speed: 20 frames still cover just the 2 units from z = 1 to
    // the corner.
    Mover().Resume();
    eng->Frames(20);
    ExpectAt({0, 0, 3});
    Mover().SetEnabled(false);
    eng->Frames(30);
    ExpectAt({0, 0, 3});
    // Time spent disabled is not caught up: the 15 frames after it give 1.5 units along the next
    // side.
    Mover().SetEnabled(true);
    eng->Frames(15);
    ExpectAt({1.5f, 0, 3});
}

TEST_F(PathFollowerTest, ConfiguredStoppedItWaitsForResume) {
    BootWalker(kSquare + R"(, "isMoving": false)");
    eng->Frames(30);
    ExpectAt({0, 0, 0});
    Mover().Resume();
    eng->Frames(30);
    ExpectAt({0, 0, 3});
}

TEST_F(PathFollowerTest, RelativePointsAreOffsetsFromWhereItStarted) {
    BootWalker(kSquare + R"(, "relative": true)", {10, 0, 5});
    // The first point becomes (10, 0, 8), reached after 30 frames; 15 more add 1.5 in x. Point 2
    // has x = 10 + 3 = 13.
    eng->Frames(45);
    ExpectAt({11.5f, 0, 8});
    EXPECT_NEAR(Mover().PointAt(2).x, 13, 1e-5f);
}

TEST_F(PathFollowerTest, ASpeedThatCoversSeveralPointsInOneStepPassesThemAll) {
    BootWalker(kSquare + R"(, "loop": false, "speed": 420)");
    // 420 a second is 7 a frame. The two sides use up 6, and the unit left over goes from (3, 0,
    // 3) towards (3, 0, 0).
    eng->Frame();
    EXPECT_EQ(Mover().targetIndex, 2) << "7 units in one step: two sides and a third of the next";
    ExpectAt({3, 0, 2});
}

TEST_F(PathFollowerTest, PathOfOnePlaceDoesNotHangTheFrame) {
    // Moving between these points uses up no distance, so a step that went on until its distance
    // was spent would loop without end.
    BootWalker(R"(, "points": [[0, 0, 0], [0, 0, 0]], "loop": true)");
    eng->Frames(3);
    ExpectAt({0, 0, 0});
}

TEST_F(PathFollowerTest, PausedGameHoldsIt) {
    BootWalker(kSquare);
    eng->Frames(10);
    // Frames still run at time scale 0 but must add no distance, so 10 frames before and 10 after
    // give 2 units in total.
    eng->clock.SetTimeScale(0);
    eng->Frames(60);
    ExpectAt({0, 0, 1});
    eng->clock.SetTimeScale(1);
    eng->Frames(10);
    ExpectAt({0, 0, 2});
}

}  // namespace

namespace {

// A boxed walker heading up z at 0.1 a frame meets what lies 2.5 ahead of its front: it waits at
// what it would sink into, until that goes, and passes what it cannot sink into.
class PathFollowerSolidsTest : public enginetest::EngineFixture {
   protected:
    PathFollowerSolidsTest() { RegisterGameTypes(engine::TypeRegistry::Global()); }
};

TEST_F(PathFollowerSolidsTest, WaitsWhereItsNextStepWouldEnterASolid) {
    struct Case {
        const char* name;
        std::string obstacle;
        bool waits;
    };
    // Both solids have their near side at z = 2.5. The walker's box reaches 0.5 ahead of its
    // centre, so the centre may come as far as z = 2.
    const Case cases[] = {
        {"a wall", R"({"type": "BoxCollider", "size": [4, 2, 1]})", true},
        {"a tank's solid body", R"({"type": "SphereCollider", "radius": 0.5})", true},
        {"a trigger", R"({"type": "BoxCollider", "size": [4, 2, 1], "isTrigger": true})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        AddScene("Main", R"({"nodes": [
          {"name": "Walker", "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
            {"type": "PathFollowerKit::PathFollower", "speed": 6, "loop": false, "points": [[0, 0, 6]]}]},
          {"name": "Obstacle", "position": [0, 0, 3], "components": [)" +
                             c.obstacle + "]}]}");
        Boot();
        // Unhindered, 40 frames would bring it to z = 4, well inside or past the obstacle.
        eng->Frames(40);
        const float z = NodeAt("Walker").WorldPosition().z;
        if (c.waits) {
            EXPECT_LE(z, 2.0f + 1e-4f) << "never into it";
            EXPECT_GE(z, 1.9f - 1e-4f) << "waits at the last step short of it";
            NodeAt("Obstacle").SetActive(false);
        }
        eng->Frames(40);
        EXPECT_NEAR(NodeAt("Walker").WorldPosition().z, 6, 1e-4f) << "goes on once the way is clear";
        eng.reset();
    }
}

}  // namespace
