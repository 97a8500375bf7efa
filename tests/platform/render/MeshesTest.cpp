#include <gtest/gtest.h>

#include "platform/render/Matrix.h"
#include "platform/render/Meshes.h"

namespace {

engine::Vec3 Point(const render::MeshData& d, uint16_t i, int at = 0) {
    const float* v = &d.vertices[size_t(i) * render::MeshData::kFloats + size_t(at)];
    return {v[0], v[1], v[2]};
}

// The renderer culls the faces turned away from the camera, so every triangle must be wound to face
// where its normals point; one wound the other way shows a hole in the mesh.
TEST(MeshesTest, EveryTriangleFacesTheWayItsNormalsPoint) {
    const std::pair<engine::MeshShape, const char*> shapes[] = {
        {engine::MeshShape::box, "box"},           {engine::MeshShape::bevelbox, "bevelbox"},
        {engine::MeshShape::cylinder, "cylinder"}, {engine::MeshShape::sphere, "sphere"},
        {engine::MeshShape::capsule, "capsule"},   {engine::MeshShape::quad, "quad"},
    };
    for (const auto& [shape, name] : shapes) {
        render::MeshData d = render::BuildMesh(shape);
        ASSERT_EQ(d.indices.size() % 3, 0u) << name;
        int wrong = 0, degenerate = 0;
        for (size_t t = 0; t < d.indices.size(); t += 3) {
            uint16_t a = d.indices[t], b = d.indices[t + 1], c = d.indices[t + 2];
            engine::Vec3 face = engine::Cross(Point(d, b) - Point(d, a), Point(d, c) - Point(d, a));
            if (engine::Length(face) < 1e-7f) {
                ++degenerate;  // the poles of a sphere
                continue;
            }
            for (uint16_t v : {a, b, c})
                if (engine::Dot(face, Point(d, v, 3)) <= 0) {
                    ++wrong;
                    break;
                }
        }
        EXPECT_EQ(wrong, 0) << name << ": triangles wound against their normals, of " << d.indices.size() / 3;
        EXPECT_LT(degenerate, int(d.indices.size() / 3)) << name;
    }
}

// What the renderer draws is what may lie in the camera's frustum: a ball counts as seen as soon as
// any of it reaches inside.
TEST(MeshesTest, AFrustumKeepsEveryBallThatReachesIntoIt) {
    // 90° across and up, from the origin along +z, 1 m to 100 m.
    render::Mat4 viewProjection =
        render::Perspective(90, 1, 1, 100) * render::ViewOf({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    render::Frustum f = render::Frustum::Of(viewProjection);
    struct Case {
        engine::Vec3 centre;
        float radius;
        bool seen;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 10}, 0.1f, true, "straight ahead"},
        {{0, 0, -10}, 1, false, "behind"},
        {{0, 0, -10}, 12, true, "behind, but big enough to reach past the near plane"},
        {{12, 0, 10}, 1, false, "right of the view"},
        {{12, 0, 10}, 2, true, "right of the view, reaching into it"},
        {{0, -12, 10}, 1, false, "below the view"},
        {{0, 0, 102}, 1, false, "beyond the far plane"},
        {{0, 0, 102}, 3, true, "beyond the far plane, reaching back over it"},
    };
    for (const Case& c : cases) EXPECT_EQ(f.Sees(c.centre, c.radius), c.seen) << c.what;
}

}  // namespace
