// Move-and-slide of a body among solids: where it stops, how it slides, and how it gets out of a
// solid it starts in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Random.h"
#include "platform/engine/Shapes.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

// Each Move call boots an engine with a single scene and notes where the body stood before the
// motion, so a test can check that start plus the returned motion gives the end. The engine keeps
// running afterwards: StaysOutsideAcrossFrames goes on moving the same body, while tests that call
// Move in a loop reset the engine after each case.
class MoveAndSlideTest : public enginetest::EngineFixture {
   protected:
    // The body is node "Body" with its first collider; nodes are JSON objects.
    engine::Vec3 Move(const std::string& nodes, engine::Vec3 motion) {
        // A new library lets each call add its own scene under the name Main, with no nodes left
        // from the last case.
        library = engine::SceneLibrary();
        AddScene("Main", "{\"nodes\": [" + nodes + "]}");
        Boot();
        eng->Frame();
        engine::Collider* body = NodeAt("Body").GetComponent<engine::Collider>();
        // Read before MoveAndSlide, whose returned motion includes any push out of a solid; taken
        // later, start + applied would no longer add up to the end.
        start = NodeAt("Body").WorldPosition();
        return eng->physics.MoveAndSlide(*body, motion);
    }
    engine::Vec3 start;
};

// The extra text lands inside the collider object straight after the radius, so it has to begin
// with a comma. std::to_string writes six decimals, so anything finer than 1e-6 in a position or
// radius is lost.
std::string Sphere(const std::string& name, engine::Vec3 at, float radius, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
           std::to_string(at.z) + R"(], "components": [{"type": "SphereCollider", "radius": )" +
           std::to_string(radius) + extra + "}]}";
}
// The size is the full extent, not the half: centre 5 with size 2 spans 4 to 6. As in Sphere,
// extra goes into the collider object and begins with a comma; the Zone case uses it to set
// isTrigger.
std::string Box(const std::string& name, engine::Vec3 at, engine::Vec3 size, const std::string& extra = "") {
    auto v = [](engine::Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    return R"({"name": ")" + name + R"(", "position": )" + v(at) +
           R"(, "components": [{"type": "BoxCollider", "size": )" + v(size) + extra + "}]}";
}

// A body that reaches 1 ahead of its centre is stopped by a face at x = 4 with its centre at 3,
// which is the x expected of the blocked cases unless the heights differ.
TEST_F(MoveAndSlideTest, StopsAtTheFirstSolidAndSlidesAlongIt) {
    // A wall whose near face is at x = 4, from z = -10 to 10.
    const std::string wall = Box("Wall", {5, 0, 0}, {2, 2, 20});
    struct Case {
        const char* name;
        // The text inside the nodes array. It has to contain a node named Body with a collider,
        // since Move looks it up by that name and uses the result without a check.
        std::string nodes;
        // May be much longer than a solid is thick: the long move would go from x = -40 to 60 over
        // a wall 2 thick, so looking for an overlap at the end alone would miss it.
        engine::Vec3 motion;
        engine::Vec3 end;  // where the body's node ends
    };
    // Oblique: asked for (6, 0, 4), the sphere touches the face halfway, at (3, 0, 2). Of the
    // remaining (3, 0, 2) the x part is lost and the z part kept, giving (3, 0, 4). In the corner,
    // Back's face at z = 4 takes the z part too. The kerb's top is at y = 1, 0.5 below the
    // sphere's centre, where the sphere reaches only sqrt(1 - 0.25) = 0.8660254 sideways, so it
    // stops at x = 4 - 0.8660254. The floor's top only touches the body's underside at y = 0,
    // which does not count as blocking.
    const Case cases[] = {
        {"sphere head-on stops at the face", Sphere("Body", {0, 0, 0}, 1) + "," + wall, {10, 0, 0}, {3, 0, 0}},
        {"box head-on stops at the face", Box("Body", {0, 0, 0}, {2, 2, 2}) + "," + wall, {10, 0, 0}, {3, 0, 0}},
        {"short of the wall moves all the way", Sphere("Body", {0, 0, 0}, 1) + "," + wall, {1.5f, 0, 0}, {1.5f, 0, 0}},
        {"oblique slides along the face", Sphere("Body", {0, 0, 0}, 1) + "," + wall, {6, 0, 4}, {3, 0, 4}},
        {"box oblique slides along the face", Box("Body", {0, 0, 0}, {2, 2, 2}) + "," + wall, {6, 0, -4}, {3, 0, -4}},
        {"sphere into a sphere stops at its surface",
         Sphere("Body", {0, 0, 0}, 1) + "," + Sphere("Rock", {5, 0, 0}, 1),
         {10, 0, 0},
         {3, 0, 0}},
        {"box into a sphere stops at its surface",
         Box("Body", {0, 0, 0}, {2, 2, 2}) + "," + Sphere("Rock", {5, 0, 0}, 1),
         {10, 0, 0},
         {3, 0, 0}},
        {"into a corner stops at both faces",
         Sphere("Body", {0, 0, 0}, 1) + "," + wall + "," + Box("Back", {0, 0, 5}, {20, 2, 2}),
         {6, 0, 6},
         {3, 0, 3}},
        {"slides on past a seam between two boxes of one wall",
         Sphere("Body", {0, 0, -2}, 1) + "," + Box("WallA", {5, 0, -5}, {2, 2, 10}) + "," +
             Box("WallB", {5, 0, 5}, {2, 2, 10}),
         {3, 0, 8},
         {3, 0, 6}},
        {"a box slides on past a seam too",
         Box("Body", {0, 0, -2.3f}, {2, 2, 2}) + "," + Box("WallA", {5, 0, -5}, {2, 2, 10}) + "," +
             Box("WallB", {5, 0, 5}, {2, 2, 10}),
         {3.7f, 0, 8.9f},
         {3, 0, 6.6f}},
        {"a long move stops at a far wall", Sphere("Body", {-40, 0, 0}, 1) + "," + wall, {100, 0, 0}, {3, 0, 0}},
        {"triggers do not block",
         Sphere("Body", {0, 0, 0}, 1) + "," + Box("Zone", {5, 0, 0}, {2, 2, 20}, R"(, "isTrigger": true)"),
         {10, 0, 0},
         {10, 0, 0}},
        {"above the body's height does not block",
         Sphere("Body", {0, 0, 0}, 1) + "," + Box("Bridge", {5, 2.5f, 0}, {2, 2, 20}),
         {10, 0, 0},
         {10, 0, 0}},
        {"a floor the body rests on does not block",
         Box("Body", {0, 1, 0}, {2, 2, 2}) + "," + Box("Floor", {0, -1, 0}, {200, 2, 200}),
         {10, 0, 0},
         {10, 1, 0}},
        {"a sphere meets a low box at its height",
         Sphere("Body", {0, 1.5f, 0}, 1) + "," + Box("Kerb", {5, 0, 0}, {2, 2, 20}),
         {10, 0, 0},
         {3 - 0.8660254f + 1, 1.5f, 0}},
        {"the body's own colliders do not block",
         R"({"name": "Body", "components": [{"type": "SphereCollider", "radius": 1},
              {"type": "BoxCollider", "size": [2, 2, 2], "center": [3, 0, 0]}],
             "children": [{"name": "Turret", "position": [6, 0, 0], "components": [{"type": "SphereCollider"}]}]})",
         {10, 0, 0},
         {10, 0, 0}},
        {"height is kept and vertical motion dropped",
         Sphere("Body", {0, 0.5f, 0}, 1) + "," + wall,
         {1, 7, 1},
         {1, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Vec3 applied = Move(c.nodes, c.motion);
        engine::Vec3 end = NodeAt("Body").WorldPosition();
        // 0.01 leaves room for a small gap between body and solid. The bound on y is far tighter
        // because the height must not change, whatever vertical motion was asked for.
        EXPECT_NEAR(end.x, c.end.x, 0.01f);
        EXPECT_NEAR(end.y, c.end.y, 1e-6f);
        EXPECT_NEAR(end.z, c.end.z, 0.01f);
        EXPECT_EQ(applied.y, 0.0f);
        EXPECT_NEAR(start.x + applied.x, end.x, 1e-5f) << "the motion returned is the motion applied";
        EXPECT_NEAR(start.z + applied.z, end.z, 1e-5f) << "the motion returned is the motion applied";
        // The engine goes before the next Move replaces the library and boots again.
        eng.reset();
    }
}

