/*
 * Drives a tank by setting input axes and running frames, then checks speed, position and yaw
 * against the rates in its configuration. Scene() builds the tank with optional extra fields and
 * nodes, Axes() holds the stick until it is set again, and Drive() runs frames and records the
 * speed after each. Tests that loop over cases empty the scene library and drop the engine between
 * them, since each case boots its own scene called Main.
 */
#include "platform/kits/TankKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Physics.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

// The tank starts at the origin heading +z, with a turret child; fields override the defaults.
std::string Scene(const std::string& tankFields = "", const std::string& others = "") {
    // Both strings are pasted into the JSON as they are, so a non-empty one must begin with a
    // comma. The tank carries a solid box and a larger trigger sphere, so the wall tests also show
    // that the sphere does not hold it off.
    return R"({"nodes": [
      {"name": "Tank", "components": [{"type": "BoxCollider", "size": [2, 1, 3]},
        {"type": "SphereCollider", "radius": 3, "isTrigger": true},
        {"type": "TankKit::TankController", "turret": "Tank/Turret")" +
           tankFields + R"(}],
       "children": [{"name": "Turret", "position": [0, 1, 0]}]})" +
           others + "]}";
}

class TankKitTest : public enginetest::EngineFixture {
   protected:
    TankKitTest() { RegisterKits(engine::TypeRegistry::Global()); }
    TankKit::TankController& Tank() { return *NodeAt("Tank").GetComponent<TankKit::TankController>(); }
    engine::Vec3 Position() { return NodeAt("Tank").WorldPosition(); }
    float Yaw(const std::string& node) {
        engine::Node& tank = NodeAt("Tank");
        // Any name but "Tank" gives the first child, the turret. The rotation is local, so the
        // turret's yaw is measured from the hull and not from the world.
        return (node == "Tank" ? tank : tank.Child(0)).LocalRotation().ToEuler().y;
    }
    void Axes(float vertical, float horizontal = 0, float mouseX = 0) {
        // Axes left out are set to 0, so Axes(1) also lets go of hull and turret turning.
        eng->input.SetAxis("Vertical", vertical);
        eng->input.SetAxis("Horizontal", horizontal);
        eng->input.SetAxis("Mouse X", mouseX);
    }
    // Runs frames and returns the speed seen after each.
    std::vector<float> Drive(int frames) {
        std::vector<float> speeds;
        for (int i = 0; i < frames; ++i) {
            eng->Frame();
            speeds.push_back(Tank().CurrentSpeed());
        }
        return speeds;
    }
};

TEST_F(TankKitTest, AcceleratesToTopSpeedAndNoFurther) {
    AddScene("Main", Scene());
    Boot();
    Axes(1);
    // Each frame adds 6 / 60 = 0.1, so the 60th frame, index 59, shows 6 and the 120th shows 12.
    // The other 120 frames check that it holds there.
    std::vector<float> speeds = Drive(240);
    // 6 units/s/s up to 12: top speed two seconds in.
    EXPECT_NEAR(speeds[59], 6, 0.05f);
    EXPECT_NEAR(speeds[119], 12, 0.05f);
    for (size_t i = 1; i < speeds.size(); ++i) {
        EXPECT_GE(speeds[i], speeds[i - 1] - 1e-4f) << "frame " << i;
        EXPECT_LE(speeds[i], 12 + 1e-4f) << "frame " << i;
    }
    // Two seconds to top speed (12 units), then two at it (24).
    EXPECT_NEAR(Position().z, 36, 0.3f);
    EXPECT_NEAR(Position().x, 0, 1e-4f);
    EXPECT_NEAR(Tank().velocity, Tank().speed, 1e-4f) << "driving free, the ground speed is the drive";
}

TEST_F(TankKitTest, ReversingIsAPositiveSpeedUpToTheReverseTopSpeed) {
    AddScene("Main", Scene());
    Boot();
    Axes(-1);
    std::vector<float> speeds = Drive(120);
    // Reverse gains speed at the same 6 a second: 30 frames give 3. CurrentSpeed() has no sign,
    // while velocity is negative going backwards.
    EXPECT_NEAR(speeds[29], 3, 0.05f);
    EXPECT_NEAR(speeds.back(), 6, 1e-4f);
    EXPECT_NEAR(Tank().velocity, -6, 1e-4f);
    EXPECT_LT(Position().z, -5) << "it went backwards";
    // The stick sets the speed aimed for, so the tank slows from 6 to 0.5 * 6 = 3 although the
    // stick still points backwards.
    Axes(-0.5f);
    Drive(60);
    EXPECT_NEAR(Tank().CurrentSpeed(), 3, 1e-3f) << "half the stick, half the reverse speed";
}

