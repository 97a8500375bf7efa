#include "platform/kits/WeaponKit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Shapes.h"
#include "platform/store/PrefStore.h"

const engine::ValueType& engine::ValueTraits<WeaponKit::TemplateName>::Type() {
    static ValueType t{ValueKind::Template, "the name of a template of the scene"};
    return t;
}

engine::json engine::ValueTraits<WeaponKit::TemplateName>::Write(const WeaponKit::TemplateName& v) { return v.name; }

bool engine::ValueTraits<WeaponKit::TemplateName>::Read(const json& j, WeaponKit::TemplateName& out, ReadContext& ctx) {
    if (!j.is_string()) return ctx.Error(Type().expected, j), false;
    std::string name = j.get<std::string>();
    if (!ctx.FindTemplate(name)) {
        ctx.ErrorMessage("expected " + Type().expected + ", found \"" + EscapeText(name) +
                         "\", which it does not define");
        return false;
    }
    out.name = std::move(name);
    return true;
}

namespace WeaponKit {

namespace {

template <class F>
void ForEachCollider(const engine::Node& node, F&& f) {
    for (const auto& c : node.Components())
        if (auto* collider = engine::ComponentAs<engine::Collider>(c.get()); collider && collider->IsAlive())
            f(*collider);
    for (const auto& child : node.Children()) ForEachCollider(*child, f);
}

bool HasCollider(const engine::Node& node) {
    for (const auto& c : node.Components())
        if (engine::ComponentAs<engine::Collider>(c.get()) && c->IsAlive()) return true;
    return false;
}

bool IsSolid(const engine::Node& node) {
    for (const auto& c : node.Components())
        if (auto* collider = engine::ComponentAs<engine::Collider>(c.get());
            collider && collider->IsAlive() && !collider->isTrigger && collider->IsActiveAndEnabled())
            return true;
    return false;
}

// Whether node is root or lies under it.
bool Contains(const engine::Node& root, const engine::Node& node) {
    for (const engine::Node* n = &node; n; n = n->Parent())
        if (n == &root) return true;
    return false;
}

// How far a swept projectile goes past the point where it first touches what it hits, so the
// contact is found despite rounding.
constexpr float kReachInto = 1e-3f;

bool Touching(const engine::Collider& a, const engine::Collider& b) {
    engine::Shape sa = a.WorldShape(), sb = b.WorldShape();
    return engine::Overlaps(engine::Bounds(sa), engine::Bounds(sb)) && engine::Overlaps(sa, sb);
}

}  // namespace

void Damage::Describe(engine::ClassBuilder<Damage>& c) {
    c.Configured("damage", &Damage::damage).Configured("hitSound", &Damage::hitSound);
}

void Damage::PlayHit(engine::Node& hit) const {
    if (auto* flash = hit.GetComponent<engine::HitFlash>(); flash && flash->IsEnabled()) flash->Flash();
    if (!hitSound) return;
    if (auto* source = hit.GetComponent<engine::AudioSource>()) source->PlayOneShot(hitSound);
}

void Projectile::Describe(engine::ClassBuilder<Projectile>& c) {
    c.Configured("speed", &Projectile::speed)
        .Configured("lifeTime", &Projectile::lifeTime)
        .Field("age", &Projectile::age)
        .Field("shooter", &Projectile::shooter)
        .Field("spent", &Projectile::spent)
        .Configured("hitEffect", &Projectile::hitEffect);
}

void Projectile::Awake() {
    // A projectile is a moving trigger whatever its template says: solid, it would push nothing and
    // hear nothing from other solids.
    ForEachCollider(GetNode(), [](engine::Collider& c) {
        c.isTrigger = true;
        c.moving = true;
    });
}

void Projectile::Launch(engine::Node* shooterNode) {
    shooter = shooterNode;
    direction = GetNode().Forward();
    flying = true;
    if (!shooterNode) return;
    // Started inside its shooter, it would enter the shooter's trigger at once; it waits until clear.
    ForEachCollider(GetNode(), [&](engine::Collider& c) {
        if (!c.IsEnabled()) return;
        held.push_back(&c);
        c.SetEnabled(false);
    });
    if (!OverlapsShooter()) Release();
}

bool Projectile::IsShooter(const engine::Node& node) const {
    const engine::Node* s = shooter.Get();
    return s && Contains(*s, node);
}

bool Projectile::OverlapsShooter() const {
    const engine::Node* s = shooter.Get();
    if (!s || !s->ActiveInHierarchy()) return false;
    bool overlap = false;
    for (const auto& mine : held) {
        const engine::Collider* m = mine.Get();
        if (!m) continue;
        ForEachCollider(*s, [&](engine::Collider& theirs) {
            if (!overlap && theirs.IsActiveAndEnabled() && Touching(*m, theirs)) overlap = true;
        });
        if (overlap) return true;
    }
    return false;
}

void Projectile::Release() {
    for (const auto& c : held)
        if (engine::Collider* collider = c.Get()) collider->SetEnabled(true);
    held.clear();
}

bool Projectile::Ended() const { return spent || age >= double(lifeTime) - engine::kTimeEpsilon; }

void Projectile::PhysicsStep(float dt) {
    if (Ended()) return;
    age += dt;
    if (!flying) {
        direction = GetNode().Forward();
        flying = true;
    }
    engine::Node& node = GetNode();
    const float length = speed * dt;
    float travel = length;
    // Swept, so it never skips over what lies on its path between two steps: it stops just inside
    // the first thing it may hit, and this step's contacts do the rest. Not while it is still
    // leaving its shooter: off, it would wait there for a contact that never comes.
    if (held.empty() && length > 0)
        if (std::optional<float> hit = FirstOnPath(length)) travel = std::min(length, *hit + kReachInto);
    node.SetWorldPosition(node.WorldPosition() + direction * travel);
    if (!held.empty() && !OverlapsShooter()) Release();
}

bool Projectile::Stops(const engine::Node& node) const {
    return !IsShooter(node) && (IsSolid(node) || (IsTarget && IsTarget(node)));
}

std::optional<float> Projectile::FirstOnPath(float length) const {
    std::optional<float> first;
    const engine::Node& self = GetNode();
    auto accept = [&](const engine::Collider& c) { return !Contains(self, c.GetNode()) && Stops(c.GetNode()); };
    ForEachCollider(self, [&](engine::Collider& mine) {
        if (!mine.IsActiveAndEnabled()) return;
        std::optional<engine::RaycastHit> hit =
            GetEngine().physics.ShapeCast(mine.WorldShape(), direction, length, true, accept);
        if (hit && (!first || hit->distance < *first)) first = hit->distance;
    });
    return first;
}

void Projectile::OnTriggerEnter(engine::Collider& other) {
    if (spent) return;
    const engine::Node& node = other.GetNode();
    if (!Stops(node)) return;
    // Removed only after every contact of this step has been delivered, so the node it hit hears
    // about it whichever side the engine tells first; switching its colliders off keeps it from
    // hitting a second node in the same step.
    spent = true;
    ForEachCollider(GetNode(), [](engine::Collider& c) { c.SetEnabled(false); });
    if (engine::Node* effect = hitEffect.Get())
        for (const auto& c : effect->Components())
            if (auto* sparks = dynamic_cast<engine::ParticleSystem*>(c.get()); sparks && c->IsAlive()) sparks->Play();
}

void Projectile::Update() {
    // After the step's contacts, so a shot that reaches a wall on its last step still hits it.
    if (Ended()) GetNode().Destroy();
}

void GunLauncher::Describe(engine::ClassBuilder<GunLauncher>& c) {
    c.Configured("ammoCount", &GunLauncher::ammoCount)
        .Configured("unlimitedAmmo", &GunLauncher::unlimitedAmmo)
        .Configured("fireRate", &GunLauncher::fireRate)
        .Configured("projectile", &GunLauncher::projectile)
        .Configured("muzzle", &GunLauncher::muzzle)
        .Configured("shooter", &GunLauncher::shooter)
        .Configured("WeaponName", &GunLauncher::WeaponName)
        .Configured("Ch_Type", &GunLauncher::Ch_Type)
        .Configured("shotSound", &GunLauncher::shotSound)
        .Field("lastShotFired", &GunLauncher::lastShotFired)
        .Field("shots", &GunLauncher::shots)
        .Op("Fire", &GunLauncher::Fire)
        .Op("IsEmpty", &GunLauncher::IsEmpty)
        .Op("Range", &GunLauncher::Range)
        .Check(&GunLauncher::CheckSound);
}

void GunLauncher::CheckSound(const GunLauncher& gun, engine::ReadContext& ctx) {
    if (!gun.shotSound || gun.SoundSource()) return;
    ctx.ErrorMessage("expected an AudioSource on the launcher's node or a node above it, found none: its shotSound \"" +
                     engine::EscapeText(gun.shotSound.Name()) + "\" has nothing to play on");
}

engine::AudioSource* GunLauncher::SoundSource() const {
    for (const engine::Node* n = &GetNode(); n; n = n->Parent())
        if (auto* source = n->GetComponent<engine::AudioSource>()) return source;
    return nullptr;
}

void GunLauncher::MirrorStore() { ammoCount = Prefs().GetInt(GlobalClass::KeyOf(WeaponName), 0); }

void GunLauncher::Start() {
    // The game's ammunition rule: an enemy gun has its own supply, a player gun the saved one.
    if (Ch_Type == GlobalClass::CharacterType::Enemy)
        ammoCount = 10000;
    else
        MirrorStore();
}

void GunLauncher::OnEnable() {
    // A gun just switched to shows its count before its first frame.
    if (Ch_Type == GlobalClass::CharacterType::Player) MirrorStore();
}

void GunLauncher::Update() {
    // Pick-ups show up at once: the count always mirrors the store.
    if (Ch_Type == GlobalClass::CharacterType::Player) MirrorStore();
}

float GunLauncher::Cooldown() const {
    // Compared in float, the rate's own precision: 0.1f is a little over 0.1, and six frames of
    // 1/60 s must still make the interval.
    float wait = fireRate - float(Clock().Time() - lastShotTime);
    return wait > 0 ? wait : 0.0f;
}

bool GunLauncher::Fire() {
    lastShotFired = false;
    if (!IsActiveAndEnabled() || Clock().TimeScale() <= 0) return false;
    if (IsEmpty() || Cooldown() > 0) return false;
    if (projectile.name.empty()) throw std::runtime_error("no projectile template set on " + GetNode().Path());

    engine::Node& from = MuzzleNode();
    engine::Node& shot = GetEngine().Instantiate(projectile.name, from.WorldPosition(), from.WorldRotation());
    if (auto* p = shot.GetComponent<Projectile>()) p->Launch(&ShooterNode());

    lastShotTime = Clock().Time();
    lastShotFired = true;
    ++shots;
    if (!unlimitedAmmo) --ammoCount;
    if (Ch_Type == GlobalClass::CharacterType::Player) {
        std::string_view key = GlobalClass::KeyOf(WeaponName);
        int stored = Prefs().GetInt(key, 0);
        if (stored >= 1) Prefs().SetInt(key, stored - 1);
    }
    if (shotSound)
        if (engine::AudioSource* source = SoundSource()) source->PlayOneShot(shotSound);
    return true;
}

float GunLauncher::Range() const {
    const engine::TemplateDesc* t = projectile.name.empty() ? nullptr : GetEngine().FindTemplate(projectile.name);
    if (!t) return 0;
    // Read from the template's description: a copy made only to measure would run its lifecycle.
    Projectile defaults;
    float speed = defaults.speed, life = defaults.lifeTime;
    for (const auto& c : t->root.components) {
        if (!c.cls || c.cls->type != typeid(Projectile)) continue;
        if (const auto* v = c.Field("speed"); v && v->is_number()) speed = v->get<float>();
        if (const auto* v = c.Field("lifeTime"); v && v->is_number()) life = v->get<float>();
    }
    return speed * life;
}

engine::Node& GunLauncher::MuzzleNode() const { return muzzle ? *muzzle : GetNode(); }

engine::Node& GunLauncher::ShooterNode() const {
    if (shooter) return *shooter;
    engine::Node* holder = &GetNode();
    for (engine::Node* n = &GetNode(); n; n = n->Parent())
        if (HasCollider(*n)) holder = n;
    return *holder;
}

void WeaponController::Describe(engine::ClassBuilder<WeaponController>& c) {
    c.Configured("launchers", &WeaponController::launchers)
        .Configured("currentIndex", &WeaponController::currentIndex)
        .Configured("hideUnused", &WeaponController::hideUnused)
        .Op("Select", &WeaponController::Select)
        .Op("Launch", &WeaponController::Launch);
}

void WeaponController::Start() { Select(currentIndex); }

void WeaponController::Select(int index) {
    currentIndex = index >= 0 && size_t(index) < launchers.size() ? index : 0;
    for (size_t i = 0; i < launchers.size(); ++i) {
        GunLauncher* l = launchers[i].Get();
        if (!l) continue;
        bool current = int(i) == currentIndex;
        l->SetEnabled(current);
        if (current)
            l->GetNode().SetActive(true);
        else if (hideUnused && !Contains(l->GetNode(), GetNode()))
            l->GetNode().SetActive(false);
    }
}

bool WeaponController::Launch() { return Current().Fire(); }

GunLauncher& WeaponController::Current() const { return *launchers.at(size_t(currentIndex)); }

}  // namespace WeaponKit
