#include "platform/kits/PathFollowerKit.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

namespace PathFollowerKit {

void PathFollower::Describe(engine::ClassBuilder<PathFollower>& c) {
    c.Configured("points", &PathFollower::points)
        .Configured("relative", &PathFollower::relative)
        .Configured("speed", &PathFollower::speed)
        .Configured("loop", &PathFollower::loop)
        .Configured("isMoving", &PathFollower::isMoving)
        .Field("targetIndex", &PathFollower::targetIndex)
        .Field("finished", &PathFollower::finished)
        .Op("Stop", &PathFollower::Stop)
        .Op("Resume", &PathFollower::Resume);
}

void PathFollower::Start() { origin = GetNode().WorldPosition(); }

void PathFollower::PhysicsStep(float dt) {
    if (!isMoving || finished || points.empty() || !(speed > 0)) return;
    if (targetIndex < 0 || size_t(targetIndex) >= points.size()) targetIndex = 0;
    engine::Node& node = GetNode();
    const engine::Vec3 from = node.WorldPosition();
    engine::Vec3 pos = from;
    const int startIndex = targetIndex;
    engine::Vec3 heading{};
    float left = speed * dt;
    // A step passes at most every point once, so a path of coincident points cannot spin forever.
    for (size_t visited = 0; left > 0 && visited <= points.size(); ++visited) {
        engine::Vec3 target = PointAt(size_t(targetIndex));
        engine::Vec3 to = target - pos;
        float dist = engine::Length(to);
        if (dist > 0) heading = to;
        if (dist > left) {
            pos += to * (left / dist);
            break;
        }
        pos = target;
        left -= dist;
        if (size_t(targetIndex) + 1 < points.size()) {
            ++targetIndex;
        } else if (loop) {
            targetIndex = 0;
        } else {
            finished = true;
            break;
        }
    }
    // Kinematic, but never into the player's tank or a solid: it waits there until the way is clear.
    if (GetEngine().physics.WouldSink(node, pos - from)) {
        targetIndex = startIndex;
        finished = false;
        return;
    }
    node.SetWorldPosition(pos);
    // Turns about the vertical only, so a unit stays upright on a path that climbs.
    if (heading.x == 0 && heading.z == 0) return;
    // As Node::LookAt turns it; a rotation depends only on the direction, and along a straight leg
    // that stays the same, so the trigonometry runs again only when it changes.
    const engine::Vec3 look = engine::Vec3{pos.x + heading.x, pos.y, pos.z + heading.z} - node.WorldPosition();
    if (look == engine::Vec3{}) return;
    const engine::Vec3 facing = engine::Normalized(look);
    if (!(facing == lookDirection)) {
        lookDirection = facing;
        lookRotation = engine::Quat::LookRotation(look);
    }
    node.SetWorldRotation(lookRotation);
}

}  // namespace PathFollowerKit
