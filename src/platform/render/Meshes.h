#pragma once

// The primitives a MeshRenderer names, built once: positions, normals and texture coordinates of
// unit size (Presentation.h says which), and their indices.

#include <cstdint>
#include <vector>

#include "platform/engine/Presentation.h"
#include "platform/render/Gl.h"

namespace render {

struct MeshData {
    std::vector<float> vertices;  // x y z, nx ny nz, u v
    std::vector<uint16_t> indices;
    static constexpr int kFloats = 8;
    size_t VertexCount() const { return vertices.size() / kFloats; }
};

MeshData BuildMesh(engine::MeshShape shape);

inline constexpr int kMeshShapes = 6;

// A mesh in GL: its vertex array holds the mesh's attributes; each draw points the instance
// attributes (3 to 7) at its stretch of the instance buffer.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    void Upload(const MeshData& data, GLuint instanceBuffer);
    void Release();
};

}  // namespace render
