#include "platform/engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Presentation.h"

namespace engine {

namespace {

// More than this many births in one frame from one system are not worth drawing.
constexpr int kMostPerFrame = 256;
constexpr float kMarkFade = 8;  // a ground mark's last seconds, in which it fades

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

Vec3 RandomUnit(Random& rng) {
    // Uniform on the sphere: a height and an angle around it.
    float z = rng.Range(-1.0f, 1.0f), a = rng.Range(0.0f, 6.2831853f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

}  // namespace

bool Particle::At(double time, State& out) const {
    double age = time - born;
    if (age < 0 || !(life > 0) || age >= life) return false;
    float t = float(age), k = float(age / life);
    // Drag slows it along the way; with none it flies on straight.
    float travel = drag > 1e-4f ? (1 - std::exp(-drag * t)) / drag : t;
    out.position = origin + velocity * travel;
    out.position.y -= 0.5f * gravity * t * t;
    out.size = size + (endSize - size) * k;
    out.color = Mix(color, endColor, k);
    return true;
}

float GroundMark::AlphaAt(double time) const {
    double age = time - made;
    if (size <= 0 || age < 0 || age >= ParticlePool::kMarkLife) return 0;
    double left = ParticlePool::kMarkLife - age;
    return left >= kMarkFade ? 1.0f : float(left / kMarkFade);
}

ParticlePool::ParticlePool(uint64_t seed) : particles(kCapacity) {
    for (Particle& p : particles) p.life = 0;
    Seed(seed);
}

// A stream apart from the game's generator of the same seed.
void ParticlePool::Seed(uint64_t seed) { rng.Seed(seed ^ 0x9e3779b97f4a7c15ull); }

Particle& ParticlePool::Add() {
    Particle& p = particles[next];
    next = (next + 1) % kCapacity;
    used = std::min(used + 1, kCapacity);
    return p;
}

void ParticlePool::Mark(double time, Vec3 position, float size) {
    marks[nextMark] = {time, position, size};
    nextMark = (nextMark + 1) % kMarks;
}

void ParticlePool::Clear() {
    for (Particle& p : particles) p.life = 0;
    marks.fill({});
    next = used = nextMark = 0;
}

void ParticleSystem::Play() {
    playing = true;
    startedAt = Clock().Time();
    owed = 0;
    last = GetNode().WorldPosition();
    const Vec3 here = last;
    Emit(std::clamp(burst, 0, kMostPerFrame), here, here, 0);
    if (scorch > 0 && std::isfinite(scorch))
        GetEngine().particles.Mark(startedAt, here - Vec3{0, Finite(scorchDepth, 0), 0}, scorch);
}

void ParticleSystem::OnEnable() {
    last = GetNode().WorldPosition();
    if (playOnAwake) Play();
}

void ParticleSystem::LateUpdate() {
    Vec3 now = GetNode().WorldPosition();
    Vec3 before = last;
    last = now;
    const double time = Clock().Time();
    const float dt = Clock().DeltaTime();
    // Alive when the frame began, so the frame at whose end it is over still emits its share; and
    // only for the part of the frame since it started (a burst covers the moment it starts).
    const bool alive = playing && (loop || time - dt - startedAt < double(duration) - kTimeEpsilon);
    const float span = float(std::min(double(dt), time - startedAt));
    if (!alive || !(span > 0)) return;
    float moved = Distance(before, now);
    float due = owed + std::max(Finite(rate, 0), 0.0f) * span + std::max(Finite(ratePerMetre, 0), 0.0f) * moved;
    int count = int(std::min(due, float(kMostPerFrame)));
    owed = count < kMostPerFrame ? due - float(count) : 0;
    Emit(count, before, now, span);
}

// `count` particles born along the frame that just ran, from `from` to `to` over `span` seconds, so
// a moving emitter leaves an even trail rather than a clump where each frame ended.
void ParticleSystem::Emit(int count, Vec3 from, Vec3 to, float span) {
    if (count <= 0) return;
    ParticlePool& pool = GetEngine().particles;
    Random& rng = pool.Rng();
    const double now = Clock().Time();
    const Quat turn = GetNode().WorldRotation();
    Vec3 aim = Normalized(turn.Rotate(direction));
    if (aim == Vec3{}) aim = {0, 1, 0};
    const float wide = std::clamp(Finite(spread, 1), 0.0f, 1.0f);
    const float reach = std::max(Finite(radius, 0), 0.0f);
    for (int i = 0; i < count; ++i) {
        float f = float(i + 1) / float(count);
        Particle& p = pool.Add();
        Vec3 offset;
        if (reach > 0) {
            if (shape == EmitShape::disc) {
                float r = reach * std::sqrt(rng.Range(0.0f, 1.0f)), a = rng.Range(0.0f, 6.2831853f);
                offset = {r * std::cos(a), 0, r * std::sin(a)};
            } else {
                offset = RandomUnit(rng) * (reach * std::cbrt(rng.Range(0.0f, 1.0f)));
            }
        }
        Vec3 heading = Normalized(aim * (1 - wide) + RandomUnit(rng) * wide);
        if (heading == Vec3{}) heading = aim;
        p.born = now - double(span) * double(1 - f);
        p.origin = from + (to - from) * f + offset;
        p.velocity = heading * (Finite(speed, 0) * rng.Range(0.5f, 1.0f));
        p.life = std::max(Finite(lifetime, 0), 0.0f) * rng.Range(0.75f, 1.25f);
        float grow = rng.Range(0.8f, 1.2f);
        p.size = Finite(size, 0) * grow;
        p.endSize = Finite(endSize, 0) * grow;
        p.color = color;
        p.endColor = endColor;
        p.gravity = Finite(gravity, 0);
        p.drag = std::max(Finite(drag, 0), 0.0f);
        p.additive = additive;
    }
}

}  // namespace engine
