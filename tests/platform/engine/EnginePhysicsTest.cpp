/*
 * Checks trigger contacts, line and ray queries, WouldSink and the allocations of the contact
 * step. Contact tests write a scene as JSON, boot it, move nodes between frames and compare what a
 * logging component on the nodes heard. TakeLogs hands over the lines since its last call, so each
 * check covers just the frames since the one before, and its order is the order of delivery.
 * ContactCount shows what the log cannot, such as a contact that ended without an exit. Moving a
 * node only sets its position; a frame has to run before enters and exits are logged.
 */
#include <gtest/gtest.h>

#include <functional>
#include "platform/engine/Shapes.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Logs = std::vector<std::string>;

// Logs "NODE enter OTHER" / "NODE exit OTHER"; optionally destroys a node when it enters something.
class PhysicsContactLog : public engine::Component {
   public:
    // Makes destroyOnEnter settable from scene JSON, where the tests give it the name of a node.
    static void Describe(engine::ClassBuilder<PhysicsContactLog>& c) {
        c.Configured("destroyOnEnter", &PhysicsContactLog::destroyOnEnter);
    }
    // Empty unless the scene sets it, hence the test before Destroy.
    engine::Ref<engine::Node> destroyOnEnter;

   protected:
    void OnTriggerEnter(engine::Collider& other) override {
        // Logged before the destroy below, since the node destroyed may be the very one that
        // entered and its name is read here.
        Log(GetNode().Name() + " enter " + other.GetNode().Name());
        if (destroyOnEnter) destroyOnEnter->Destroy();
    }
    void OnTriggerExit(engine::Collider& other) override { Log(GetNode().Name() + " exit " + other.GetNode().Name()); }
};

class PhysicsTest : public enginetest::EngineFixture {
   protected:
    // Scenes name this component by its type string, so it has to be registered before a test
    // boots one.
    PhysicsTest() { engine::TypeRegistry::Global().Register<PhysicsContactLog>("PhysicsContactLog"); }
    // The extra text goes into the PhysicsContactLog object, not the collider: "enabled": false
    // there silences the log and leaves the collider working. It has to begin with a comma. The
    // radius is left at its default; the tests count on bodies 0.5 apart overlapping and bodies 5
    // apart being clear.
    static std::string Body(const std::string& name, double x, bool trigger, bool moving,
                            const std::string& extra = "") {
        return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
               R"(, 0, 0], "components": [{"type": "SphereCollider", "isTrigger": )" + (trigger ? "true" : "false") +
               R"(, "moving": )" + (moving ? "true" : "false") + R"(}, {"type": "PhysicsContactLog")" + extra + "}]}";
    }
    // Sets all three coordinates, so y and z go back to 0.
    void MoveTo(const std::string& node, float x) { NodeAt(node).SetLocalPosition({x, 0, 0}); }
    // Gives the node's first collider and dereferences it unchecked, so the node must have one.
    engine::Collider& ColliderOf(const std::string& node) { return *NodeAt(node).GetComponent<engine::Collider>(); }
};

// Both sides hear of the overlap, and throughout these tests the node listed first in the scene
// hears first, whether or not it is the trigger.
TEST_F(PhysicsTest, EnterAndExitOncePerOverlapToBothSides) {
    AddScene("Main", "{\"nodes\": [" + Body("Zone", 0, true, false) + ", " + Body("Tank", 5, false, true) + "]}");
    Boot();
    eng->Frame();
    MoveTo("Tank", 0.5f);
    // More frames than the contact needs, so an enter repeated while the overlap lasts would show
    // up as extra lines.
    eng->Frames(3);
    EXPECT_EQ(TakeLogs(), (Logs{"Zone enter Tank", "Tank enter Zone"}));
    MoveTo("Tank", 0.2f);
    eng->Frames(2);
    EXPECT_TRUE(TakeLogs().empty()) << "moving inside the zone is the same overlap";
    MoveTo("Tank", 5);
    eng->Frames(3);
    EXPECT_EQ(TakeLogs(), (Logs{"Zone exit Tank", "Tank exit Zone"}));
}

