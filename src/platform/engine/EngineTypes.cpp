/*
 * Describes the built-in component types to the type registry and gives several of them their
 * run-time behaviour. The Describe functions pair public names with members, and
 * RegisterEngineTypes files the classes under the names that scene files use. Camera::Main and
 * Environment::Active share one walk over the engine's roots and survivors, which ends as soon as
 * the visitor is satisfied. Of the timed types, Animator adds up frame steps, ParticleSystem
 * compares its start with the clock, and NavAgent moves by the step it is handed.
 */
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/SceneLink.h"
#include "platform/engine/Widgets.h"

namespace engine {

void Text::Describe(ClassBuilder<Text>& c) {
    c.Configured("text", &Text::text)
        .Configured("fontSize", &Text::fontSize)
        .Configured("color", &Text::color)
        .Configured("alignment", &Text::alignment);
}

void Image::Describe(ClassBuilder<Image>& c) {
    c.Configured("sprite", &Image::sprite)
        .Configured("color", &Image::color)
        .Configured("fillMethod", &Image::fillMethod)
        .Configured("fillAmount", &Image::fillAmount)
        .Configured("raycastTarget", &Image::raycastTarget);
}

void RawImage::Describe(ClassBuilder<RawImage>& c) { c.Configured("texture", &RawImage::texture); }

void CanvasGroup::Describe(ClassBuilder<CanvasGroup>& c) { c.Configured("alpha", &CanvasGroup::alpha); }

void Button::Describe(ClassBuilder<Button>& c) {
    c.Configured("interactable", &Button::interactable)
        .Configured("raycastTarget", &Button::raycastTarget)
        .Configured("onClick", &Button::onClick)
        .Configured("normalColor", &Button::normalColor)
        .Configured("pressedColor", &Button::pressedColor)
        .Configured("disabledColor", &Button::disabledColor);
}

// Disabled wins over Pressed, even with holds above 0. As holds is a count, going from 2 to 1
// still reads Pressed.
ButtonState Button::State() const {
    if (!IsEnabled() || !interactable) return ButtonState::Disabled;
    return holds > 0 ? ButtonState::Pressed : ButtonState::Normal;
}

const Color& Button::Tint() const {
    switch (State()) {
        case ButtonState::Pressed: return pressedColor;
        case ButtonState::Disabled: return disabledColor;
        case ButtonState::Normal: break;
    }
    return normalColor;
}

// Returns whether the click was raised, not how its handlers fared. whyIgnored may be null and is
// written only when the press is ignored. A button both inactive and not interactable reports
// "inactive".
bool Button::Press(std::string* whyIgnored) {
    auto ignored = [&](const char* why) {
        if (whyIgnored) *whyIgnored = why;
        return false;
    };
    if (!GetNode().ActiveInHierarchy()) return ignored("inactive");
    if (!IsEnabled() || !interactable) return ignored("not interactable");
    onClick.Raise(*this, "onClick");
    return true;
}

void LinkText::Describe(ClassBuilder<LinkText>& c) { c.Configured("text", &LinkText::text); }

void AudioSource::Describe(ClassBuilder<AudioSource>& c) {
    c.Configured("clip", &AudioSource::clip)
        .Configured("volume", &AudioSource::volume)
        .Configured("loop", &AudioSource::loop)
        .Configured("playOnAwake", &AudioSource::playOnAwake)
        .Field("isPlaying", &AudioSource::isPlaying);
}

void AudioSource::Play() {
    if (!clip) return;
    isPlaying = true;
}

// Leaves isPlaying and the source's own clip alone. Unlike Play, it needs the source to be active
// and enabled.
void AudioSource::PlayOneShot(const ClipRef& c) {
    if (!c || !IsActiveAndEnabled()) return;
    GetEngine().Print("[audio] " + c.Name());
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioListener::Describe(ClassBuilder<AudioListener>&) {}

void MeshRenderer::Describe(ClassBuilder<MeshRenderer>& c) {
    c.Configured("mesh", &MeshRenderer::mesh).Configured("material", &MeshRenderer::material);
}

void Camera::Describe(ClassBuilder<Camera>& c) {
    c.Configured("fieldOfView", &Camera::fieldOfView)
        .Configured("nearClip", &Camera::nearClip)
        .Configured("farClip", &Camera::farClip);
}

namespace {

// Visits the enabled T of every active node, in tree order, until visit returns true; true then.
// The renderer asks every drawn frame, so it is a plain walk with nothing allocated.
template <class T, class Visit>
bool VisitShown(const Node& n, Visit& visit) {
    // Returning here drops the whole subtree, so testing each node's own flag is enough to skip
    // nodes under an inactive parent.
    if (!n.ActiveSelf() || n.IsDestroyed()) return false;
    if (T* c = n.GetComponent<T>(); c && c->IsEnabled() && visit(*c)) return true;
    for (const auto& child : n.Children())
        if (VisitShown<T>(*child, visit)) return true;
    return false;
}

// Roots come before survivors, so a match in the current scene is visited ahead of one on a
// kept-alive node.
template <class T, class Visit>
void VisitShown(const Engine& engine, Visit visit) {
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list)
            if (VisitShown<T>(*root, visit)) return;
}

}  // namespace

// The first shown camera tagged MainCamera wins, else the first shown one, else null. With an
// untagged A before a tagged B, first becomes A, the walk ends at B, and B is returned.
Camera* Camera::Main(const Engine& engine) {
    Camera *first = nullptr, *tagged = nullptr;
    VisitShown<Camera>(engine, [&](Camera& c) {
        if (!first) first = &c;
        if (c.GetNode().Tag() == "MainCamera") tagged = &c;
        return tagged != nullptr;
    });
    return tagged ? tagged : first;
}

void Environment::Describe(ClassBuilder<Environment>& c) {
    c.Configured("sunDirection", &Environment::sunDirection)
        .Configured("sunColor", &Environment::sunColor)
        .Configured("skyColor", &Environment::skyColor)
        .Configured("groundColor", &Environment::groundColor)
        .Configured("fogColor", &Environment::fogColor)
        .Configured("fogDensity", &Environment::fogDensity)
        .Configured("fogStart", &Environment::fogStart)
        .Configured("fogEnd", &Environment::fogEnd);
}

const Environment* Environment::Active(const Engine& engine) {
    const Environment* found = nullptr;
    // The address is never null, so the visitor returns true at once and the first shown
    // Environment ends the walk.
    VisitShown<Environment>(engine, [&](Environment& e) { return (found = &e) != nullptr; });
    return found;
}

// Gives this renderer a material that can be changed without touching the shared asset. Later
// calls return the same copy while material still points at it, so changes add up.
Material& MeshRenderer::OwnMaterial() {
    // A material put on the renderer since the last copy replaces it: the copy must be of what it wears.
    if (!own || material.asset != own.get()) {
        own = std::make_unique<Material>(material ? *material.asset : Material{});
        material.asset = own.get();
    }
    return *own;
}

// Covers the whole subtree, inactive nodes included, and overwrites whatever mix of enabled flags
// was there.
void SetRenderersEnabled(Node& node, bool enabled) {
    for (const auto& c : node.Components())
        if (auto* r = ComponentAs<MeshRenderer>(c.get()); r && r->IsAlive()) r->SetEnabled(enabled);
    for (const auto& child : node.Children()) SetRenderersEnabled(*child, enabled);
}

void AnimationEvent::Describe(RecordBuilder<AnimationEvent>& r) {
    r.Field("state", &AnimationEvent::state).Field("time", &AnimationEvent::time).Field("call", &AnimationEvent::call);
}

void Animator::Describe(ClassBuilder<Animator>& c) {
    c.Configured("state", &Animator::state).Configured("events", &Animator::events).Op("Play", &Animator::Play);
}

void Animator::Play(std::string stateName) {
    state = std::move(stateName);
    stateTime = 0;
}

void Animator::Update() {
    float before = stateTime;
    stateTime += Clock().DeltaTime();
    // An event fires when its time lies after before and no later than stateTime. Going from 0.25
    // to 0.5 fires an event at 0.5, while one at 0.25 belonged to the previous step. The case for
    // before == 0 admits an event at time 0, which 0 < 0 would rule out.
    for (const auto& e : events)
        if (e.state == state && (before < e.time || (before == 0 && e.time <= 0)) && stateTime >= e.time)
            e.call.Raise(*this, "events");
}

void ParticleSystem::Describe(ClassBuilder<ParticleSystem>& c) {
    c.Configured("duration", &ParticleSystem::duration)
        .Configured("loop", &ParticleSystem::loop)
        .Configured("playOnAwake", &ParticleSystem::playOnAwake)
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop);
}

