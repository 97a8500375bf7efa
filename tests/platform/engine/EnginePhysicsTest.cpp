#include <gtest/gtest.h>

#include "platform/engine/Shapes.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Logs = std::vector<std::string>;

// Logs "NODE enter OTHER" / "NODE exit OTHER"; optionally destroys a node when it enters something.
class PhysicsContactLog : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PhysicsContactLog>& c) {
        c.Configured("destroyOnEnter", &PhysicsContactLog::destroyOnEnter);
    }
    engine::Ref<engine::Node> destroyOnEnter;

   protected:
    void OnTriggerEnter(engine::Collider& other) override {
        Log(GetNode().Name() + " enter " + other.GetNode().Name());
        if (destroyOnEnter) destroyOnEnter->Destroy();
    }
    void OnTriggerExit(engine::Collider& other) override { Log(GetNode().Name() + " exit " + other.GetNode().Name()); }
};

class PhysicsTest : public enginetest::EngineFixture {
   protected:
    PhysicsTest() { engine::TypeRegistry::Global().Register<PhysicsContactLog>("PhysicsContactLog"); }
    static std::string Body(const std::string& name, double x, bool trigger, bool moving,
                            const std::string& extra = "") {
        return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
               R"(, 0, 0], "components": [{"type": "SphereCollider", "isTrigger": )" + (trigger ? "true" : "false") +
               R"(, "moving": )" + (moving ? "true" : "false") + R"(}, {"type": "PhysicsContactLog")" + extra + "}]}";
    }
    void MoveTo(const std::string& node, float x) { NodeAt(node).SetLocalPosition({x, 0, 0}); }
    engine::Collider& ColliderOf(const std::string& node) { return *NodeAt(node).GetComponent<engine::Collider>(); }
};

TEST_F(PhysicsTest, EnterAndExitOncePerOverlapToBothSides) {
    AddScene("Main", "{\"nodes\": [" + Body("Zone", 0, true, false) + ", " + Body("Tank", 5, false, true) + "]}");
    Boot();
    eng->Frame();
    MoveTo("Tank", 0.5f);
    eng->Frames(3);
    EXPECT_EQ(TakeLogs(), (Logs{"Zone enter Tank", "Tank enter Zone"}));
    MoveTo("Tank", 0.2f);
    eng->Frames(2);
    EXPECT_TRUE(TakeLogs().empty()) << "moving inside the zone is the same overlap";
    MoveTo("Tank", 5);
    eng->Frames(3);
    EXPECT_EQ(TakeLogs(), (Logs{"Zone exit Tank", "Tank exit Zone"}));
}

TEST_F(PhysicsTest, ContactNeedsATriggerAndAMovingCollider) {
    struct Case {
        bool aTrigger, aMoving, bTrigger, bMoving, contact;
    };
    const Case cases[] = {
        {true, false, false, true, true},  {true, true, false, false, true},  {true, true, true, true, true},
        {true, false, true, false, false}, {false, true, false, true, false}, {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A trigger " << c.aTrigger << " moving " << c.aMoving << ", B trigger "
                                        << c.bTrigger << " moving " << c.bMoving);
        library = engine::SceneLibrary();
        AddScene("Main", "{\"nodes\": [" + Body("A", 0, c.aTrigger, c.aMoving) + ", " +
                             Body("B", 0.5, c.bTrigger, c.bMoving) + "]}");
        Boot();
        eng->Frames(2);
        EXPECT_EQ(TakeLogs(), (c.contact ? Logs{"A enter B", "B enter A"} : Logs{}));
        eng.reset();
    }
}

TEST_F(PhysicsTest, OnlyEnabledComponentsHearContacts) {
    AddScene("Main", "{\"nodes\": [" + Body("Zone", 0, true, false, R"(, "enabled": false)") + ", " +
                         Body("Tank", 0.5, false, true) + "]}");
    Boot();
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Tank enter Zone"}));
}

