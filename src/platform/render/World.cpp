#include "platform/render/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/render/Shaders.h"
#include "platform/render/Textures.h"

namespace render {

namespace {

constexpr int kShadowSize = 2048;
// The shadow map covers this many metres either side of the point 20 m ahead of the camera.
constexpr float kShadowReach = 45;
constexpr float kShadowAhead = 20;
constexpr engine::Color kNoMaterial{0.78f, 0.78f, 0.78f, 1};

// Where a texture scrolled by `offset` turns: its offset in whole turns taken away, 0 to 1.
float Fraction(float offset) {
    if (!std::isfinite(offset)) return 0;
    float f = offset - std::floor(offset);
    return f >= 1 ? 0 : f;
}

void SetColor(GLint at, const engine::Color& c) { glUniform3f(at, c.r, c.g, c.b); }

struct Light {
    engine::Vec3 direction;
    engine::Color sun, sky, ground, fog;
    float density, start, end;
};

Light LightOf(const engine::Environment* env) {
    engine::Environment fallback;
    const engine::Environment& e = env ? *env : fallback;
    engine::Vec3 d = engine::Normalized(e.sunDirection);
    if (d == engine::Vec3{}) d = engine::Normalized(fallback.sunDirection);
    float end = std::max(e.fogEnd, e.fogStart + 1);
    return {d, e.sunColor, e.skyColor, e.groundColor, e.fogColor, std::max(e.fogDensity, 0.0f), e.fogStart, end};
}

}  // namespace

// Flat quads are the ground: they take shadows and cast none; nor does anything see-through.
bool World::CastsShadow(const Group& g) { return !g.blended && g.mesh != int(engine::MeshShape::quad); }

CameraView CameraView::Of(const engine::Camera& camera, float aspect) {
    CameraView v;
    const engine::Node& node = camera.GetNode();
    engine::Quat q = node.WorldRotation();
    v.eye = node.WorldPosition();
    v.right = q.Rotate({1, 0, 0});
    v.up = q.Rotate({0, 1, 0});
    if (const auto* shake = node.GetComponent<engine::CameraShake>(); shake && shake->IsEnabled()) {
        engine::Vec3 o = shake->Offset();
        v.eye = v.eye + v.right * o.x + v.up * o.y;
    }
    v.forward = q.Rotate({0, 0, 1});
    v.fieldOfView = std::clamp(std::isfinite(camera.fieldOfView) ? camera.fieldOfView : 60.0f, 1.0f, 179.0f);
    v.nearClip = std::isfinite(camera.nearClip) && camera.nearClip > 0 ? camera.nearClip : 0.3f;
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
    if (c[3] <= 1e-6f) return false;
    x = (c[0] / c[3] + 1) / 2;
    y = (1 - c[1] / c[3]) / 2;
    return true;
}

World::World(Textures& textures) : textures(textures) {}

World::~World() {
    for (GpuMesh& m : meshes) m.Release();
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    for (GLuint p : {worldProgram, shadowProgram, skyProgram})
        if (p) glDeleteProgram(p);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
    if (shadowMap) glDeleteTextures(1, &shadowMap);
}

bool World::Init(std::string& why) {
    worldProgram = BuildProgram(kWorldVertex, kWorldFragment, why);
    if (worldProgram) shadowProgram = BuildProgram(kWorldVertex, kShadowFragment, why);
    if (shadowProgram) skyProgram = BuildProgram(kSkyVertex, kSkyFragment, why);
    if (!skyProgram || !effects.Init(why)) return false;
    glGenBuffers(1, &instanceBuffer);
    for (int i = 0; i < kMeshShapes; ++i) meshes[size_t(i)].Upload(BuildMesh(engine::MeshShape(i)), instanceBuffer);
    glGenVertexArrays(1, &skyVao);

    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    ++Made().textureImages;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) why = "the shadow map's framebuffer is incomplete";
    return complete;
}

void World::Scan(const engine::Node& node, float flash, const engine::Color* flashColor) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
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
                color = {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
                texture = textures.Of(material->texture);
            }
            ox = Fraction(material->offsetX);
            oy = Fraction(material->offsetY);
        }
        if (color.a <= 0) continue;
        if (flashColor && flash > 0) {
            const engine::Color& f = *flashColor;
            color = {color.r + (f.r - color.r) * flash, color.g + (f.g - color.g) * flash,
                     color.b + (f.b - color.b) * flash, color.a};
        }
        engine::Vec3 p = node.WorldPosition(), s = node.WorldScale();
        engine::Quat q = node.WorldRotation();
        Instance in{
            {p.x, p.y, p.z}, {s.x, s.y, s.z}, {q.x, q.y, q.z, q.w}, {color.r, color.g, color.b, color.a}, {ox, oy}};
        pending.push_back({int(r->mesh), texture, color.a < 1, in});
    }
    for (const auto& child : node.Children()) Scan(*child, flash, flashColor);
}