// The expected end is the push out followed by the motion, and that motion is still stopped or
// turned along a face when it leads back into a solid.
TEST_F(MoveAndSlideTest, ABodyStartingInsideASolidIsPushedOutTheShortestWayThenMoves) {
    // A box wall 2 thick whose faces are at x = 4 and 6, from z = -10 to 10.
    const std::string wall = Box("Wall", {5, 0, 0}, {2, 2, 20});
    // The gap the expected positions count between the body and the solid it was pushed out of: a
    // body of half-size 1 in front of the face at x = 4 ends at 2.999.
    const float skin = 1e-3f;
    struct Case {
        const char* name;
        std::string nodes;
        engine::Vec3 motion;
        engine::Vec3 end;
    };
    // The push takes the nearest way out. At x = 5.2 the sphere needs 2.2 to clear the near face
    // but 1.8 to clear the far one, so it comes out at 7, and the motion of -1 is then blocked
    // from that side. The two spheres are 1 apart with radii adding up to 2, so the push is 1.
    // Left's face is at x = -0.6 and Back's at z = -0.7, while the body reaches to -1 on both
    // axes, so the corner needs pushes of 0.4 and 0.3.
    const Case cases[] = {
        {"0.1 in, driving on into it, stays out",
         Box("Body", {3.1f, 0, 0}, {2, 2, 2}) + "," + wall,
         {1, 0, 0},
         {3 - skin, 0, 0}},
        {"0.1 in, backing away, moves all of it",
         Box("Body", {3.1f, 0, 0}, {2, 2, 2}) + "," + wall,
         {-1, 0, 0},
         {2 - skin, 0, 0}},
        {"deeper than halfway comes out of the far face",
         Sphere("Body", {5.2f, 0, 0}, 1) + "," + wall,
         {-1, 0, 0},
         {7 + skin, 0, 0}},
        {"standing still is pushed out too", Sphere("Body", {3.5f, 0, 2}, 1) + "," + wall, {0, 0, 0}, {3 - skin, 0, 2}},
        {"pushed out, it slides along the face",
         Sphere("Body", {3.5f, 0, 0}, 1) + "," + wall,
         {1, 0, 1},
         {3 - skin, 0, 1}},
        {"out of a sphere along the line of centres",
         Sphere("Body", {0, 0, 0}, 1) + "," + Sphere("Rock", {1, 0, 0}, 1),
         {0, 0, 0},
         {-1 - skin, 0, 0}},
        {"out of one solid, it still stops at another",
         Sphere("Body", {0, 0, 0}, 1) + "," + Box("Unit", {-0.5f, 0, 0}, {2, 2, 2}) + "," + wall,
         {10, 0, 0},
         {3, 0, 0}},
        {"in a corner, out of both walls",
         Box("Body", {0, 0, 0}, {2, 2, 2}) + "," + Box("Left", {-1.6f, 0, 0}, {2, 2, 20}) + "," +
             Box("Back", {0, 0, -1.7f}, {20, 2, 2}),
         {0, 0, 0},
         {0.4f + skin, 0, 0.3f + skin}},
        {"a solid above its height is no obstacle",
         Sphere("Body", {3.5f, 0, 0}, 1) + "," + Box("Bridge", {5, 2.5f, 0}, {2, 2, 20}),
         {1, 0, 0},
         {4.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Vec3 applied = Move(c.nodes, c.motion);
        engine::Vec3 end = NodeAt("Body").WorldPosition();
        EXPECT_NEAR(end.x, c.end.x, 2e-3f);
        EXPECT_NEAR(end.z, c.end.z, 2e-3f);
        EXPECT_NEAR(start.x + applied.x, end.x, 1e-5f) << "the push is part of the motion returned";
        EXPECT_NEAR(start.z + applied.z, end.z, 1e-5f) << "the push is part of the motion returned";
        eng.reset();
    }
}

TEST_F(MoveAndSlideTest, StaysOutsideAcrossFrames) {
    // Pressing into a wall frame after frame never creeps into it, and backing off is free at once.
    std::string nodes = Sphere("Body", {0, 0, 0}, 1) + "," + Box("Wall", {5, 0, 0}, {2, 2, 20});
    // Brings the body up to the face first, so that the pushes below all start from contact.
    Move(nodes, {10, 0, 0});
    engine::Collider& body = *NodeAt("Body").GetComponent<engine::Collider>();
    // Unhindered, 100 pushes of 0.2 would carry the body 20 along x, through the wall and beyond.
    // Along z they add up to 100 * 0.01 = 1, which is checked after the loop.
    for (int i = 0; i < 100; ++i) {
        engine::Vec3 applied = eng->physics.MoveAndSlide(body, {0.2f, 0, 0.01f});
        // An upper bound rather than an equality, so a tiny correction away from the wall passes.
        EXPECT_LE(applied.x, 1e-5f) << "push " << i;
        eng->Frame();
    }
    engine::Vec3 at = NodeAt("Body").WorldPosition();
    // Bounded on both sides: the body may neither creep into the wall nor drift back from it by
    // 0.01 or more over the 100 pushes.
    EXPECT_LT(at.x, 3.0f);
    EXPECT_GT(at.x, 2.99f);
    EXPECT_NEAR(at.z, 1.0f, 1e-3f) << "each push slid along the face";
    engine::Vec3 back = eng->physics.MoveAndSlide(body, {-1, 0, 0});
    EXPECT_NEAR(back.x, -1, 1e-6f);
}

// A body wandering through a field of boxes and spheres at several heights: whatever it did not
// start in, it never ends in, and it never moves further than asked.
TEST_F(MoveAndSlideTest, NeverEndsInASolidItStartedOutside) {
    for (bool boxBody : {false, true}) {
        SCOPED_TRACE(boxBody ? "box body" : "sphere body");
        library = engine::SceneLibrary();
        AddScene("Main", R"({"nodes": []})");
        Boot();
        // The seed is a constant for each body shape, so the field and the walk do not depend on
        // the time or the machine's state.
        engine::Random rng(boxBody ? 7 : 3);
        // The order matters: wasIn is filled in this order for each step and read back by the same
        // index after the move.
        std::vector<engine::Collider*> solids;
        for (int i = 0; i < 80; ++i) {
            engine::Node& n = eng->CreateNode("Solid" + std::to_string(i));
            // Heights vary so that some solids clear the body: a box 0.2 high at y = 1.5 has its
            // underside at 1.4, above a sphere body's top at 0.8.
            n.SetLocalPosition({rng.Range(-20.0f, 20.0f), rng.Range(-1.5f, 1.5f), rng.Range(-20.0f, 20.0f)});
            if (i % 2 == 0) {
                auto& c = n.AddComponent<engine::BoxCollider>();
                c.size = {rng.Range(0.2f, 4.0f), rng.Range(0.2f, 2.0f), rng.Range(0.2f, 4.0f)};
                solids.push_back(&c);
            } else {
                auto& c = n.AddComponent<engine::SphereCollider>();
                c.radius = rng.Range(0.2f, 1.5f);
                solids.push_back(&c);
            }
        }
        engine::Node& bodyNode = eng->CreateNode("Body");
        engine::Collider* body = nullptr;
        if (boxBody) {
            auto& c = bodyNode.AddComponent<engine::BoxCollider>();
            c.size = {1.6f, 1, 1.2f};
            body = &c;
        } else {
            auto& c = bodyNode.AddComponent<engine::SphereCollider>();
            c.radius = 0.8f;
            body = &c;
        }
        eng->Frame();

        float travelled = 0;
        int blocked = 0;
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            engine::Shape before = body->WorldShape();
            std::vector<bool> wasIn;
            // The field is laid out without regard to the body, so the body may start inside a
            // solid. Those solids are noted for each step, because the check after the move covers
            // only the ones it started outside.
            for (engine::Collider* s : solids) wasIn.push_back(engine::Overlaps(before, s->WorldShape()));
            float angle = rng.Range(0.0f, 6.2831853f);
            float length = rng.Range(0.0f, 2.5f);
            engine::Vec3 motion{std::cos(angle) * length, 0, std::sin(angle) * length};
            // Now and then, straight back to the middle so the body does not stay at the edge.
            if (step % 50 == 49) motion = engine::Vec3{0, 0, 0} - bodyNode.WorldPosition();
            // Vertical motion is dropped by MoveAndSlide, so it must not count in the length that
            // the applied motion is compared with.
            motion.y = 0;
            engine::Vec3 applied = eng->physics.MoveAndSlide(*body, motion);
            // Only a push out of a solid it started in may take it further than asked.
            if (std::find(wasIn.begin(), wasIn.end(), true) == wasIn.end())
                ASSERT_LE(engine::Length(applied), engine::Length(motion) + 1e-4f);
            travelled += engine::Length(applied);
            // A step counts as blocked when it falls short by more than 1e-3, so rounding alone
            // does not add to the count.
            if (engine::Length(applied) < engine::Length(motion) - 1e-3f) ++blocked;
            engine::Shape after = body->WorldShape();
            for (size_t i = 0; i < solids.size(); ++i)
                ASSERT_FALSE(!wasIn[i] && engine::Overlaps(after, solids[i]->WorldShape()))
                    << solids[i]->GetNode().Name() << " from " << before.center.x << "," << before.center.z << " by "
                    << motion.x << "," << motion.z;
            eng->Frame();
        }
        // A field so sparse or so dense that nothing is tested would prove nothing.
        EXPECT_GT(travelled, 100.0f);
        // Just over one step in ten of the 400 has to be cut short for the overlap check to have
        // been put to work.
        EXPECT_GT(blocked, 40);
        eng.reset();
    }
}

}  // namespace