TEST_F(PhysicsTest, ContactsEndWithoutAnExitWhenASideGoesAndStartAgainWhenItComesBack) {
    struct Case {
        const char* name;
        void (*leave)(engine::Node&);
        void (*back)(engine::Node&);
    };
    const Case cases[] = {
        {"collider disabled", [](engine::Node& n) { n.GetComponent<engine::Collider>()->SetEnabled(false); },
         [](engine::Node& n) { n.GetComponent<engine::Collider>()->SetEnabled(true); }},
        {"node deactivated", [](engine::Node& n) { n.SetActive(false); }, [](engine::Node& n) { n.SetActive(true); }},
        {"node destroyed", [](engine::Node& n) { n.Destroy(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        AddScene("Main", "{\"nodes\": [" + Body("Zone", 0, true, false) + ", " + Body("Tank", 0.5, false, true) + "]}");
        Boot();
        eng->Frame();
        ASSERT_EQ(TakeLogs().size(), 2u);
        EXPECT_EQ(eng->physics.ContactCount(), 1u);
        engine::Node& tank = NodeAt("Tank");
        c.leave(tank);
        EXPECT_EQ(eng->physics.ContactCount(), 0u);
        eng->Frames(3);
        EXPECT_TRUE(TakeLogs().empty());
        if (c.back) {
            c.back(tank);
            eng->Frames(2);
            EXPECT_EQ(TakeLogs(), (Logs{"Zone enter Tank", "Tank enter Zone"}));
        }
        eng.reset();
    }
}

TEST_F(PhysicsTest, ContactsOfADestroyedSideAreNotDelivered) {
    // A's handler destroys B, whose contacts with the zone were found in the same step.
    AddScene("Main", "{\"nodes\": [" + Body("Zone", 0, true, false) + ", " +
                         Body("A", 5, false, true, R"(, "destroyOnEnter": "B")") + ", " + Body("B", 5, false, true) +
                         "]}");
    Boot();
    eng->Frame();
    MoveTo("A", 0.5f);
    MoveTo("B", -0.5f);
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), (Logs{"Zone enter A", "A enter Zone"}));
    EXPECT_EQ(eng->physics.ContactCount(), 1u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsTest, HandlerDestroyingTheOtherSideStopsThatSidesCall) {
    AddScene("Main", "{\"nodes\": [" + Body("Zone", 0, true, false, R"(, "destroyOnEnter": "Tank")") + ", " +
                         Body("Tank", 0.5, false, true) + "]}");
    Boot();
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), (Logs{"Zone enter Tank"}));
}

TEST_F(PhysicsTest, StoppingAMoverEndsNoContactButSeparatingDoes) {
    AddScene("Main", "{\"nodes\": [" + Body("Zone", 0, true, false) + ", " + Body("Tank", 0.5, false, true) + "]}");
    Boot();
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Zone enter Tank", "Tank enter Zone"}));
    ColliderOf("Tank").moving = false;
    eng->Frames(3);
    EXPECT_EQ(TakeLogs(), Logs{}) << "a stopped mover stays inside";
    EXPECT_EQ(eng->physics.ContactCount(), 1u);
    MoveTo("Tank", 5);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Zone exit Tank", "Tank exit Zone"}));
}

