/*
 * Turns the scene's nodes into one flat list of instances, sorts it so that equal meshes and
 * textures lie side by side, and draws each such run with one instanced call. Init must succeed
 * first; then each frame calls Prepare and, with the same camera, Draw. Prepare scans, sorts,
 * culls once for the camera and once for the light, uploads both results into one shared instance
 * buffer and redraws the shadow map if it is stale. Draw only reads what Prepare left in the
 * members: the light, its matrix, the groups and the buffer. It goes from opaque meshes to sky,
 * blended meshes and effects, and each step relies on the depth and blend state set before it.
 */
#include "platform/render/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/render/Shaders.h"
#include "platform/render/Textures.h"

namespace render {

namespace {

// Texels along each side of the square map: over the 90 m it spans, one texel is about 4.4 cm.
constexpr int kShadowSize = 2048;
// The shadow map covers this many metres either side of the point 20 m ahead of the camera.
constexpr float kShadowReach = 45;
constexpr float kShadowAhead = 20;
// How far along the sun's rays a caster's shadow is followed when asking whether it falls in view,
// when no ground says where the rays end.
constexpr float kShadowFall = 50;
// Worn by a renderer that has no material, together with the white texture.
constexpr engine::Color kNoMaterial{0.78f, 0.78f, 0.78f, 1};

// Where a texture scrolled by `offset` turns: its offset in whole turns taken away, 0 to 1.
float Fraction(float offset) {
    // An offset of NaN or infinity has no fraction, and would otherwise reach the shader as NaN.
    if (!std::isfinite(offset)) return 0;
    // Flooring rather than truncating keeps negative offsets in range: -0.25 - (-1) gives 0.75.
    float f = offset - std::floor(offset);
    // A tiny negative offset such as -1e-9 rounds up to exactly 1 after the subtraction, which is
    // the same place as 0.
    return f >= 1 ? 0 : f;
}

void SetColor(GLint at, const engine::Color& c) { glUniform3f(at, c.r, c.g, c.b); }

// Without an Environment its default values serve. A sun direction that normalizes to zero also
// falls back to the default, since the light's axes are built from it, and the fog's end is held
// at least 1 past its start: start 50 with end 20 gives 50 to 51.
World::Light LightOf(const engine::Environment* env) {
    engine::Environment fallback;
    const engine::Environment& e = env ? *env : fallback;
    engine::Vec3 d = engine::Normalized(e.sunDirection);
    if (d == engine::Vec3{}) d = engine::Normalized(fallback.sunDirection);
    float end = std::max(e.fogEnd, e.fogStart + 1);
    return {d, e.sunColor, e.skyColor, e.groundColor, e.fogColor, std::max(e.fogDensity, 0.0f), e.fogStart, end};
}

}  // namespace

// Flat quads are the ground: they take shadows and cast none; nor does anything see-through.
bool World::CastsShadow(const Pending& p) { return !p.blended && p.mesh != int(engine::MeshShape::quad); }

// Builds the view from the node's world place and rotation. Values from the scene that would break
// the matrices are replaced here, so Prepare, Draw and ToViewport can use the fields as they are.
CameraView CameraView::Of(const engine::Camera& camera, float aspect) {
    CameraView v;
    const engine::Node& node = camera.GetNode();
    engine::Quat q = node.WorldRotation();
    v.eye = node.WorldPosition();
    v.right = q.Rotate({1, 0, 0});
    v.up = q.Rotate({0, 1, 0});
    // The shake shifts the eye along the camera's own right and up axes and leaves its rotation
    // alone; it has to happen before the view matrix is built from the eye.
    if (const auto* shake = node.GetComponent<engine::CameraShake>(); shake && shake->IsEnabled()) {
        engine::Vec3 o = shake->Offset();
        v.eye = v.eye + v.right * o.x + v.up * o.y;
    }
    v.forward = q.Rotate({0, 0, 1});
    // Finiteness is tested before the clamp, which would let NaN through. The limits keep the
    // tangent of the half angle above zero and finite.
    v.fieldOfView = std::clamp(std::isfinite(camera.fieldOfView) ? camera.fieldOfView : 60.0f, 1.0f, 179.0f);
    v.nearClip = std::isfinite(camera.nearClip) && camera.nearClip > 0 ? camera.nearClip : 0.3f;
    // Checked against the near plane already settled above, so the far plane ends up beyond it:
    // near 0.3 with far 0.1 gives 1000.3.
    v.farClip = std::isfinite(camera.farClip) && camera.farClip > v.nearClip ? camera.farClip : v.nearClip + 1000;
    v.aspect = aspect > 0 ? aspect : 16.0f / 9;
    v.view = ViewOf(v.eye, v.right, v.up, v.forward);
    v.projection = Perspective(v.fieldOfView, v.aspect, v.nearClip, v.farClip);
    v.viewProjection = v.projection * v.view;
    return v;
}

bool CameraView::ToViewport(engine::Vec3 world, float& x, float& y) const {
    float c[4];
    viewProjection.Transform(world, c);
    // At or behind the eye the divide below would blow up or mirror the point; x and y are then
    // left untouched.
    if (c[3] <= 1e-6f) return false;
    x = (c[0] / c[3] + 1) / 2;
    // Clip space has y up and the viewport has it down, so 1 maps to 0 (the top) and -1 maps to 1.
    y = (1 - c[1] / c[3]) / 2;
    return true;
}

// Only a reference is kept, so the Textures must outlive every Prepare.
World::World(Textures& textures) : textures(textures) {}

// Needs the GL context still current. The handles start at zero and are tested, so a World whose
// Init stopped half way can be destroyed too.
World::~World() {
    for (GpuMesh& m : meshes) m.Release();
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    for (GLuint p : {worldProgram, cutOutProgram, shadowProgram, skyProgram})
        if (p) glDeleteProgram(p);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
    if (shadowMap) glDeleteTextures(1, &shadowMap);
}

bool World::Init(std::string& why) {
    worldProgram = BuildProgram(kWorldVertex, kWorldFragment, why);
    // The same source, defining CUT_OUT after its version line.
    std::string cutOut = kWorldFragment;
    // GLSL wants its version line ahead of everything but comments and blanks, so the define goes
    // in after the first line break.
    cutOut.insert(cutOut.find('\n') + 1, "#define CUT_OUT\n");
    // Each program is built only if the one before it was, so the last one being nonzero proves
    // all four, and a later build cannot overwrite the first reason in `why`.
    if (worldProgram) cutOutProgram = BuildProgram(kWorldVertex, cutOut.c_str(), why);
    if (cutOutProgram) shadowProgram = BuildProgram(kWorldVertex, kShadowFragment, why);
    if (shadowProgram) skyProgram = BuildProgram(kSkyVertex, kSkyFragment, why);
    if (!skyProgram || !effects.Init(why)) return false;
    for (size_t i = 0; i < lit.size(); ++i) {
        const GLuint program = i == 0 ? worldProgram : cutOutProgram;
        auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
        // Locations are asked of each program by itself, as two programs need not place the same
        // uniform alike.
        lit[i] = {program,
                  {at("uViewProjection"), at("uLight"), at("uSunDirection"), at("uSunColor"), at("uSkyColor"),
                   at("uGroundColor"), at("uFogColor"), at("uFog"), at("uEye")}};
        glUseProgram(program);
        // Samplers keep their unit for the program's life, so once is enough; Draw must bind the
        // mesh textures to unit 0 and the shadow map to unit 1.
        glUniform1i(at("uTexture"), 0);
        glUniform1i(at("uShadow"), 1);
    }
    glGenBuffers(1, &instanceBuffer);
    for (int i = 0; i < kMeshShapes; ++i) {
        MeshData data = BuildMesh(engine::MeshShape(i));
        meshes[size_t(i)].Upload(data, instanceBuffer);
        // The radius is measured from the mesh's origin, not from its middle, because the node
        // turns and scales the mesh about that point. Scan scales it into each instance's reach.
        float& radius = meshRadius[size_t(i)];
        for (size_t v = 0; v < data.VertexCount(); ++v) {
            const float* p = &data.vertices[v * MeshData::kFloats];
            radius = std::max(radius, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
        }
    }
    // Has no vertex arrays: the sky's triangle is drawn without any, but a core profile still
    // needs a vertex array object bound.
    glGenVertexArrays(1, &skyVao);

    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    ++Made().textureImages;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of a depth comparison instead of the depth, and the linear
    // filter set above then blends neighbouring results into softer edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    // There is depth alone and no colour attachment, so both the draw and the read buffer are
    // switched off.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) why = "the shadow map's framebuffer is incomplete";
    return complete;
}

// Walks the tree depth first and appends one Pending for each drawable renderer. An inactive or
// destroyed node ends the walk for its whole subtree.
void World::Scan(const engine::Node& node, float flash, const engine::Color* flashColor) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    // Only a strictly stronger flash replaces the one handed down, so an ancestor wins a tie. Both
    // parameters are this call's own copies, so the change reaches the children but not the
    // siblings.
    if (const auto* f = node.GetComponent<engine::HitFlash>(); f && f->IsEnabled())
        if (float s = f->Strength(); s > flash) {
            flash = s;
            flashColor = &f->color;
        }
    for (const auto& c : node.Components()) {
        auto* r = dynamic_cast<const engine::MeshRenderer*>(c.get());
        if (!r || !r->IsAlive() || !r->IsEnabled()) continue;
        const engine::Material* material = r->material.asset;
        engine::Color color = kNoMaterial;
        GLuint texture = textures.White();
        float ox = 0, oy = 0;
        if (material) {
            color = material->color;
            if (material->texture) {
                const engine::Color& t = material->texture->color;
                // Material and texture tints multiply, alpha included: 0.5 on each leaves 0.25,
                // which makes the instance blended.
                color = {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
                texture = textures.Of(material->texture);
            }
            ox = Fraction(material->offsetX);
            oy = Fraction(material->offsetY);
        }
        // Tested before the flash is mixed in, which is sound because the flash keeps alpha as it
        // is. A quad dropped here does not count as ground either.
        if (color.a <= 0) continue;
        if (flashColor && flash > 0) {
            const engine::Color& f = *flashColor;
            // Moves each channel towards the flash colour by its strength: 0.2 towards 1 at
            // strength 0.5 becomes 0.6.
            color = {color.r + (f.r - color.r) * flash, color.g + (f.g - color.g) * flash,
                     color.b + (f.b - color.b) * flash, color.a};
        }
        engine::Vec3 p = node.WorldPosition(), s = node.WorldScale();
        engine::Quat q = node.WorldRotation();
        Instance in{
            {p.x, p.y, p.z}, {s.x, s.y, s.z}, {q.x, q.y, q.z, q.w}, {color.r, color.g, color.b, color.a}, {ox, oy}};
        const int mesh = int(r->mesh);
        // The largest axis scale, its sign dropped, bounds the mesh however it is turned: a scale
        // of (1, -3, 2) gives three times the mesh's radius.
        const float reach = meshRadius[size_t(mesh)] * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        // A negative product means an odd number of flipped axes. Two flips amount to a rotation
        // and leave the winding as it was.
        pending.push_back({mesh, texture, color.a < 1, s.x * s.y * s.z < 0, uint32_t(pending.size()), reach, in});
        if (r->mesh == engine::MeshShape::quad) groundY = std::min(groundY, p.y);
    }
    for (const auto& child : node.Children()) Scan(*child, flash, flashColor);
}

// Closed meshes show their outer faces alone, which the engine's left-handed world, seen through
// GL's right-handed view, winds clockwise on screen; a mesh scaled inside out winds the other way.
// The flat quad shows from both sides.
void World::DrawGroups(const std::vector<Group>& list, bool shadowPass, bool blended) {
    // In the shadow pass DrawShadows has already bound its program and set its uniforms; otherwise
    // 0 makes the first group bind one.
    GLuint program = shadowPass ? shadowProgram : 0;
    for (const Group& g : list) {
        if (g.blended != blended) continue;
        if (GLuint wanted = shadowPass ? shadowProgram : g.cutOut ? cutOutProgram : worldProgram; wanted != program) {
            glUseProgram(wanted);
            program = wanted;
        }
        const GpuMesh& mesh = meshes[size_t(g.mesh)];
        if (g.mesh == int(engine::MeshShape::quad)) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(g.mirrored ? GL_CCW : GL_CW);
        }
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const GLsizei stride = sizeof(Instance);
        // The call below takes no base instance, so the attributes are pointed at the group's
        // first instance instead. An Instance is 16 floats or 64 bytes: a group starting at 10
        // begins at byte 640, and its colour 40 bytes further on.
        const size_t base = g.first * sizeof(Instance);
        const int sizes[5] = {3, 3, 4, 4, 2};
        size_t offset = base;
        for (GLuint a = 0; a < 5; ++a) {
            // Attributes 3 to 7 follow the order of Instance's fields, so `sizes` has to change
            // along with that struct. The pointer also captures the buffer bound at this moment.
            glVertexAttribPointer(3 + a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += size_t(sizes[a]) * sizeof(float);
        }
        // Goes to whichever texture unit is active; Draw selects unit 0 beforehand.
        if (!shadowPass) glBindTexture(GL_TEXTURE_2D, g.texture);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(g.count));
        ++drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

void World::Gather(const Frustum& frustum, const Frustum* shadowsInView, std::vector<Instance>& out,
                   std::vector<Group>& groupsOut) {
    out.clear();
    groupsOut.clear();
    // Reset by both calls, so the casters must be gathered last for DrawShadows to find their box
    // here.
    castersBox = {0, 0, 0, 0};
    // A shadow falls from the caster's top along the sun's rays down to the lowest ground.
    const float down = std::max(-light.direction.y, 0.05f);
    for (const Pending& p : pending) {
        if (shadowsInView && !CastsShadow(p)) continue;
        const engine::Vec3 c{p.instance.position[0], p.instance.position[1], p.instance.position[2]};
        if (!frustum.Sees(c, p.reach)) continue;
        if (shadowsInView) {
            // The ray's length from the caster's top to the ground: centre at 3, reach 1, ground
            // at 0 and a down part of 0.8 give 4 / 0.8 = 5 m. The floor of 0.05 on `down` stops a
            // level or rising sun from making it endless or negative.
            const float fall = std::isfinite(groundY) ? std::max(c.y + p.reach - groundY, 0.0f) / down : kShadowFall;
            if (!shadowsInView->SeesSweep(c, c + light.direction * fall, p.reach)) continue;
            castersBox = castersBox.With(BallBox(c, p.reach));
        }
        // Comparing with the last group is enough because `pending` is sorted by these same
        // fields. The cut-out flag follows from texture and blending, so it needs no test of its
        // own.
        if (groupsOut.empty() || groupsOut.back().mesh != p.mesh || groupsOut.back().texture != p.texture ||
            groupsOut.back().blended != p.blended || groupsOut.back().mirrored != p.mirrored)
            groupsOut.push_back(
                {p.mesh, p.texture, p.blended, p.mirrored, p.blended || textures.SeeThrough(p.texture), out.size(), 0});
        ++groupsOut.back().count;
        out.push_back(p.instance);
    }
}

// Has a side effect: on a difference it records the new casters and light as drawn, so a true
// result must be followed by DrawShadows. The light's matrix is centred ahead of the camera, so a
// moving camera counts as a change, as does a caster's new colour.
bool World::ShadowsChanged(const Mat4& light) {
    // Bit for bit: the map drawn last stands only for the very same casters seen by the same light.
    bool same =
        shadowValid && std::memcmp(light.data(), shadowLight.data(), sizeof(float) * 16) == 0 &&
        casters.size() == shadowCasters.size() &&
        (casters.empty() || std::memcmp(casters.data(), shadowCasters.data(), casters.size() * sizeof(Instance)) == 0);
    if (same) return false;
    shadowCasters.assign(casters.begin(), casters.end());
    shadowLight = light;
    shadowValid = true;
    return true;
}

// Expects the instance buffer to be uploaded and the caster groups to be shifted to their place in
// it. Leaves the shadow framebuffer bound; Prepare puts the default one back.
void World::DrawShadows(const Mat4& light) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glViewport(0, 0, kShadowSize, kShadowSize);
    // Only the texels the casters cover now, or covered when the map was drawn last, are cleared and
    // drawn: every other texel still holds the far depth of the first clear.
    const TexelBox now = castersBox;
    // Joining the old box wipes shadows that have moved away: casters now on [100, 200) and before
    // on [150, 300) clear [100, 300).
    const TexelBox cleared = shadowDrawn ? now.With(written) : TexelBox{0, 0, kShadowSize, kShadowSize};
    glEnable(GL_SCISSOR_TEST);
    if (cleared.Empty()) {
        // An empty scissor rejects every fragment, so the draw below cannot touch texels that were
        // not cleared.
        glScissor(0, 0, 0, 0);
    } else {
        glScissor(cleared.x0, cleared.y0, cleared.x1 - cleared.x0, cleared.y1 - cleared.y0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    written = now;
    shadowDrawn = true;
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so lit surfaces do not
    // shade themselves.
    glPolygonOffset(2, 4);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram, "uViewProjection"), 1, GL_FALSE, light.data());
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram, "uLight"), 1, GL_FALSE, light.data());
    DrawGroups(casterGroups, true, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    ++shadowPasses;
}

// The projection is orthographic, so no divide by w is needed and a radius is simply scaled by the
// map's reach. A ball of 4.5 m at the middle spans 0.1 either way, texels 921.6 to 1126.4, widened
// to [920, 1128). Reads `lightMatrix`, which must be this frame's.
World::TexelBox World::BallBox(engine::Vec3 centre, float radius) const {
    const TexelBox all{0, 0, kShadowSize, kShadowSize};
    float p[4];
    lightMatrix.Transform(centre, p);
    const float r = radius / kShadowReach;
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(r)) return all;
    // In texels, held inside the map (and one beyond) before they are made whole.
    auto texel = [](float ndc) { return std::clamp((ndc + 1) / 2 * kShadowSize, -1.0f, kShadowSize + 1.0f); };
    // Clamping to one texel beyond the map keeps the conversion to int defined and still tells a
    // miss: a ball wholly off the left gives [-2, 0), which is empty once cut to the map.
    return TexelBox{int(std::floor(texel(p[0] - r))) - 1, int(std::floor(texel(p[1] - r))) - 1,
                    int(std::ceil(texel(p[0] + r))) + 1, int(std::ceil(texel(p[1] + r))) + 1}
        .Within(all);
}

