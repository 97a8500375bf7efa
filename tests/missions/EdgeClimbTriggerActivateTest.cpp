/*
 * Checks that a trigger volume switches on another node's disabled collider once a moving body
 * enters it, whatever that body's tag.
 */
#include "missions/EdgeClimbTriggerActivate.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"

namespace {

class EdgeClimbTriggerActivateTest : public SceneFixture {};

TEST_F(EdgeClimbTriggerActivateTest, AnythingEnteringArmsTheClimbingTrigger) {
    AddScene("Field", R"({"nodes": [
        {"name": "Edge", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
            {"type": "EdgeClimbTriggerActivate", "triggerToActivate": "Climb"}]},
        {"name": "Climb", "position": [0, 5, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "enabled": false}]},
        {"name": "Crate", "position": [10, 0, 0], "components": [{"type": "SphereCollider", "moving": true}]}]})");
    Boot("Field");
    engine::BoxCollider& climb = *At("Climb").GetComponent<engine::BoxCollider>();
    // With the crate still at x 10, a few idle frames show that the collider stays off until
    // something enters, so the later change can be put down to the crate.
    eng->Frames(3);
    EXPECT_FALSE(climb.IsEnabled());
    At("Crate").SetLocalPosition({0, 0, 0});
    eng->Frames(2);
    EXPECT_TRUE(climb.IsEnabled());
}

}  // namespace