TEST_F(TankKitTest, BrakingStopsFasterThanRollingOut) {
    struct Case {
        const char* name;
        float stick;
        float secondsToStop;  // from 12
    };
    // Braking takes off 20 a second, so 12 is gone in 0.6 seconds or 36 frames; released, 5 a
    // second needs 2.4 seconds or 144 frames. Both fit in the 200 frames driven below.
    const Case cases[] = {{"braking", -1, 12.0f / 20}, {"released", 0, 12.0f / 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        AddScene("Main", Scene());
        Boot();
        Axes(1);
        Drive(150);
        ASSERT_NEAR(Tank().CurrentSpeed(), 12, 1e-4f);
        Axes(c.stick);
        std::vector<float> speeds = Drive(200);
        // Looks for a speed of exactly 0, so braking must land on zero before reverse begins and
        // not jump across it. If that never happens, -1 stays and the time check fails.
        int stopFrame = -1;
        for (size_t i = 0; i < speeds.size() && stopFrame < 0; ++i)
            if (speeds[i] == 0) stopFrame = int(i) + 1;
        EXPECT_NEAR(stopFrame / 60.0f, c.secondsToStop, 2.0f / 60) << "seconds to a stop";
        if (c.stick < 0) {
            EXPECT_NEAR(Tank().velocity, -6, 1e-3f) << "once stopped, the same stick reverses";
        } else {
            EXPECT_EQ(Tank().velocity, 0.0f);
        }
        eng.reset();
    }
}

TEST_F(TankKitTest, HorizontalTurnsTheHullAndMouseXTheTurret) {
    AddScene("Main", Scene());
    Boot();
    // One second at half stick turns the hull 0.5 * 70 = 35 degrees, and a full mouse axis to the
    // left turns the turret -120 against it.
    Axes(0, 0.5f, -1);
    Drive(60);
    // 70 and 120 degrees a second, turret on top of the hull.
    EXPECT_NEAR(Yaw("Tank"), 35, 0.1f);
    EXPECT_NEAR(Yaw("Tank/Turret"), -120, 0.1f);
    EXPECT_NEAR(Yaw("Tank/Turret") + Yaw("Tank"), -85, 0.1f) << "the turret turns with the hull";
    EXPECT_NEAR(Position().x, 0, 1e-5f) << "turning on the spot";
    // A quarter of 120 adds 30, taking the turret from -120 to -90.
    Axes(0, 0, 0.25f);
    Drive(60);
    EXPECT_NEAR(Yaw("Tank"), 35, 0.1f);
    EXPECT_NEAR(Yaw("Tank/Turret"), -90, 0.1f);
    // Driving follows the hull's heading.
    Axes(1, 0, 0);
    Drive(60);
    // The tank turned on the spot at the origin, so the bearing of its position from there equals
    // its heading.
    engine::Vec3 p = Position();
    EXPECT_NEAR(std::atan2(p.x, p.z) * 180 / 3.14159265f, 35, 0.1f);
}

TEST_F(TankKitTest, BlockedControlNeitherDrivesNorTurns) {
    AddScene("Main", Scene(R"(, "canControl": false)"));
    Boot();
    Axes(1, 1, 1);
    Drive(60);
    EXPECT_EQ(Position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(Tank().CurrentSpeed(), 0.0f);
    EXPECT_NEAR(Yaw("Tank"), 0, 1e-5f);
    EXPECT_NEAR(Yaw("Tank/Turret"), 0, 1e-5f);

    // Blocked at speed, it rolls out as if released.
    Tank().canControl = true;
    Axes(1);
    Drive(150);
    // The stick stays fully forward, so the slowing comes from the block alone. Half a second at 5
    // a second takes 12 down to 9.5, and the 150 further frames are more than the 114 still needed
    // to stop.
    Tank().canControl = false;
    std::vector<float> speeds = Drive(30);
    EXPECT_NEAR(speeds.back(), 12 - 5 * 0.5f, 0.01f);
    Drive(150);
    EXPECT_EQ(Tank().CurrentSpeed(), 0.0f);
    Tank().canControl = true;
    Drive(1);
    EXPECT_GT(Tank().CurrentSpeed(), 0.0f) << "allowed again, it drives again";
}

TEST_F(TankKitTest, AWallStopsItAndItSlidesAlongAWallAtAnAngle) {
    // The wall's near face is at z = 10; the tank's box reaches 1.5 ahead of its centre.
    const std::string wall = R"(, {"name": "Wall", "position": [0, 0, 11], "components": [
        {"type": "BoxCollider", "size": [100, 2, 2]}]})";
    struct Case {
        const char* name;
        float yaw;
    };
    for (const Case& c : {Case{"head-on", 0}, Case{"at 40 degrees", 40}}) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        AddScene("Main", Scene("", wall));
        Boot();
        NodeAt("Tank").SetLocalRotation(engine::Quat::FromEuler({0, c.yaw, 0}));
        Axes(1);
        Drive(300);
        engine::Vec3 p = Position();
        EXPECT_LT(p.z, 8.5f);
        // Both headings share the limit 10 - 1.5 = 8.5, so the box is taken as not turning with
        // the tank: turned by 40 degrees, its corner would reach about 1.79 ahead.
        EXPECT_NEAR(p.z, 8.5f, 0.01f) << "at the face";
        if (c.yaw == 0) {
            EXPECT_NEAR(Tank().CurrentSpeed(), 0.0f, 1e-3f);
            EXPECT_NEAR(p.x, 0, 1e-4f);
            // Backing off starts at once: pressing into the wall left no speed to brake away.
            Axes(-1);
            // Five frames from rest at 6 a second per second give about 0.025 units backwards. Had
            // the drive stayed at 12, braking it off would take 36 frames first.
            Drive(5);
            EXPECT_LT(Position().z, p.z - 0.003f);
        } else {
            // Along the face at the share of the heading that lies along it.
            float along = 12 * std::sin(40 * 3.14159265f / 180);
            EXPECT_NEAR(Tank().CurrentSpeed(), along, 0.05f);
            EXPECT_GT(p.x, 20);
            EXPECT_NEAR(Tank().velocity, 12, 1e-3f) << "sliding keeps the drive";
        }
        eng.reset();
    }
}