TEST_F(PhysicsTest, ContactsAreCountedPerPairOfNodes) {
    // The unit has a solid body and a wider trigger; the shell touches one, both, then the other.
    AddScene("Main", R"({"nodes": [
      {"name": "Unit", "components": [{"type": "SphereCollider", "radius": 0.5},
                                      {"type": "BoxCollider", "isTrigger": true, "size": [3, 1, 1]},
                                      {"type": "PhysicsContactLog"}]},
      {"name": "Shell", "position": [5, 0, 0], "components": [
        {"type": "SphereCollider", "radius": 0.5, "isTrigger": true, "moving": true}, {"type": "PhysicsContactLog"}]}]})");
    Boot();
    eng->Frame();
    struct Step {
        float x;
        Logs expected;
    };
    const Step steps[] = {
        {1.2f, {"Unit enter Shell", "Shell enter Unit"}},  // the trigger only
        {0.2f, {}},                                        // the body too: the same contact
        {-1.2f, {}},                                       // the trigger only again
        {0.2f, {}},
        {5, {"Unit exit Shell", "Shell exit Unit"}},       // both at once: one exit
        {0.2f, {"Unit enter Shell", "Shell enter Unit"}},  // both at once: one enter
    };
    for (const Step& s : steps) {
        MoveTo("Shell", s.x);
        eng->Frame();
        EXPECT_EQ(TakeLogs(), s.expected) << "shell at x " << s.x;
        EXPECT_EQ(eng->physics.ContactCount(), s.x == 5 ? 0u : 1u) << "shell at x " << s.x;
    }
    NodeAt("Unit").Components()[1]->SetEnabled(false);
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), Logs{}) << "the body still touches";
    EXPECT_EQ(eng->physics.ContactCount(), 1u);
}

TEST_F(PhysicsTest, LinecastAndRaycastMeasureToTheNearestSolidCollider) {
    AddScene("Main", R"({"nodes": [
      {"name": "Rock", "position": [0, 0, 5], "components": [{"type": "SphereCollider", "radius": 1}]},
      {"name": "Wall", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "size": [4, 4, 2]}]},
      {"name": "Mist", "position": [0, 0, 2], "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true}]},
      {"name": "Off", "position": [0, 0, 1], "active": false, "components": [{"type": "SphereCollider", "radius": 0.5}]}]})");
    Boot();
    engine::Physics& physics = eng->physics;
    struct Case {
        engine::Vec3 from, to;
        std::optional<float> distance;
    };
    const Case lines[] = {
        {{0, 0, 0}, {0, 0, 20}, 4.0f},  // the rock before the wall; the trigger and the inactive one do not count
        {{0, 0, 0}, {0, 0, 3.9f}, {}},  // ends short of the rock
        {{0, 0, 7}, {0, 0, 20}, 2.0f},  // past the rock: the wall's face at z = 9
        {{0, 0, 5}, {0, 0, 20}, 0.0f},  // starting inside the rock
        {{3, 0, 0}, {3, 0, 20}, {}},    // beside both
        {{0, 0, 20}, {0, 0, 0}, 9.0f},  // from the far side: the wall's back at z = 11
    };
    for (const Case& c : lines) {
        std::optional<float> got = physics.Linecast(c.from, c.to);
        ASSERT_EQ(got.has_value(), c.distance.has_value()) << "from z " << c.from.z << " to z " << c.to.z;
        if (got) {
            EXPECT_NEAR(*got, *c.distance, 1e-4) << "from z " << c.from.z << " to z " << c.to.z;
        }
    }

    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 3}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4, 1e-4) << "the direction need not be of length 1";
    EXPECT_EQ(hit->collider, &ColliderOf("Rock"));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 3.5f));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}, 100));
    auto wall = physics.Raycast({0, 0, 7}, {0, 0, 1}, 100);
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->collider, &ColliderOf("Wall"));
    EXPECT_NEAR(wall->distance, 2, 1e-4);
}

// Flies along +x at its speed in the physics step, as a projectile does.
class PhysicsShell : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PhysicsShell>& c) { c.Configured("speed", &PhysicsShell::speed); }
    PhysicsShell() { WantPhysicsStep(); }
    float speed = 0;

   protected:
    void PhysicsStep(float dt) override {
        GetNode().SetLocalPosition(GetNode().LocalPosition() + engine::Vec3{speed * dt, 0, 0});
    }
};

