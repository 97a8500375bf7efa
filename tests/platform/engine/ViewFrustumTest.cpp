/*
 * Checks the camera's view volume that the engine uses to tell whether a point or a sphere is in
 * view. Eye boots a scene with one camera in a known pose. The tests compare the volume first with
 * limits worked out by hand, then with the projection matrix over a grid of points, and last with
 * camera settings that cannot be used as given.
 */
#include "platform/engine/ViewFrustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Presentation.h"
#include "platform/render/Matrix.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::Vec3;

class ViewFrustumTest : public enginetest::EngineFixture {
   protected:
    // A camera at (0, 2, 0) turned 90 degrees to look along +x, 60 degrees high, clipped at 1..100.
    engine::Camera& Eye() {
        // Position and rotation sit on the parent, so the result is right only if the camera's
        // world pose is used, not its local one.
        AddScene("Main", R"({"nodes": [{"name": "Rig", "position": [0, 2, 0], "rotation": [0, 90, 0], "children": [
            {"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 60, "nearClip": 1, "farClip": 100}]}]}]})");
        Boot();
        return *NodeAt("Eye").GetComponent<engine::Camera>();
    }
};

TEST_F(ViewFrustumTest, PointsInsideAreThoseBetweenTheClipsWithinTheFieldOfView) {
    const engine::ViewFrustum f = engine::ViewFrustum::Of(Eye(), 2);
    // At depth 10 the view reaches 10 tan 30 = 5.77 up and down, and twice that across (aspect 2);
    // across is world -z, since the camera looks along +x.
    struct Case {
        Vec3 p;
        bool inside;
    };
    // The camera is at height 2, so at depth 10 the edges lie at y = 7.77 and y = -3.77, and at z
    // = 11.55 to either side. The points fall just inside or just outside these.
    const Case cases[] = {
        {{10, 2, 0}, true},      {{10, 7.7f, 0}, true},  {{10, 7.9f, 0}, false},  {{10, -3.7f, 0}, true},
        {{10, -3.9f, 0}, false}, {{10, 2, 11.4f}, true}, {{10, 2, 11.6f}, false}, {{10, 2, -11.6f}, false},
        {{0.9f, 2, 0}, false},   {{1.1f, 2, 0}, true},   {{99.9f, 2, 0}, true},   {{100.1f, 2, 0}, false},
        {{-10, 2, 0}, false},    {{0, 2, 10}, false},    {{0, 12, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(f.Contains(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    // The point is 7 above the camera, 1.23 past the edge at 5.77. Measured square to the slanted
    // top plane that is 1.23 cos 30 = 1.06, so radius 1.2 reaches the view and 0.9 does not.
    EXPECT_FALSE(f.Contains({10, 9, 0}));
    EXPECT_TRUE(f.Contains({10, 9, 0}, 1.2f)) << "a sphere that reaches over the top edge is in view";
    EXPECT_FALSE(f.Contains({10, 9, 0}, 0.9f));
    EXPECT_TRUE(f.Contains({100.5f, 2, 0}, 1)) << "and one that reaches over the far clip";
}

TEST_F(ViewFrustumTest, ItIsTheVolumeTheWindowDrawsThroughTheSameCamera) {
    engine::Camera& camera = Eye();
    const float aspect = 16.0f / 9;
    // No aspect is passed, so this also checks that the default is 16:9.
    const engine::ViewFrustum f = engine::ViewFrustum::Of(camera);
    const engine::Node& node = camera.GetNode();
    // The numbers repeat the field of view and clips from Eye's scene and must change along with
    // it.
    const render::Mat4 clip =
        render::Perspective(60, aspect, 1, 100) * render::ViewOf(node.WorldPosition(), node.WorldRotation());
    int inside = 0;
    for (float x = -5; x <= 110; x += 2.5f)
        for (float y = -40; y <= 44; y += 3)
            for (float z = -70; z <= 70; z += 3.5f) {
                float c[4];
                clip.Transform({x, y, z}, c);
                const float w = c[3];
                // Points on the edge go either way with rounding.
                const float edge = std::fmin(std::fmin(w - std::fabs(c[0]), w - std::fabs(c[1])), w - std::fabs(c[2]));
                if (std::fabs(edge) < 1e-3f * std::fabs(w) + 1e-4f) continue;
                const bool drawn = w > 0 && edge > 0;
                inside += drawn;
                EXPECT_EQ(f.Contains({x, y, z}), drawn) << x << " " << y << " " << z;
            }
    // Without this the test could pass with every point outside on both sides.
    EXPECT_GT(inside, 100) << "the grid reaches into the view";
}

TEST_F(ViewFrustumTest, SettingsTheWindowCannotDrawWithAreTakenAsItTakesThem) {
    engine::Camera& camera = Eye();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each setting falls back on its own: the field of view to 60 degrees, the aspect of 0 to 16:9
    // and the near clip to 0.3. The far clip of 0.1 would lie before that, so it becomes 1000 past
    // the near one.
    camera.fieldOfView = nan;
    camera.nearClip = -1;
    camera.farClip = 0.1f;
    engine::ViewFrustum f = engine::ViewFrustum::Of(camera, 0);
    EXPECT_NEAR(f.tanHalfHeight, std::tan(30 * 3.14159265f / 180), 1e-5f);
    EXPECT_NEAR(f.tanHalfWidth, f.tanHalfHeight * 16 / 9, 1e-5f);
    EXPECT_FLOAT_EQ(f.nearClip, 0.3f);
    EXPECT_FLOAT_EQ(f.farClip, 1000.3f);
    camera.fieldOfView = 500;
    // 500 degrees is cut to 179, half of which is 89.5. The tangent there is about 114.6 and very
    // steep, hence the wider tolerance.
    EXPECT_NEAR(engine::ViewFrustum::Of(camera).tanHalfHeight, std::tan(89.5f * 3.14159265f / 180), 1e-2f);
}

}  // namespace