void World::Prepare(const engine::Engine& engine, const CameraView& camera) {
    drawCalls = 0;
    pending.clear();
    // Infinity lets the first quad win the minimum, and tells Gather that there was none if it
    // stays.
    groundY = std::numeric_limits<float>::infinity();
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) Scan(*root, 0, nullptr);
    // Opaque first, then by mesh, texture and winding: one instanced draw for each run of the same.
    // The flat quads (the ground) come last of the opaque, so the depth test spares them the pixels
    // that what stands on them covers.
    auto rank = [](int mesh) { return mesh == int(engine::MeshShape::quad) ? kMeshShapes : mesh; };
    // The scene's order as last key makes the result the same from frame to frame although
    // std::sort is not stable. ShadowsChanged compares the casters byte by byte and would see a
    // change in a mere reshuffle.
    std::sort(pending.begin(), pending.end(), [&](const Pending& a, const Pending& b) {
        if (a.blended != b.blended) return b.blended;
        if (a.mesh != b.mesh) return rank(a.mesh) < rank(b.mesh);
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.mirrored != b.mirrored) return b.mirrored;
        return a.order < b.order;
    });

    light = LightOf(engine::Environment::Active(engine));
    engine::Vec3 focus = camera.eye + camera.forward * kShadowAhead;
    engine::Vec3 lf = light.direction;
    // With the sun straight overhead the cross product vanishes, so a fixed right axis takes over
    // below.
    engine::Vec3 lr = engine::Normalized(engine::Cross({0, 1, 0}, lf));
    if (lr == engine::Vec3{}) lr = {1, 0, 0};
    engine::Vec3 lu = engine::Cross(lf, lr);
    lightMatrix =
        Ortho(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1, 400) * ViewOf(focus - lf * 200, lr, lu, lf);

    const Frustum view = Frustum::Of(camera.viewProjection);
    Gather(view, nullptr, instances, groups);
    seen = instances.size();
    // Taken from `pending` again, not from what the camera sees, since a caster out of view can
    // still throw its shadow into it.
    Gather(Frustum::Of(lightMatrix), &view, casters, casterGroups);
    // The casters are appended behind the visible instances, so their groups move along: with 120
    // seen, a group at 0 starts at 120.
    for (Group& g : casterGroups) g.first += seen;
    instances.insert(instances.end(), casters.begin(), casters.end());
    // The buffer grows and is then written in place, so steady frames allocate nothing for it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (instances.size() > instanceCapacity) {
        // At least doubling keeps reallocations rare: from 100, a need of 101 gives 200 and a need
        // of 500 gives 500.
        instanceCapacity = std::max(instances.size(), instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity * sizeof(Instance)), nullptr, GL_DYNAMIC_DRAW);
    }
    if (!instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data());

    // Comes after the upload, as the shadow pass draws from the same instance buffer.
    if (ShadowsChanged(lightMatrix)) DrawShadows(lightMatrix);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Uses the groups, light and buffer of the last Prepare, so that must have run this frame with the