// A contact needs at least one trigger and at least one moving collider in the pair. One collider
// may be both, or each side may supply one.
TEST_F(PhysicsTest, ContactNeedsATriggerAndAMovingCollider) {
    struct Case {
        bool aTrigger, aMoving, bTrigger, bMoving, contact;
    };
    // The fourth row has two triggers but nothing moving, and the fifth two moving solids but no
    // trigger; both overlap and neither makes a contact.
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

// The zone's log is disabled but its collider is not, so the contact still forms and the tank
// hears of it.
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
        // Plain function pointers are enough because none of these lambdas captures anything.
        void (*leave)(engine::Node&);
        // Null when the side cannot come back: a destroyed node is not touched again after leave.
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
        // Stops the test here if the contact never formed, since the checks on its ending would
        // then pass for nothing.
        ASSERT_EQ(TakeLogs().size(), 2u);
        EXPECT_EQ(eng->physics.ContactCount(), 1u);
        engine::Node& tank = NodeAt("Tank");
        c.leave(tank);
        // Read before another frame runs: the contact is gone as soon as the side goes, not at the
        // next physics step.
        EXPECT_EQ(eng->physics.ContactCount(), 0u);
        // Gives an exit held back for a later frame the time to turn up.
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
    // Everything is apart in this frame, so both contacts with the zone start together in the
    // next. A and B share a spot, but neither is a trigger and so they make no contact with each
    // other.
    eng->Frame();
    MoveTo("A", 0.5f);
    MoveTo("B", -0.5f);
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), (Logs{"Zone enter A", "A enter Zone"}));
    // The one left is between the zone and A; B's is gone although B overlapped the zone when the
    // step began.
    EXPECT_EQ(eng->physics.ContactCount(), 1u);
    EXPECT_TRUE(Errors().empty());
}

// The zone hears first and destroys the tank in its handler, so the tank's own enter, due next, is
// dropped.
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
    // A moving collider is needed for a contact to start, not for it to last: the contact stays,
    // and the exit still comes when the tank is taken away with neither side marked as moving.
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
    // The unit's trigger reaches 1.5 either way along x and its body 0.5; the shell's radius is
    // 0.5. At 1.2 the shell spans 0.7 to 1.7, so it meets the trigger but not the body. At 0.2 it
    // meets both, and at 5 neither. Each step carries on from the contact state the one before it
    // left.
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
    // Index 1 is the trigger box, by the order of the components in the scene. The shell was left
    // at 0.2, where it overlaps the solid body as well, and that pair keeps the contact alive.
    NodeAt("Unit").Components()[1]->SetEnabled(false);
    eng->Frames(2);
    EXPECT_EQ(TakeLogs(), Logs{}) << "the body still touches";
    EXPECT_EQ(eng->physics.ContactCount(), 1u);
}

// Starts are counted before ends: a shell that leaves one collider of a unit for another in one
// step is in touch with the unit all along.
TEST_F(PhysicsTest, TradingOneTouchingColliderForAnotherInOneStepKeepsTheContact) {
    // The boxes span -2.5 to -1.5 and 1.5 to 2.5, too far apart for a shell of radius 0.5 to touch
    // both at once. The jump from -2 to 2 therefore ends one overlap and starts the other in the
    // same step; handled the other way round, the count would touch zero and log an exit and an
    // enter.
    AddScene("Main", R"({"nodes": [
      {"name": "Unit", "components": [{"type": "BoxCollider", "size": [1, 1, 1], "center": [-2, 0, 0]},
                                      {"type": "BoxCollider", "size": [1, 1, 1], "center": [2, 0, 0]},
                                      {"type": "PhysicsContactLog"}]},
      {"name": "Shell", "position": [-2, 0, 0], "components": [
        {"type": "SphereCollider", "radius": 0.5, "isTrigger": true, "moving": true}, {"type": "PhysicsContactLog"}]}]})");
    Boot();
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Unit enter Shell", "Shell enter Unit"}));
    MoveTo("Shell", 2);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), Logs{}) << "left one box for the other in one step";
    EXPECT_EQ(eng->physics.ContactCount(), 1u);
    MoveTo("Shell", 8);
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Logs{"Unit exit Shell", "Shell exit Unit"}));
}

