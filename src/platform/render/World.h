#pragma once

// The world in perspective through the scene's main camera: every active node's enabled
// MeshRenderer, instanced by mesh and texture, lit by the active Environment's sun (with a shadow
// map of PCF-softened edges) and its sky and ground ambient, fogged with distance, over a sky
// gradient; then the particles and ground marks (Particles.h). A node under a flashing HitFlash
// wears its flash colour over its own, as strong as the flash is; a camera with a CameraShake is
// drawn from its shaken place.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Presentation.h"
#include "platform/render/Gl.h"
#include "platform/render/Matrix.h"
#include "platform/render/Meshes.h"
#include "platform/render/Particles.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace render {

class Textures;

// Where the camera sees from, and how a world point lands on the viewport.
struct CameraView {
    engine::Vec3 eye, right, up, forward;
    float fieldOfView = 60, nearClip = 0.3f, farClip = 1000, aspect = 16.0f / 9;
    Mat4 view, projection, viewProjection;
    static CameraView Of(const engine::Camera& camera, float aspect);
    // The point's place in the viewport, 0..1 across and down; false behind the camera.
    bool ToViewport(engine::Vec3 world, float& x, float& y) const;
};

class World {
   public:
    explicit World(Textures& textures);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // False with the reason when a program does not build.
    bool Init(std::string& why);

    // Draws the scene's world into the viewport (GL pixels, y up) of a framebuffer `height` high.
    void Draw(const engine::Engine& engine, const CameraView& camera, int x, int y, int width, int height);

    size_t DrawCalls() const { return drawCalls + effects.DrawCalls(); }
    const ParticleRenderer& Effects() const { return effects; }
    size_t Instances() const { return instances.size(); }
    // How many times the shadow map has been drawn: only in frames where a caster or the light moved.
    size_t ShadowPasses() const { return shadowPasses; }

   private:
    struct Instance {
        float position[3], scale[3], rotation[4], color[4], offset[2];
    };
    struct Group {
        int mesh;
        GLuint texture;
        bool blended;
        size_t first = 0, count = 0;
    };
    // `flash` is how much of `flashColor` the node's renderers wear, from a HitFlash at or above it.
    void Scan(const engine::Node& node, float flash, const engine::Color* flashColor);
    static bool CastsShadow(const Group& g);
    // Whether the casters or the light differ from those of the shadow map as it stands.
    bool ShadowsChanged(const Mat4& light);
    void DrawShadows(const Mat4& light);
    void DrawGroups(bool shadowPass, bool blended);

    Textures& textures;
    ParticleRenderer effects;
    std::array<GpuMesh, kMeshShapes> meshes{};
    GLuint instanceBuffer = 0;
    GLuint worldProgram = 0, shadowProgram = 0, skyProgram = 0, skyVao = 0;
    GLuint shadowMap = 0, shadowFramebuffer = 0;
    struct Pending {
        int mesh;
        GLuint texture;
        bool blended;
        Instance instance;
    };
    std::vector<Pending> pending;
    std::vector<Instance> instances;
    std::vector<Group> groups;
    size_t drawCalls = 0;
    std::vector<Instance> casters, shadowCasters;
    Mat4 shadowLight;
    bool shadowValid = false;
    size_t shadowPasses = 0;
};

}  // namespace render
