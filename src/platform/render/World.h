#pragma once

// The world in perspective through the scene's main camera: every active node's enabled
// MeshRenderer, instanced by mesh and texture, lit by the active Environment's sun (with a shadow
// map of PCF-softened edges) and its sky and ground ambient, fogged with distance, over a sky
// gradient; then the particles and ground marks (Particles.h). A node under a flashing HitFlash
// wears its flash colour over its own, as strong as the flash is; a camera with a CameraShake is
// drawn from its shaken place. Only what may lie in the camera's frustum is drawn, and only the
// casters in the light's box go into the shadow map; closed meshes show their outer faces alone.

#include <algorithm>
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

    // Finds what the camera and the sun see of the scene, and draws the shadow map again when that
    // changed.
    void Prepare(const engine::Engine& engine, const CameraView& camera);
    // Draws what Prepare found into the viewport (GL pixels, y up) of the output.
    void Draw(const engine::Engine& engine, const CameraView& camera, int x, int y, int width, int height);

    // The sun, sky, ground and fog of the active Environment.
    struct Light {
        engine::Vec3 direction;
        engine::Color sun, sky, ground, fog;
        float density, start, end;
    };

    size_t DrawCalls() const { return drawCalls + effects.DrawCalls(); }
    const ParticleRenderer& Effects() const { return effects; }
    // How many instances the camera's frustum held in the last frame: only those are drawn.
    size_t Instances() const { return seen; }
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
        bool mirrored;  // scaled inside out: its front faces wind the other way
        bool cutOut;    // its texture has see-through texels, which are left out
        size_t first = 0, count = 0;
    };
    struct Pending {
        int mesh;
        GLuint texture;
        bool blended, mirrored;
        uint32_t order;  // the scene's order, which breaks ties
        float reach;     // the radius of a ball about the node's point that holds the whole mesh
        Instance instance;
    };
    // `flash` is how much of `flashColor` the node's renderers wear, from a HitFlash at or above it.
    void Scan(const engine::Node& node, float flash, const engine::Color* flashColor);
    static bool CastsShadow(const Pending& p);
    // The pending instances `frustum` may see into `out`, grouped by mesh, texture and winding; with
    // `shadowsInView`, only the shadow casters whose shadow may fall in that view.
    void Gather(const Frustum& frustum, const Frustum* shadowsInView, std::vector<Instance>& out,
                std::vector<Group>& groupsOut);
    // Texels of the shadow map, [x0, x1) × [y0, y1).
    struct TexelBox {
        int x0, y0, x1, y1;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        TexelBox With(const TexelBox& o) const {
            if (Empty()) return o;
            if (o.Empty()) return *this;
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
        TexelBox Within(const TexelBox& o) const {
            return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        }
    };
    // The texels of the map a ball lands on, seen along the sun's rays, a texel wider all round for
    // the filtering; the whole map for one not finite.
    TexelBox BallBox(engine::Vec3 centre, float radius) const;
    // Whether the casters or the light differ from those of the shadow map as it stands.
    bool ShadowsChanged(const Mat4& light);
    void DrawShadows(const Mat4& light);
    void DrawGroups(const std::vector<Group>& list, bool shadowPass, bool blended);

    Textures& textures;
    ParticleRenderer effects;
    std::array<GpuMesh, kMeshShapes> meshes{};
    std::array<float, kMeshShapes> meshRadius{};
    float groundY = 0;  // the lowest flat quad's height this frame; infinite for none
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;  // in instances
    // The lit world; the same with see-through texels left out, for what is blended or textured so.
    GLuint worldProgram = 0, cutOutProgram = 0, shadowProgram = 0, skyProgram = 0, skyVao = 0;
    // Where each of the two lit programs takes what a frame sets.
    struct LitUniforms {
        GLint viewProjection, light, sunDirection, sunColor, skyColor, groundColor, fogColor, fog, eye;
    };
    std::array<std::pair<GLuint, LitUniforms>, 2> lit{};
    GLuint shadowMap = 0, shadowFramebuffer = 0;
    std::vector<Pending> pending;
    // What the camera sees, then the casters the light's box holds, as the instance buffer has them.
    std::vector<Instance> instances;
    std::vector<Group> groups, casterGroups;
    size_t seen = 0;
    size_t drawCalls = 0;
    std::vector<Instance> casters, shadowCasters;
    Light light{};
    Mat4 lightMatrix;
    Mat4 shadowLight;
    bool shadowValid = false;
    bool shadowDrawn = false;         // the whole map was cleared once
    TexelBox written{0, 0, 0, 0};     // what the casters covered when the map was drawn last
    TexelBox castersBox{0, 0, 0, 0};  // what the casters of this frame cover
    size_t shadowPasses = 0;
};

}  // namespace render