void World::DrawGroups(bool shadowPass, bool blended) {
    for (const Group& g : groups) {
        if (g.blended != blended) continue;
        if (shadowPass && !CastsShadow(g)) continue;
        const GpuMesh& mesh = meshes[size_t(g.mesh)];
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const GLsizei stride = sizeof(Instance);
        const size_t base = g.first * sizeof(Instance);
        const int sizes[5] = {3, 3, 4, 4, 2};
        size_t offset = base;
        for (GLuint a = 0; a < 5; ++a) {
            glVertexAttribPointer(3 + a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += size_t(sizes[a]) * sizeof(float);
        }
        if (!shadowPass) glBindTexture(GL_TEXTURE_2D, g.texture);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(g.count));
        ++drawCalls;
    }
    glBindVertexArray(0);
}

bool World::ShadowsChanged(const Mat4& light) {
    casters.clear();
    for (const Group& g : groups)
        if (CastsShadow(g))
            casters.insert(casters.end(), instances.begin() + ptrdiff_t(g.first),
                           instances.begin() + ptrdiff_t(g.first + g.count));
    // Bit for bit: the map drawn last stands only for the very same casters seen by the same light.
    bool same =
        shadowValid && std::memcmp(light.data(), shadowLight.data(), sizeof(float) * 16) == 0 &&
        casters.size() == shadowCasters.size() &&
        (casters.empty() || std::memcmp(casters.data(), shadowCasters.data(), casters.size() * sizeof(Instance)) == 0);
    if (same) return false;
    casters.swap(shadowCasters);
    shadowLight = light;
    shadowValid = true;
    return true;
}

void World::DrawShadows(const Mat4& light) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2, 4);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram, "uViewProjection"), 1, GL_FALSE, light.data());
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram, "uLight"), 1, GL_FALSE, light.data());
    DrawGroups(true, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++shadowPasses;
}

void World::Draw(const engine::Engine& engine, const CameraView& camera, int x, int y, int width, int height) {
    drawCalls = 0;
    pending.clear();
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) Scan(*root, 0, nullptr);
    // Opaque first, then by mesh and texture: one instanced draw for each run of the same pair.
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        if (a.blended != b.blended) return b.blended;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.texture < b.texture;
    });
    instances.clear();
    groups.clear();
    for (const Pending& p : pending) {
        if (groups.empty() || groups.back().mesh != p.mesh || groups.back().texture != p.texture ||
            groups.back().blended != p.blended)
            groups.push_back({p.mesh, p.texture, p.blended, instances.size(), 0});
        ++groups.back().count;
        instances.push_back(p.instance);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(), GL_STREAM_DRAW);

    Light light = LightOf(engine::Environment::Active(engine));
    engine::Vec3 focus = camera.eye + camera.forward * kShadowAhead;
    engine::Vec3 lf = light.direction;
    engine::Vec3 lr = engine::Normalized(engine::Cross({0, 1, 0}, lf));
    if (lr == engine::Vec3{}) lr = {1, 0, 0};
    engine::Vec3 lu = engine::Cross(lf, lr);
    Mat4 lightMatrix =
        Ortho(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1, 400) * ViewOf(focus - lf * 200, lr, lu, lf);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    if (ShadowsChanged(lightMatrix)) DrawShadows(lightMatrix);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glUseProgram(worldProgram);
    auto at = [&](const char* name) { return glGetUniformLocation(worldProgram, name); };
    glUniformMatrix4fv(at("uViewProjection"), 1, GL_FALSE, camera.viewProjection.data());
    glUniformMatrix4fv(at("uLight"), 1, GL_FALSE, lightMatrix.data());
    glUniform3f(at("uSunDirection"), lf.x, lf.y, lf.z);
    SetColor(at("uSunColor"), light.sun);
    SetColor(at("uSkyColor"), light.sky);
    SetColor(at("uGroundColor"), light.ground);
    SetColor(at("uFogColor"), light.fog);
    glUniform3f(at("uFog"), light.density, light.start, light.end);
    glUniform3f(at("uEye"), camera.eye.x, camera.eye.y, camera.eye.z);
    glUniform1f(at("uShadowTexel"), 1.0f / kShadowSize);
    glUniform1i(at("uTexture"), 0);
    glUniform1i(at("uShadow"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0);
    DrawGroups(false, false);
    // Depth-tested, not written: the blended world after it still sees only the opaque depths.
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram);
    float tanY = std::tan(camera.fieldOfView * 3.14159265f / 360), tanX = tanY * camera.aspect;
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
    glUseProgram(worldProgram);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawGroups(false, true);
    glDepthMask(GL_TRUE);
    effects.Draw(engine, camera);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace render
