#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace PathFollowerKit {

// Moves its node along a list of points at a steady speed, kinematically (it goes where it is told,
// through triggers), turning to face where it is going. It waits where its next step would sink its
// solid colliders into a solid of another node, the player's tank among them. It starts from wherever the node stands
// and heads for the first point; after the last it goes back to the first when looping, else it stays.
class PathFollower : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PathFollower>& c);
    PathFollower() { WantPhysicsStep(); }

    // World positions, or offsets from where the node stood when it started if relative is set, so
    // one patrol serves every copy of a template.
    std::vector<engine::Vec3> points;
    bool relative = false;
    // World units per second of scaled time.
    float speed = 5;
    bool loop = true;
    // Moving along the path; Stop and Resume switch it.
    bool isMoving = true;
    // The point it is heading for.
    int targetIndex = 0;
    // It has reached the last point of a path that does not loop.
    bool finished = false;

    void Stop() { isMoving = false; }
    void Resume() { isMoving = true; }
    // Where point i lies in the world.
    engine::Vec3 PointAt(size_t i) const { return relative ? origin + points.at(i) : points.at(i); }

   protected:
    void Start() override;
    void PhysicsStep(float dt) override;

   private:
    engine::Vec3 origin{};
    // The last way it turned to face, and the rotation that faces it.
    engine::Vec3 lookDirection{};
    engine::Quat lookRotation{};
};

}  // namespace PathFollowerKit