TEST_F(PhysicsTest, LinecastAndRaycastMeasureToTheNearestSolidCollider) {
    // Along z the rock spans 4 to 6 and the wall 9 to 11. The mist, a trigger, and the inactive
    // node lie nearer to the origin, so counting either would shorten the first line's result. The
    // wall reaches 2 to each side, which leaves a line at x = 3 clear.
    AddScene("Main", R"({"nodes": [
      {"name": "Rock", "position": [0, 0, 5], "components": [{"type": "SphereCollider", "radius": 1}]},
      {"name": "Wall", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "size": [4, 4, 2]}]},
      {"name": "Mist", "position": [0, 0, 2], "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true}]},
      {"name": "Off", "position": [0, 0, 1], "active": false, "components": [{"type": "SphereCollider", "radius": 0.5}]}]})");
    Boot();
    engine::Physics& physics = eng->physics;
    struct Case {
        engine::Vec3 from, to;
        // Empty means the line meets nothing, which is not the same as 0, the answer for a line
        // that starts inside a solid.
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
        // An assert, not an expect: the comparison below reads both values and needs both to be
        // there.
        ASSERT_EQ(got.has_value(), c.distance.has_value()) << "from z " << c.from.z << " to z " << c.to.z;
        if (got) {
            EXPECT_NEAR(*got, *c.distance, 1e-4) << "from z " << c.from.z << " to z " << c.to.z;
        }
    }

    // The direction is 3 long, yet the distance is expected in world units: 4 to the rock's
    // surface, not 4 / 3.
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 3}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4, 1e-4) << "the direction need not be of length 1";
    EXPECT_EQ(hit->collider, &ColliderOf("Rock"));
    // The rock's surface is 4 away, beyond the limit of 3.5.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 3.5f));
    // A direction of zero length gives no hit instead of an error.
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
    // Asks for the physics step on construction, so a scene needs to set nothing but the speed.
    PhysicsShell() { WantPhysicsStep(); }
    float speed = 0;

   protected:
    // Moves by speed times the step's length, so the distance covered depends on the time that
    // passes and not on the number of steps.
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
    // The wall's boxes span x = 4.5 to 5.5 and 5.3 to 6.3. With its radius of 0.1 the shell
    // touches the first from 4.4 to 5.6 and the second from 5.2, so the overlaps run into each
    // other and the second must not log another enter.
    eng->Frames(60);
    EXPECT_EQ(TakeLogs(), (Logs{"Wall enter Shell", "Shell enter Wall"}))
        << "one second at 6: through the wall and out";
    // The first box stops touching the shell at x = 5.6, so being past 5.8 shows that the solid
    // did not hold the trigger back.
    EXPECT_GT(NodeAt("Shell").LocalPosition().x, 5.8f);
}