TEST_F(PhysicsTest, AMovingTriggerEntersAStaticSolidOnceAndSoDoesTheSolid) {
    engine::TypeRegistry::Global().Register<PhysicsShell>("PhysicsShell");
    // The wall has two solid colliders: the shell crosses into the first, then into both.
    AddScene("Main", R"({"nodes": [
      {"name": "Wall", "position": [5, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 2]},
        {"type": "BoxCollider", "size": [1, 2, 2], "center": [0.8, 0, 0]}, {"type": "PhysicsContactLog"}]},
      {"name": "Shell", "components": [{"type": "SphereCollider", "radius": 0.1, "isTrigger": true, "moving": true},
        {"type": "PhysicsShell", "speed": 6}, {"type": "PhysicsContactLog"}]}]})");
    Boot();
    eng->Frames(60);
    EXPECT_EQ(TakeLogs(), (Logs{"Wall enter Shell", "Shell enter Wall"}))
        << "one second at 6: through the wall and out";
    EXPECT_GT(NodeAt("Shell").LocalPosition().x, 5.8f);
}

// Once the scene has held its most overlaps, contacts that start or end all in one step (a volley
// landing, a squad driving out of a zone) find room in the lists they were counted in.
TEST_F(PhysicsTest, ABurstOfContactsWithinThePeakOverlapAllocatesNothing) {
    const int pairs = 40;
    // Bare colliders: a handler that logs would allocate for its own lines.
    auto collider = [](const std::string& name, int i, bool trigger) {
        return R"({"name": ")" + name + std::to_string(i) + R"(", "position": [)" + std::to_string(3 * i) +
               R"(, 0, 0], "components": [{"type": "SphereCollider", "isTrigger": )" + (trigger ? "true" : "false") +
               R"(, "moving": )" + (trigger ? "false" : "true") + "}]}";
    };
    std::string nodes;
    for (int i = 0; i < pairs; ++i) {
        if (i > 0) nodes += ", ";
        nodes += collider("Zone", i, true) + ", " + collider("Tank", i, false);
    }
    AddScene("Main", "{\"nodes\": [" + nodes + "]}");
    Boot();
    std::vector<engine::Node*> tanks;
    for (int i = 0; i < pairs; ++i) tanks.push_back(&NodeAt("Tank" + std::to_string(i)));
    auto place = [&](int i, bool inside) { tanks[i]->SetLocalPosition({3.0f * i, 0, inside ? 0.2f : 50.0f}); };
    // Warm-up: every tank in its zone and out again, one a frame, so every pair overlaps at once
    // but contacts only ever start and end one at a time.
    for (int i = 0; i < pairs; ++i) place(i, false);
    eng->Frames(2);
    for (int i = 0; i < pairs; ++i) {
        place(i, true);
        eng->Frame();
    }
    eng->Frames(3);
    for (int i = 0; i < pairs; ++i) {
        place(i, false);
        eng->Frame();
    }
    eng->Frames(3);

    size_t before = testsupport::Allocations();
    for (int i = 0; i < pairs; ++i) place(i, true);
    eng->Frame();
    size_t contactsIn = eng->physics.ContactCount();
    for (int i = 0; i < pairs; ++i) place(i, false);
    eng->Frame();
    size_t contactsOut = eng->physics.ContactCount();
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    EXPECT_EQ(contactsIn, size_t(pairs));
    EXPECT_EQ(contactsOut, 0u);
}

class MoveAndSlideTest : public enginetest::EngineFixture {
   protected:
    // The body is node "Body" with its first collider; nodes are JSON objects.
    engine::Vec3 Move(const std::string& nodes, engine::Vec3 motion) {
        library = engine::SceneLibrary();
        AddScene("Main", "{\"nodes\": [" + nodes + "]}");
        Boot();
        eng->Frame();
        engine::Collider* body = NodeAt("Body").GetComponent<engine::Collider>();
        start = NodeAt("Body").WorldPosition();
        return eng->physics.MoveAndSlide(*body, motion);
    }
    engine::Vec3 start;
};