TEST_F(TankKitTest, NothingMovesWhileTheTimeScaleIsZero) {
    AddScene("Main", Scene());
    Boot();
    Axes(1, 1, 1);
    Drive(30);
    engine::Vec3 p = Position();
    float hull = Yaw("Tank"), gun = Yaw("Tank/Turret"), speed = Tank().CurrentSpeed();
    // The axes stay pressed, so any movement or turn in the next 60 frames would come from a step
    // that ignores the scaled time. The speed must not be measured as 0 either.
    eng->clock.SetTimeScale(0);
    Drive(60);
    EXPECT_EQ(Position(), p);
    EXPECT_EQ(Yaw("Tank"), hull);
    EXPECT_EQ(Yaw("Tank/Turret"), gun);
    EXPECT_EQ(Tank().CurrentSpeed(), speed) << "it holds its speed and goes on from it";
    eng->clock.SetTimeScale(1);
    Drive(1);
    EXPECT_NE(Position(), p);
    EXPECT_GT(Tank().CurrentSpeed(), speed);
}

TEST_F(TankKitTest, ItsCollidersCanStartContactsWithStillTriggers) {
    AddScene("Main", Scene("", R"(, {"name": "Pickup", "position": [0, 0, 6], "components": [
        {"type": "SphereCollider", "isTrigger": true}]})"));
    Boot();
    eng->Frame();
    for (const auto& c : NodeAt("Tank").Components()) {
        if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) {
            EXPECT_TRUE(collider->moving);
        }
    }
    // The tank's trigger sphere reaches 3 ahead, which leaves the pickup 6 away untouched at the
    // start.
    EXPECT_EQ(eng->physics.ContactCount(), 0u);
    Axes(1);
    // 1.5 seconds of acceleration bring it to about z = 6.75. There both of its colliders overlap
    // the pickup, yet a single contact is expected.
    Drive(90);
    EXPECT_EQ(eng->physics.ContactCount(), 1u);
    EXPECT_GT(Position().z, 6) << "a trigger does not block";
}

TEST_F(TankKitTest, DrivingAlongAWallAllocatesNothing) {
    AddScene("Main", Scene("", R"(, {"name": "Wall", "position": [5, 0, 0], "components": [
        {"type": "BoxCollider", "size": [2, 2, 400]}]})"));
    Boot();
    NodeAt("Tank").SetLocalRotation(engine::Quat::FromEuler({0, 20, 0}));
    Axes(1);
    // Gets the tank against the wall before counting. The wall's face is at x = 4 and the box is 1
    // wide to each side, so contact comes at x = 3; 12 units at 20 degrees would reach 4.1.
    Drive(120);
    size_t before = testsupport::Allocations();
    // Runs the frames directly because Drive() fills a vector, whose allocations would be counted
    // too.
    eng->Frames(120);
    EXPECT_EQ(testsupport::Allocations() - before, 0u);
    EXPECT_GT(Tank().CurrentSpeed(), 3) << "it must be sliding along the wall";
}

TEST_F(TankKitTest, BadConfigurationIsReportedAndDrivesSafely) {
    struct Case {
        const char* name;
        std::string scene;
        const char* error;
    };
    const Case cases[] = {
        {"negative rates", Scene(R"(, "topSpeed": -3, "drag": -1)"),
         "[error] TankKit::TankController.Awake: Tank: topSpeed -3.000000, drag -1.000000 must be 0 or more; taken as "
         "0"},
        {"no solid collider",
         R"({"nodes": [{"name": "Tank", "components": [{"type": "SphereCollider", "isTrigger": true},
            {"type": "TankKit::TankController"}]}]})",
         "[error] TankKit::TankController.Start: Tank has no solid collider: it drives through solids"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library = engine::SceneLibrary();
        // The error list is compared as a whole below, so output from the case before must be
        // gone.
        printed.clear();
        AddScene("Main", c.scene);
        Boot();
        Axes(1);
        Drive(60);
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
        // With full stick forward, a top speed of -3 used as it stands would drive the tank
        // backwards; taken as 0, it stays put.
        EXPECT_GE(Position().z, 0.0f);
        eng.reset();
    }
}

}  // namespace