void ParticleSystem::Play() {
    playing = true;
    startedAt = Clock().Time();
}

// Worked out from the clock on demand, with no countdown to update. With duration 2 and a start at
// 10, it is true at 11.9 and false at 12.
bool ParticleSystem::IsAlive() const {
    if (!playing) return false;
    // Over on the frame a wait of the same length would be due, whatever the rounding of the steps.
    return loop || Clock().Time() - startedAt < double(duration) - kTimeEpsilon;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void NavAgent::Describe(ClassBuilder<NavAgent>& c) {
    c.Configured("speed", &NavAgent::speed)
        .Configured("stoppingDistance", &NavAgent::stoppingDistance)
        .Field("hasDestination", &NavAgent::hasDestination)
        .Field("destination", &NavAgent::destination)
        .Op("SetDestination", &NavAgent::SetDestination);
}

// The straight-line distance, with stoppingDistance not taken off, so an agent that has arrived
// can still report more than 0. No destination also gives 0.
float NavAgent::RemainingDistance() const {
    return hasDestination ? Distance(GetNode().WorldPosition(), destination) : 0.0f;
}

void NavAgent::PhysicsStep(float dt) {
    if (!hasDestination) return;
    Vec3 pos = GetNode().WorldPosition();
    Vec3 to = destination - pos;
    float dist = Length(to);
    // Arrival leaves hasDestination set, so an agent moved out of range sets off again. With
    // stoppingDistance 0 or more, this return also keeps dist above 0 for the divisions below.
    if (dist <= stoppingDistance) return;
    float step = speed * dt;
    // The step is cut short at the stopping distance. With stoppingDistance 2 and a step of 3, a
    // dist of 10 moves 3/10 of the way, while a dist of 4 moves 2/4 and ends exactly 2 away.
    Vec3 next =
        step >= dist - stoppingDistance ? pos + to * ((dist - stoppingDistance) / dist) : pos + to * (step / dist);
    GetNode().SetWorldPosition(next);
    // Aiming at the agent's own height turns it towards the destination without tilting it up or
    // down.
    GetNode().LookAt({destination.x, next.y, destination.z});
}

void Rigidbody::Describe(ClassBuilder<Rigidbody>& c) {
    c.Configured("freezeRotation", &Rigidbody::freezeRotation).Configured("isKinematic", &Rigidbody::isKinematic);
}

// A hook's "component" entry is matched against registered names, so renaming one here breaks the
// scene files that use it.
void RegisterEngineTypes(TypeRegistry& r) {
    r.Register<Text>("Text");
    r.Register<Image>("Image");
    r.Register<RawImage>("RawImage");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Canvas>("Canvas");
    r.Register<RectLayout>("RectLayout");
    r.Register<Button>("Button");
    r.Register<LinkText>("LinkText");
    r.Register<SceneLink>("SceneLink");
    r.Register<AudioSource>("AudioSource");
    r.Register<AudioListener>("AudioListener");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Camera>("Camera");
    r.Register<Environment>("Environment");
    r.Register<Animator>("Animator");
    r.Register<ParticleSystem>("ParticleSystem");
    r.Register<NavAgent>("NavAgent");
    r.Register<Rigidbody>("Rigidbody");
    r.Register<Collider>("Collider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<BoxCollider>("BoxCollider");
}

}  // namespace engine