// WouldSink asks about the node's own enabled solids, whichever its colliders are and whatever
// happened to them since the scene woke; the wall's near face is 0.5 ahead of the walker's box.
TEST_F(PhysicsTest, WouldSinkCountsTheNodesOwnEnabledSolidsOnly) {
    struct Case {
        const char* name;
        std::string walker;
        // std::function because some of the changes capture: one uses disableSolid, another the
        // fixture.
        std::function<void(engine::Node& walker)> change;
        bool sinks;
    };
    const std::string box = R"({"type": "BoxCollider", "size": [1, 1, 1]})";
    const std::string trigger = R"({"type": "SphereCollider", "radius": 0.5, "isTrigger": true})";
    auto nothing = [](engine::Node&) {};
    auto disableSolid = [](engine::Node& w) { w.GetComponent<engine::BoxCollider>()->SetEnabled(false); };
    const Case cases[] = {
        {"a solid box", box, nothing, true},
        {"only a trigger", trigger, nothing, false},
        {"a trigger, then a solid", trigger + ", " + box, nothing, true},
        {"its solid disabled", box, disableSolid, false},
        {"its solid disabled and enabled again", box,
         [&](engine::Node& w) {
             disableSolid(w);
             w.GetComponent<engine::BoxCollider>()->SetEnabled(true);
         },
         true},
        {"its solid made a trigger", box,
         [](engine::Node& w) { w.GetComponent<engine::BoxCollider>()->isTrigger = true; }, false},
        {"a solid added after it woke", trigger, [](engine::Node& w) { w.AddComponent<engine::BoxCollider>(); }, true},
        {"the wall's own solid switched off", box,
         [this](engine::Node&) { NodeAt("Wall").GetComponent<engine::BoxCollider>()->SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        AddScene("Main", R"({"nodes": [{"name": "Walker", "components": [)" + c.walker + R"(]},
          {"name": "Wall", "position": [0, 0, 1.5], "components": [{"type": "BoxCollider", "size": [4, 2, 1]}]}]})");
        Boot();
        engine::Node& walker = NodeAt("Walker");
        // Runs after the boot, so the answer has to follow the colliders as they are now and not
        // as they were when the scene woke.
        c.change(walker);
        eng->Frame();
        // The walker's box ends at z = 0.5 and the wall begins at 1, so a move of 0.6 goes 0.1
        // into it. The 0.4 below stops 0.1 short and must be fine in every case, whatever was
        // switched on or off.
        EXPECT_EQ(eng->physics.WouldSink(walker, {0, 0, 0.6f}), c.sinks);
        EXPECT_FALSE(eng->physics.WouldSink(walker, {0, 0, 0.4f})) << "short of the wall";
        eng.reset();
    }
}

// Once the scene has held its most overlaps, contacts that start or end all in one step (a volley
// landing, a squad driving out of a zone) find room in the lists they were counted in.
TEST_F(PhysicsTest, ABurstOfContactsWithinThePeakOverlapAllocatesNothing) {
    // Pairs stand 3 apart along x, so each tank meets its own zone and no other.
    const int pairs = 40;
    // Bare colliders: a handler that logs would allocate for its own lines.
    auto collider = [](const std::string& name, int i, bool trigger) {
        // The trigger flag decides both settings: zones are triggers that stay put, tanks are
        // solids that move.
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
    // Looked up ahead of time, because NodeAt needs a name built as a string, and that could
    // allocate while the count is running.
    std::vector<engine::Node*> tanks;
    for (int i = 0; i < pairs; ++i) tanks.push_back(&NodeAt("Tank" + std::to_string(i)));
    // Inside is z = 0.2, well within the zone; outside is z = 50, clear of them all. Only z
    // changes, so the tanks never cross each other's zones.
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

    // Counting starts once the warm-up has brought all 40 overlaps about at the same time, so room
    // for that many has been needed before.
    size_t before = testsupport::Allocations();
    for (int i = 0; i < pairs; ++i) place(i, true);
    eng->Frame();
    // Kept in a variable and checked later, so that no test macro runs between the two readings of
    // the allocation count.
    size_t contactsIn = eng->physics.ContactCount();
    for (int i = 0; i < pairs; ++i) place(i, false);
    eng->Frame();
    size_t contactsOut = eng->physics.ContactCount();
    // Covers both bursts, the 40 contacts starting in one frame and the 40 ending in the next.
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    // Shows that the burst took place: without contacts, zero allocations would prove nothing.
    EXPECT_EQ(contactsIn, size_t(pairs));
    EXPECT_EQ(contactsOut, 0u);
}

}  // namespace