// same camera.
void World::Draw(const engine::Engine& engine, const CameraView& camera, int x, int y, int width, int height) {
    const engine::Vec3 lf = light.direction;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, width, height);
    // glClear ignores the viewport and obeys the scissor, so this confines the clear to the given
    // rectangle.
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    // Uniforms belong to a program, so both lit programs are given the frame's values before
    // DrawGroups switches between them.
    for (const auto& [program, u] : lit) {
        glUseProgram(program);
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, camera.viewProjection.data());
        glUniformMatrix4fv(u.light, 1, GL_FALSE, lightMatrix.data());
        glUniform3f(u.sunDirection, lf.x, lf.y, lf.z);
        SetColor(u.sunColor, light.sun);
        SetColor(u.skyColor, light.sky);
        SetColor(u.groundColor, light.ground);
        SetColor(u.fogColor, light.fog);
        glUniform3f(u.fog, light.density, light.start, light.end);
        glUniform3f(u.eye, camera.eye.x, camera.eye.y, camera.eye.z);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    // Back to unit 0, where DrawGroups binds its textures; otherwise they would displace the
    // shadow map.
    glActiveTexture(GL_TEXTURE0);
    DrawGroups(groups, false, false);
    // Depth-tested, not written: the blended world after it still sees only the opaque depths.
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram);
    // Degrees times pi / 360 is half the angle in radians: 60 degrees gives a tangent of 0.577,
    // and 1.026 across at 16:9.
    float tanY = std::tan(camera.fieldOfView * 3.14159265f / 360), tanX = tanY * camera.aspect;
    // Scaled so that forward plus or minus both vectors points through the view's corners.
    engine::Vec3 r = camera.right * tanX, u = camera.up * tanY;
    glUniform3f(glGetUniformLocation(skyProgram, "uRight"), r.x, r.y, r.z);
    glUniform3f(glGetUniformLocation(skyProgram, "uUp"), u.x, u.y, u.z);
    glUniform3f(glGetUniformLocation(skyProgram, "uForward"), camera.forward.x, camera.forward.y, camera.forward.z);
    glUniform3f(glGetUniformLocation(skyProgram, "uSunDirection"), lf.x, lf.y, lf.z);
    SetColor(glGetUniformLocation(skyProgram, "uSunColor"), light.sun);
    SetColor(glGetUniformLocation(skyProgram, "uSkyColor"), light.sky);
    SetColor(glGetUniformLocation(skyProgram, "uGroundColor"), light.ground);
    SetColor(glGetUniformLocation(skyProgram, "uFogColor"), light.fog);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glBindVertexArray(0);

    glEnable(GL_BLEND);
    // Alpha has factors of its own so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
    // 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Runs after the sky so that see-through meshes blend over it, and with depth writes still off
    // so they do not hide one another.
    DrawGroups(groups, false, true);
    glDepthMask(GL_TRUE);
    effects.Draw(engine, camera);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE1);
    // The next DrawShadows renders into this texture, which must not be bound for sampling at the
    // same time.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace render
