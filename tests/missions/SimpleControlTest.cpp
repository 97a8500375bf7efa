/*
 * Held keys drive a tank for counted frames, and the tests read its position, yaw, wheel angles
 * and track scroll. Key changes are queued and take hold in the next Frame(), so a press needs a
 * frame before the reading. Wheels, body and turn move by a fixed amount per frame, while the
 * tracks scroll by tracksSpeed times the frame's time. The small scene holds a fully wired tank;
 * two tests build bare nodes to cover missing parts.
 */
#include "missions/SimpleControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/engine/Presentation.h"

namespace {

// A tank facing +x with two wheels a side and a track a side, under non-default speeds so that each
// speed shows where it is used.
class SimpleControlTest : public SceneFixture {
   protected:
    SimpleControlTest() {
        AddScene("Garage", R"({"nodes": [{"name": "Tank", "position": [5, 0, 2], "rotation": [0, 90, 0],
            "components": [{"type": "SimpleControl",
                "LeftWheels": ["Tank/WheelL0", "Tank/WheelL1"], "RightWheels": ["Tank/WheelR0", "Tank/WheelR1"],
                "LeftTrack": "Tank/LeftTrack", "RightTrack": "Tank/RightTrack",
                "wheelsSpeed": 3, "tracksSpeed": 4, "forwardSpeed": 0.5, "rotateSpeed": 10}],
            "children": [
                {"name": "WheelL0"}, {"name": "WheelL1"}, {"name": "WheelR0"}, {"name": "WheelR1"},
                {"name": "LeftTrack", "components": [{"type": "MeshRenderer"}]},
                {"name": "RightTrack", "components": [{"type": "MeshRenderer"}]}]}]})");
        Boot("Garage");
    }
    void Hold(const std::vector<std::string>& keys, bool down) {
        for (const auto& k : keys) eng->input.QueueKey(k, down);
    }
    // Good for small turns: an Euler x angle stops being unique past 90 degrees, so the half turn
    // further down is checked by direction instead.
    float WheelTurn(const std::string& wheel) { return At("Tank/" + wheel).LocalRotation().ToEuler().x; }
    float Scroll(const std::string& track) {
        return At("Tank/" + track).GetComponent<engine::MeshRenderer>()->material->offsetY;
    }
    float Yaw() { return At("Tank").LocalRotation().ToEuler().y; }
};

// Factors, not final values: 2 in leftWheels means 2 x 3 = 6 degrees in one frame, and 1 in
// leftTrack means dt x 4 of scroll. Rolling forward is positive for the left wheels and negative
// for the right ones.
struct KeysCase {
    std::vector<std::string> keys;
    float leftWheels, rightWheels;  // in wheelsSpeed
    float leftTrack, rightTrack;    // in dt × tracksSpeed
    float forward;                  // in forwardSpeed, along the heading the frame started with
    float turn;                     // in rotateSpeed
};

TEST_F(SimpleControlTest, EachHeldKeyAddsItsShareInOneFrame) {
    const KeysCase cases[] = {
        {{"W"}, 1, -1, 1, 1, 1, 0},
        {{"S"}, -1, 1, -1, -1, -1, 0},
        {{"A"}, 1, 1, 1, -1, 0, -1},
        {{"D"}, -1, -1, -1, 1, 0, 1},
        // Forward and a left turn together: the left track scrolls twice, the right one not at all.
        {{"W", "A"}, 2, 0, 2, 0, 1, -1},
        {{"S", "D"}, -2, 0, -2, 0, -1, 1},
        {{"W", "S"}, 0, 0, 0, 0, 0, 0},
        {{}, 0, 0, 0, 0, 0, 0},
    };
    for (const KeysCase& c : cases) {
        std::string label = "keys:";
        for (const auto& k : c.keys) label += " " + k;
        SCOPED_TRACE(label);
        engine::Node& tank = At("Tank");
        // The control adds to whatever pose it finds, so the body, wheels and tracks go back to
        // their start before each case.
        tank.SetLocalPosition({5, 0, 2});
        tank.SetLocalRotation(engine::Quat::FromEuler({0, 90, 0}));
        for (const char* w : {"WheelL0", "WheelL1", "WheelR0", "WheelR1"})
            At(std::string("Tank/") + w).SetLocalRotation({});
        for (const char* t : {"LeftTrack", "RightTrack"})
            At(std::string("Tank/") + t).GetComponent<engine::MeshRenderer>()->OwnMaterial().offsetY = 0;

        Hold(c.keys, true);
        eng->Frame();
        // Queued after the measured frame, so the release does not touch the values read below.
        Hold(c.keys, false);
        float dt = eng->clock.DeltaTime();
        ASSERT_GT(dt, 0);
        EXPECT_NEAR(WheelTurn("WheelL0"), c.leftWheels * 3, 1e-3);
        EXPECT_NEAR(WheelTurn("WheelL1"), c.leftWheels * 3, 1e-3);
        EXPECT_NEAR(WheelTurn("WheelR0"), c.rightWheels * 3, 1e-3);
        EXPECT_NEAR(WheelTurn("WheelR1"), c.rightWheels * 3, 1e-3);
        EXPECT_NEAR(Scroll("LeftTrack"), c.leftTrack * dt * 4, 1e-6);
        EXPECT_NEAR(Scroll("RightTrack"), c.rightTrack * dt * 4, 1e-6);
        // Facing +x, forward is +x.
        engine::Vec3 p = tank.LocalPosition();
        EXPECT_NEAR(p.x, 5 + c.forward * 0.5f, 1e-5);
        EXPECT_NEAR(p.y, 0, 1e-5);
        // With W and A the turn comes after the move. Turning first would send the 0.5 step along
        // yaw 80 and shift z by about 0.09.
        EXPECT_NEAR(p.z, 2, 1e-5);
        EXPECT_NEAR(Yaw(), 90 + c.turn * 10, 1e-3);
        eng->Frame();  // the keys come up
    }
}