std::string Sphere(const std::string& name, engine::Vec3 at, float radius, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
           std::to_string(at.z) + R"(], "components": [{"type": "SphereCollider", "radius": )" +
           std::to_string(radius) + extra + "}]}";
}
std::string Box(const std::string& name, engine::Vec3 at, engine::Vec3 size, const std::string& extra = "") {
    auto v = [](engine::Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    return R"({"name": ")" + name + R"(", "position": )" + v(at) +
           R"(, "components": [{"type": "BoxCollider", "size": )" + v(size) + extra + "}]}";
}

TEST_F(MoveAndSlideTest, StopsAtTheFirstSolidAndSlidesAlongIt) {
    // A wall whose near face is at x = 4, from z = -10 to 10.
    const std::string wall = Box("Wall", {5, 0, 0}, {2, 2, 20});
    struct Case {
        const char* name;
        std::string nodes;
        engine::Vec3 motion;
        engine::Vec3 end;  // where the body's node ends
    };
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
        {"starting inside a solid ignores it",
         Sphere("Body", {0, 0, 0}, 1) + "," + Box("Unit", {0.5f, 0, 0}, {2, 2, 2}),
         {2, 0, 1},
         {2, 0, 1}},
        {"starting inside one solid still stops at another",
         Sphere("Body", {0, 0, 0}, 1) + "," + Box("Unit", {0.5f, 0, 0}, {2, 2, 2}) + "," + wall,
         {10, 0, 0},
         {3, 0, 0}},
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
        EXPECT_NEAR(end.x, c.end.x, 0.01f);
        EXPECT_NEAR(end.y, c.end.y, 1e-6f);
        EXPECT_NEAR(end.z, c.end.z, 0.01f);
        EXPECT_EQ(applied.y, 0.0f);
        EXPECT_NEAR(start.x + applied.x, end.x, 1e-5f) << "the motion returned is the motion applied";
        EXPECT_NEAR(start.z + applied.z, end.z, 1e-5f) << "the motion returned is the motion applied";
        eng.reset();
    }
}

TEST_F(MoveAndSlideTest, StaysOutsideAcrossFrames) {
    // Pressing into a wall frame after frame never creeps into it, and backing off is free at once.
    std::string nodes = Sphere("Body", {0, 0, 0}, 1) + "," + Box("Wall", {5, 0, 0}, {2, 2, 20});
    Move(nodes, {10, 0, 0});
    engine::Collider& body = *NodeAt("Body").GetComponent<engine::Collider>();
    for (int i = 0; i < 100; ++i) {
        engine::Vec3 applied = eng->physics.MoveAndSlide(body, {0.2f, 0, 0.01f});
        EXPECT_LE(applied.x, 1e-5f) << "push " << i;
        eng->Frame();
    }
    engine::Vec3 at = NodeAt("Body").WorldPosition();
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
        engine::Random rng(boxBody ? 7 : 3);
        std::vector<engine::Collider*> solids;
        for (int i = 0; i < 80; ++i) {
            engine::Node& n = eng->CreateNode("Solid" + std::to_string(i));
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
            for (engine::Collider* s : solids) wasIn.push_back(engine::Overlaps(before, s->WorldShape()));
            float angle = rng.Range(0.0f, 6.2831853f);
            float length = rng.Range(0.0f, 2.5f);
            engine::Vec3 motion{std::cos(angle) * length, 0, std::sin(angle) * length};
            // Now and then, straight back to the middle so the body does not stay at the edge.
            if (step % 50 == 49) motion = engine::Vec3{0, 0, 0} - bodyNode.WorldPosition();
            motion.y = 0;
            engine::Vec3 applied = eng->physics.MoveAndSlide(*body, motion);
            ASSERT_LE(engine::Length(applied), engine::Length(motion) + 1e-4f);
            travelled += engine::Length(applied);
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
        EXPECT_GT(blocked, 40);
        eng.reset();
    }
}

}  // namespace
