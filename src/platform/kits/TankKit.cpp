#include "platform/kits/TankKit.h"

#include "platform/engine/Reflection.h"

namespace TankKit {

void MainCamera::Describe(engine::ClassBuilder<MainCamera>& c) {
    c.Configured("target", &MainCamera::target)
        .Configured("distance", &MainCamera::distance);
}

namespace {
// Height above the target, as a share of the orbit distance.
constexpr float kHeightRatio = 0.35f;
}  // namespace

void MainCamera::LateUpdate() {
    engine::Node* t = target.Get();
    if (!t) return;
    engine::Vec3 aim = t->WorldPosition();
    engine::Vec3 back = t->Forward() * -distance;
    GetNode().SetWorldPosition(aim + back + engine::Vec3{0, distance * kHeightRatio, 0});
    GetNode().LookAt(aim);
}

}  // namespace TankKit
