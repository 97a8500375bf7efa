/*
 * Turns the engine's particles and ground marks into a flat list of sprites and draws them all
 * with one instanced call. Collect works out the list for the clock's present time without
 * touching GL; Draw uploads it and blends it over the world already in the framebuffer. The order
 * of the list is the order of blending, so it decides what covers what. Init must have succeeded
 * before Draw is called.
 */
#include "platform/render/Particles.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/Shaders.h"
#include "platform/render/World.h"

namespace render {

namespace {

// Scorched sand: nearly black, a little brown, never wholly opaque.
constexpr float kMarkColor[3] = {0.06f, 0.05f, 0.04f};
constexpr float kMarkOpacity = 0.8f;
// Lifted off the ground so the ground's own depth does not hide it.
constexpr float kMarkLift = 0.03f;

// Corners from the vertex number (a strip of two triangles); ground marks lie along x and z.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec4 iCentre;
layout(location = 1) in vec4 iColor;
layout(location = 2) in float iFlat;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec3 right = mix(uRight, vec3(1.0, 0.0, 0.0), iFlat);
    vec3 up = mix(uUp, vec3(0.0, 0.0, 1.0), iFlat);
    vec3 p = iCentre.xyz + (right * c.x + up * c.y) * (0.5 * iCentre.w);
    vCorner = c;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// A soft round sprite: full in the middle, fading to nothing at the rim.
const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = dot(vCorner, vCorner);
    if (d >= 1.0) discard;
    float a = (1.0 - d) * (1.0 - d);
    fragColor = vColor * a;
}
)";

// Skips what could not be seen; `!(size > 0)` also turns away a NaN. An opacity of 0.5 stores
// colour (1, 0.5, 0) as (0.5, 0.25, 0) with alpha 0.5, which halves what lies behind; an additive
// sprite stores the same colour with alpha 0 and leaves the background whole.
void Add(std::vector<ParticleRenderer::Sprite>& out, engine::Vec3 at, float size, const engine::Color& c, bool additive,
         bool flat) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    if (!(size > 0) || a <= 0) return;
    out.push_back({{at.x, at.y, at.z},
                   size,
                   {std::max(c.r, 0.0f) * a, std::max(c.g, 0.0f) * a, std::max(c.b, 0.0f) * a, additive ? 0 : a},
                   flat ? 1.0f : 0.0f});
}

}  // namespace

// The names stay 0 until Init makes them, so an unused renderer makes no GL calls here.
ParticleRenderer::~ParticleRenderer() {
    if (program) glDeleteProgram(program);
    if (buffer) glDeleteBuffers(1, &buffer);
    if (vao) glDeleteVertexArrays(1, &vao);
}

bool ParticleRenderer::Init(std::string& why) {
    program = BuildProgram(kParticleVertex, kParticleFragment, why);
    if (!program) return false;
    // Room for a full pool and all marks; Collect's clear keeps it, so frames need not allocate
    // again.
    sprites.reserve(engine::ParticlePool::kCapacity + engine::ParticlePool::kMarks);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(Sprite);
    glEnableVertexAttribArray(0);
    // Takes four floats from `centre`, so `size` right behind it arrives as the shader's
    // iCentre.w. The two members must stay next to each other.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Sprite, centre)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Sprite, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Sprite, flat)));
    // One Sprite serves all four corners of its strip; the shader tells them apart by gl_VertexID.
    for (GLuint a = 0; a < 3; ++a) glVertexAttribDivisor(a, 1);
    glBindVertexArray(0);
    return true;
}

void ParticleRenderer::Collect(const engine::Engine& engine, std::vector<Sprite>& out) {
    out.clear();
    const double now = engine.clock.Time();
    const engine::ParticlePool& pool = engine.particles;
    // Marks go in first, as they lie on the ground beneath the particles.
    for (const engine::GroundMark& m : pool.Marks())
        if (float a = m.AlphaAt(now); a > 0)
            Add(out, m.position + engine::Vec3{0, kMarkLift, 0}, m.size,
                {kMarkColor[0], kMarkColor[1], kMarkColor[2], a * kMarkOpacity}, false, true);
    const auto& all = pool.Particles();
    engine::Particle::State s;
    // Goes over the pool twice, covering particles before additive ones: a covering sprite drawn
    // later would dim the glow behind it.
    for (bool additive : {false, true})
        for (size_t i = 0; i < pool.Used(); ++i)
            if (all[i].additive == additive && all[i].At(now, s))
                Add(out, s.position, s.size, s.color, additive, false);
}

void ParticleRenderer::Draw(const engine::Engine& engine, const CameraView& camera) {
    drawCalls = 0;
    Collect(engine, sprites);
    if (sprites.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Replaces the whole store each frame, so GL need not wait for a draw still reading the old
    // one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sprites.size() * sizeof(Sprite)), sprites.data(), GL_STREAM_DRAW);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE, camera.viewProjection.data());
    glUniform3f(glGetUniformLocation(program, "uRight"), camera.right.x, camera.right.y, camera.right.z);
    glUniform3f(glGetUniformLocation(program, "uUp"), camera.up.x, camera.up.y, camera.up.z);
    glEnable(GL_DEPTH_TEST);
    // Sprites are tested against the world's depth but write none, or the clear rim of a near one
    // would cut holes in those drawn after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(sprites.size()));
    ++drawCalls;
    glBindVertexArray(0);
    // glClear obeys the depth mask, so leaving it off would keep the next frame's depth from being
    // cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace render
