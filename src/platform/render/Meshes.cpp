/*
 * Builds the vertices and indices of the primitive shapes in memory and copies them into GL
 * buffers. BuildMesh picks the recipe for a shape; the box, lathe and disc helpers add vertices to
 * one Builder and hand it corner numbers, and every triangle passes through Tri, which settles its
 * winding. GpuMesh::Upload then records the buffers and attribute layout in a vertex array,
 * leaving the instance attributes without pointers until a draw sets them. Upload and Release need
 * a current GL context; building does not.
 */
#include "platform/render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace render {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;
// Must stay even: ring kRings / 2 is taken as the equator, where a capsule is split.
constexpr int kRings = 12;
// With a half size of 0.5 this leaves flat faces reaching 0.42 from their centres.
constexpr float kBevel = 0.08f;

struct Builder {
    MeshData d;
    // Returns the new vertex's number. Indices are 16-bit, so a mesh may hold at most 65536
    // vertices; the largest lathe here, the capsule, has 14 rings of 25, which makes 350.
    uint16_t Vertex(engine::Vec3 p, engine::Vec3 n, float u, float v) {
        d.vertices.insert(d.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        return uint16_t(d.VertexCount() - 1);
    }
    // Offset 0 reads the position and offset 3 the normal, following the order in which Vertex
    // lays out its floats.
    engine::Vec3 At(uint16_t i, size_t offset = 0) const {
        const float* v = &d.vertices[size_t(i) * MeshData::kFloats + offset];
        return {v[0], v[1], v[2]};
    }
    // Wound to face where its normals point, whichever order the corners come in: the renderer
    // culls the faces turned away from the camera.
    void Tri(uint16_t a, uint16_t b, uint16_t c) {
        // The cross product gives the side the corners face as listed; if it points against the
        // summed normals, two corners are swapped. For the top face, edges (1, 0, 0) and (1, 0,
        // -1) give (0, 1, 0), which agrees with its normal, so the order stays.
        engine::Vec3 face = engine::Cross(At(b) - At(a), At(c) - At(a));
        if (engine::Dot(face, At(a, 3) + At(b, 3) + At(c, 3)) < 0) std::swap(b, c);
        d.indices.insert(d.indices.end(), {a, b, c});
    }
    // The corners must go round the quad in order, either way, since it is cut along the diagonal
    // from a to c.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t e) {
        Tri(a, b, c);
        Tri(a, c, e);
    }
    // A flat face: its centre, its two half-edges and its normal; u runs along `du`, v against `dv`.
    void Face(engine::Vec3 c, engine::Vec3 du, engine::Vec3 dv, engine::Vec3 n) {
        uint16_t a = Vertex(c - du + dv, n, 0, 0), b = Vertex(c + du + dv, n, 1, 0), e = Vertex(c + du - dv, n, 1, 1),
                 f = Vertex(c - du - dv, n, 0, 1);
        Quad(a, b, e, f);
    }
};

// The flat faces stay at distance `half` but shrink by `inset`, which opens the gaps the bevels
// fill. Each face has its own four vertices, so normals are not shared across an edge and the
// faces shade flat.
void Box(Builder& b, float half, float inset) {
    using V = engine::Vec3;
    float h = half, s = half - inset;
    // Top first, laid as the ground quad is: u along x, v down z.
    b.Face({0, h, 0}, {s, 0, 0}, {0, 0, s}, {0, 1, 0});
    b.Face({0, -h, 0}, {s, 0, 0}, {0, 0, -s}, {0, -1, 0});
    b.Face({h, 0, 0}, {0, 0, s}, {0, s, 0}, {1, 0, 0});
    b.Face({-h, 0, 0}, {0, 0, -s}, {0, s, 0}, {-1, 0, 0});
    b.Face({0, 0, h}, {-s, 0, 0}, {0, s, 0}, {0, 0, 1});
    b.Face({0, 0, -h}, {s, 0, 0}, {0, s, 0}, {0, 0, -1});
    if (inset <= 0) return;
    // The bevels: a slanted strip along each of the 12 edges, and a triangle at each corner.
    for (int axis = 0; axis < 3; ++axis)
        for (int sa : {-1, 1})
            for (int sb : {-1, 1}) {
                // Puts `along` on the edge's own axis and the other two distances, signed, on the
                // axes after it. For axis 0, sa 1 and sb -1, at(0.42, 0.5, 0.42) is (0.42, 0.5,
                // -0.42).
                auto at = [&](float along, float da, float db) {
                    float p[3];
                    p[axis] = along;
                    p[(axis + 1) % 3] = da * float(sa);
                    p[(axis + 2) % 3] = db * float(sb);
                    return V{p[0], p[1], p[2]};
                };
                // Halfway between the two faces that meet at this edge, such as (0, 0.707, 0.707).
                V n = engine::Normalized(at(0, 1, 1));
                // The first two corners lie on the border of one flat face and the last two on
                // that of its neighbour, so the strip closes the gap exactly.
                uint16_t v0 = b.Vertex(at(-s, h, s), n, 0, 0), v1 = b.Vertex(at(s, h, s), n, 1, 0),
                         v2 = b.Vertex(at(s, s, h), n, 1, 1), v3 = b.Vertex(at(-s, s, h), n, 0, 1);
                b.Quad(v0, v1, v2, v3);
            }
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1}) {
                V sign{float(sx), float(sy), float(sz)};
                V n = engine::Normalized(sign);
                // Each corner of the triangle is a corner of one of the three flat faces meeting
                // here.
                uint16_t a = b.Vertex(engine::Scale(sign, {h, s, s}), n, 0, 0),
                         c = b.Vertex(engine::Scale(sign, {s, h, s}), n, 1, 0),
                         e = b.Vertex(engine::Scale(sign, {s, s, h}), n, 0, 1);
                b.Tri(a, c, e);
            }
}