TEST_F(SimpleControlTest, PausedTimeStopsOnlyTheTracks) {
    eng->clock.SetTimeScale(0);
    eng->input.QueueKey("W", true);
    eng->Frames(3);
    // Three frames of 3 degrees; the body likewise makes three steps of 0.5, from 5 to 6.5.
    EXPECT_NEAR(WheelTurn("WheelL0"), 9, 1e-3) << "wheels turn per frame";
    EXPECT_NEAR(WheelTurn("WheelR1"), -9, 1e-3);
    EXPECT_NEAR(At("Tank").LocalPosition().x, 6.5f, 1e-5) << "the body moves per frame";
    EXPECT_FLOAT_EQ(Scroll("LeftTrack"), 0) << "the scroll follows game time";
    EXPECT_FLOAT_EQ(Scroll("RightTrack"), 0);
}

TEST_F(SimpleControlTest, TurnsAndScrollsAddUpOverASecond) {
    eng->input.QueueKey("W", true);
    eng->Frames(60);
    EXPECT_NEAR(Scroll("LeftTrack"), 4, 1e-3) << "a second of 4 units per second";
    // 60 turns of 3 degrees make half a turn: the wheel's forward points back.
    EXPECT_NEAR(engine::Dot(At("Tank/WheelL0").LocalRotation().Rotate({0, 0, 1}), {0, 0, -1}), 1, 1e-4);
}

TEST_F(SimpleControlTest, ANewComponentHasItsDefaultsAndAModelWithoutTracksStillDrives) {
    engine::Node& bare = eng->CreateNode("Bare");
    auto& control = bare.AddComponent<SimpleControl>();
    EXPECT_FLOAT_EQ(control.wheelsSpeed, 2);
    EXPECT_FLOAT_EQ(control.tracksSpeed, 2);
    EXPECT_FLOAT_EQ(control.forwardSpeed, 1);
    EXPECT_FLOAT_EQ(control.rotateSpeed, 1);
    // These two names act as W and D do. z grows by the full 1 because the step is made before the
    // 1 degree turn.
    eng->input.QueueKey("119", true);
    eng->input.QueueKey("100", true);
    eng->Frame();
    EXPECT_NEAR(bare.LocalPosition().z, 1, 1e-5);
    EXPECT_NEAR(bare.LocalRotation().ToEuler().y, 1, 1e-3);
    // Empty wheel lists and unset tracks are passed over without an error.
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SimpleControlTest, ATrackWithoutARendererIsReportedByName) {
    engine::Node& bare = eng->CreateNode("Bare");
    engine::Node& plain = eng->CreateNode("PlainTrack");
    // Unlike an unset track, one that is set but cannot scroll is an error that names the node.
    bare.AddComponent<SimpleControl>().LeftTrack = &plain;
    eng->input.QueueKey("W", true);
    eng->Frame();
    std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("\"PlainTrack\" has no MeshRenderer"), std::string::npos) << errors[0];
}

}  // namespace
