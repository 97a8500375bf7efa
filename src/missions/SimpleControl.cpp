/*
 * Polls four keys each frame and turns each held one into wheel spin, track scroll and a move or
 * turn of the node. Update picks the signs for each key, and Drive scales them by the configured
 * speeds and applies them to both sides.
 */
#include "missions/SimpleControl.h"

#include "platform/engine/GameClock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"

void SimpleControl::Describe(engine::ClassBuilder<SimpleControl>& c) {
    c.Configured("LeftWheels", &SimpleControl::LeftWheels)
        .Configured("RightWheels", &SimpleControl::RightWheels)
        .Configured("LeftTrack", &SimpleControl::LeftTrack)
        .Configured("RightTrack", &SimpleControl::RightTrack)
        .Configured("wheelsSpeed", &SimpleControl::wheelsSpeed)
        .Configured("tracksSpeed", &SimpleControl::tracksSpeed)
        .Configured("forwardSpeed", &SimpleControl::forwardSpeed)
        .Configured("rotateSpeed", &SimpleControl::rotateSpeed);
}

namespace {

void TurnWheels(const std::vector<engine::Ref<engine::Node>>& wheels, float degrees) {
    // Empty entries are skipped, so a list may have gaps.
    for (const auto& wheel : wheels)
        if (wheel) wheel->Rotate({degrees, 0, 0});
}

// A tank model without tracks leaves them unset; a track set without a renderer is a scene fault.
void Scroll(const engine::Ref<engine::Node>& track, float amount) {
    if (!track) return;
    track->RequiredComponent<engine::MeshRenderer>("MeshRenderer").OwnMaterial().offsetY += amount;
}

}  // namespace

void SimpleControl::Drive(float leftWheels, float rightWheels, float leftTrack, float rightTrack) {
    // With a frame of 0.02 s and tracksSpeed 2 a full share scrolls 0.04 texture units, while the
    // wheels turn wheelsSpeed degrees whatever the frame took.
    float scroll = Clock().DeltaTime() * tracksSpeed;
    TurnWheels(LeftWheels, leftWheels * wheelsSpeed);
    TurnWheels(RightWheels, rightWheels * wheelsSpeed);
    Scroll(LeftTrack, leftTrack * scroll);
    Scroll(RightTrack, rightTrack * scroll);
}

// Each key counts on its own, so keys held together add up; only the scroll follows the frame time.
void SimpleControl::Update() {
    const engine::Input& input = GetInput();
    engine::Node& body = GetNode();
    if (input.GetKey("119")) {
        // Driving straight gives the two wheel sides opposite signs and the tracks equal ones;
        // turning does the reverse.
        Drive(1, -1, 1, 1);
        body.Translate({0, 0, forwardSpeed});
    }
    if (input.GetKey("115")) {
        Drive(-1, 1, -1, -1);
        body.Translate({0, 0, -forwardSpeed});
    }
    // Held together with the first key, the left wheels get 1 + 1 shares and the right ones -1 +
    // 1, so only the left side turns. The move has already been made by then, along the heading
    // from before this turn.
    if (input.GetKey("97")) {
        Drive(1, 1, 1, -1);
        body.Rotate({0, -rotateSpeed, 0});
    }
    if (input.GetKey("100")) {
        Drive(-1, -1, -1, 1);
        body.Rotate({0, rotateSpeed, 0});
    }
}