// A surface of revolution about y, from the bottom ring up: each ring's radius and height, and its
// normal's share outwards and upwards.
struct Ring {
    float radius, y, out, up;
};

// Needs at least two rings, as v is divided by their number less one. Vertex numbers start at
// `base`, so a lathe can be added to a mesh that already has parts.
void Lathe(Builder& b, const std::vector<Ring>& rings) {
    uint16_t base = uint16_t(b.d.VertexCount());
    for (size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        float v = float(r) / float(rings.size() - 1);
        // The last column repeats the first one's place with u = 1; sharing one vertex would make
        // the texture run backwards across the final segment.
        for (int i = 0; i <= kSegments; ++i) {
            float t = 2 * kPi * float(i) / kSegments;
            engine::Vec3 out{std::sin(t), 0, std::cos(t)};
            b.Vertex(out * ring.radius + engine::Vec3{0, ring.y, 0}, out * ring.out + engine::Vec3{0, ring.up, 0},
                     float(i) / kSegments, 1 - v);
        }
    }
    int row = kSegments + 1;
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int i = 0; i < kSegments; ++i) {
            // With 25 vertices to a row, the first quad joins vertices 0 and 1 of a ring to 25 and
            // 26, counted from `base`.
            uint16_t a = uint16_t(base + r * row + i), c = uint16_t(base + (r + 1) * row + i);
            b.Quad(a, uint16_t(a + 1), uint16_t(c + 1), c);
        }
}

// Has a rim of its own instead of using the lathe's, whose normals point outwards and would round
// off the shading at the edge.
void Disc(Builder& b, float y, float radius, float ny) {
    uint16_t centre = b.Vertex({0, y, 0}, {0, ny, 0}, 0.5f, 0.5f);
    for (int i = 0; i <= kSegments; ++i) {
        float t = 2 * kPi * float(i) / kSegments;
        b.Vertex({std::sin(t) * radius, y, std::cos(t) * radius}, {0, ny, 0}, 0.5f + std::sin(t) / 2,
                 0.5f - std::cos(t) / 2);
    }
    // The same fan serves top and bottom, because Tri turns it to the side `ny` points to.
    for (int i = 0; i < kSegments; ++i) b.Tri(centre, uint16_t(centre + 1 + i), uint16_t(centre + 2 + i));
}

}  // namespace

MeshData BuildMesh(engine::MeshShape shape) {
    Builder b;
    switch (shape) {
        case engine::MeshShape::box: Box(b, 0.5f, 0); break;
        case engine::MeshShape::bevelbox: Box(b, 0.5f, kBevel); break;
        case engine::MeshShape::quad: b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0}); break;
        case engine::MeshShape::cylinder:
            // Two rings make the wall, 2 high and 1 across; the discs close its ends.
            Lathe(b, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}});
            Disc(b, 1, 0.5f, 1);
            Disc(b, -1, 0.5f, -1);
            break;
        case engine::MeshShape::sphere:
        case engine::MeshShape::capsule: {
            // A capsule is a sphere pulled apart at its equator by a cylinder of height 1.
            float stretch = shape == engine::MeshShape::capsule ? 0.5f : 0;
            std::vector<Ring> rings;
            for (int r = 0; r <= kRings; ++r) {
                // Runs from -90 degrees at the bottom pole to 90 at the top; ring 6 of 12 is at 0.
                float a = kPi * float(r) / kRings - kPi / 2;
                float c = std::cos(a), s = std::sin(a);
                // A capsule has its equator twice, at -0.5 and then at 0.5, with the straight wall
                // between. Without the extra ring the lower half would slant out to the upper
                // equator.
                if (r == kRings / 2 && stretch > 0) rings.push_back({0.5f, -stretch, 1, 0});
                float shift = r < kRings / 2 ? -stretch : stretch;
                rings.push_back({0.5f * c, 0.5f * s + shift, c, s});
            }
            Lathe(b, rings);
            break;
        }
    }
    // A member is not moved out by a plain return, so without std::move the vectors would be
    // copied.
    return std::move(b.d);
}

// Overwrites the three names, so a mesh that was uploaded before must be released first.
void GpuMesh::Upload(const MeshData& data, GLuint instanceBuffer) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = MeshData::kFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Must come while the vertex array is bound, since that is what remembers the index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint a = 3; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        // Moves on once per instance instead of once per vertex.
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    indexCount = GLsizei(data.indices.size());
}

// Zeroing the names makes a second call harmless and lets Upload be used again.
void GpuMesh::Release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
}

}  // namespace render
