/*
 * Boots one scene with two Waypoint nodes and checks that the component turns off a MeshRenderer
 * beside it, keeps the node itself active, and runs without reporting errors where there is no
 * renderer.
 */
#include "missions/Waypoint.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "platform/engine/Presentation.h"

namespace {

class WaypointTest : public SceneFixture {};

TEST_F(WaypointTest, AMarkerIsHiddenAtStartAndOneWithoutARendererIsLeftAlone) {
    AddScene("Field", R"({"nodes": [
        {"name": "Marker", "components": [{"type": "MeshRenderer"}, {"type": "Waypoint"}]},
        {"name": "Bare", "components": [{"type": "Waypoint"}]}]})");
    Boot("Field");
    EXPECT_FALSE(At("Marker").GetComponent<engine::MeshRenderer>()->IsEnabled());
    EXPECT_TRUE(At("Marker").ActiveSelf()) << "only the renderer goes";
    eng->Frames(2);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
