/*
 * Plays a first-person soldier one frame at a time, by setting four input axes and tapping buttons
 * on screen. Step swaps an empty weapon, gathers the living enemies from the scene tree, keeps
 * those the camera could show, settles on one and turns its yaw and pitch errors into look-axis
 * values. The target, the angle scanned and the earliest next taps last from call to call; the
 * rest is read afresh. A true result makes Bot::Step return at once, so the tank bot leaves these
 * axes alone.
 */
#include "app/BotFirstPerson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/BotParts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Presentation.h"
#include "platform/kits/FirstPersonKit.h"

namespace app {

using engine::Engine;
using engine::Node;
using engine::Vec3;

namespace {

constexpr float kToDegrees = 180.0f / 3.14159265358979f;
constexpr float kAspect = 16.0f / 9.0f;
// Where it aims on a soldier, above its feet, and how wide a soldier is.
constexpr float kChestHeight = 1.2f;
constexpr float kHalfWidth = 0.3f;
constexpr float kScanRate = 0.6f;
constexpr double kTapGap = 0.1;

// The shortest signed turn from a to b in degrees, within -180 to 180. From 350 to 10 the
// remainder is -340, which wraps to 20, so the view does not swing the long way round.
float AngleTo(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Inside the camera's view: in front of it and within its field of view, at the window's 16:9.
bool InView(const engine::Camera& camera, Vec3 p) {
    const Node& eye = camera.GetNode();
    // Seen in the camera's own axes, z is the depth and x and y are the offsets from the view's
    // centre line.
    Vec3 local = eye.WorldRotation().Inverse().Rotate(p - eye.WorldPosition());
    if (local.z <= camera.nearClip || local.z >= camera.farClip) return false;
    // The field of view is taken as the full vertical angle. At 60 degrees and depth 10, a point
    // may lie 5.77 up or down and 10.26 to either side.
    float tanHalf = std::tan(camera.fieldOfView / 2 / kToDegrees);
    return std::fabs(local.y) <= local.z * tanHalf && std::fabs(local.x) <= local.z * tanHalf * kAspect;
}

void Enemies(Node& node, std::vector<FirstPersonKit::Enemy*>& out) {
    // An inactive node hides its whole subtree. The walk starts at the roots, so testing
    // ActiveSelf at each step is enough.
    if (node.IsDestroyed() || !node.ActiveSelf()) return;
    if (auto* enemy = node.GetComponent<FirstPersonKit::Enemy>(); enemy && !enemy->dead) out.push_back(enemy);
    for (const auto& child : node.Children()) Enemies(*child, out);
}

Node* Button(Engine& engine, const char* name) {
    for (const auto& root : engine.Roots())
        if (root->ActiveInHierarchy())
            if (Node* n = bot::FindNamed(*root, name); n && n->ActiveInHierarchy()) return n;
    return nullptr;
}

}  // namespace

bool FirstPersonBot::Step(Engine& engine) {
    FirstPersonKit::Player* player = FirstPersonKit::Player::Current.Get();
    if (!player || !player->GetNode().ActiveInHierarchy()) return false;
    float vertical = 0, mouseX = 0, mouseY = 0;
    // Captures by reference, so it sends the values as they stand when called. Each return below
    // must call it first, or the axes keep last frame's input.
    auto apply = [&] {
        engine.input.SetAxis("Vertical", vertical);
        engine.input.SetAxis("Horizontal", 0);
        engine.input.SetAxis("Mouse X", mouseX);
        engine.input.SetAxis("Mouse Y", mouseY);
    };
    const engine::Camera* camera = engine::Camera::Main(engine);
    if (player->dead || !camera) {
        apply();
        return true;
    }
    double now = engine.clock.UnscaledTime();

    // A gun with shots in hand.
    FirstPersonKit::Weapon* weapon = player->InHand();
    bool otherLoaded = false;
    for (const auto& w : player->weapons)
        if (auto* other = w ? w->GetComponent<FirstPersonKit::Weapon>() : nullptr; other && other != weapon)
            otherLoaded = otherLoaded || other->ammo > 0;
    // With every gun empty it keeps the one in hand instead of cycling for ever. A tap that fails
    // leaves nextSwitchTap as it was, so the next frame tries again.
    if ((!weapon || (weapon->ammo == 0 && otherLoaded)) && now >= nextSwitchTap) {
        Node* next = Button(engine, "WeaponBtn");
        if (next && bot::Tap(engine, next)) {
            engine.Print("[bot] switch " + next->Path());
            nextSwitchTap = now + kTapGap;
        }
    }

    // What the camera shows.
    Vec3 eye = player->EyePosition();
    std::vector<FirstPersonKit::Enemy*> enemies;
    for (const auto& root : engine.Roots()) Enemies(*root, enemies);
    auto seen = [&](const FirstPersonKit::Enemy& e) {
        Vec3 chest = e.GetNode().WorldPosition() + Vec3{0, kChestHeight, 0};
        if (!bot::Drawn(e.GetNode()) || !InView(*camera, chest)) return false;
        bot::SolidHit hit = bot::FirstSolid(engine, eye, chest, &player->GetNode(), &e.GetNode());
        return hit.collider == nullptr;
    };
    Node* keep = target.Get();
    Node* chosen = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (FirstPersonKit::Enemy* e : enemies) {
        if (!seen(*e)) continue;
        // The kept target wins even over a nearer enemy found earlier in the loop, so the aim does
        // not swing between two soldiers at similar distances.
        if (&e->GetNode() == keep) {
            chosen = keep;
            break;
        }
        float d = engine::Distance(eye, e->GetNode().WorldPosition());
        if (d < best) best = d, chosen = &e->GetNode();
    }
    SetTarget(engine, chosen);

    float dt = engine.clock.DeltaTime() > 0 ? engine.clock.DeltaTime() : 1.0f / 60;
    // Degrees a full stick turns in this frame. If that is 2, an error of 1 gives half stick and
    // an error of 10 is clamped to full.
    float rate = player->lookSpeed * dt;
    if (!chosen) {
        mouseX = kScanRate;
        scanned += kScanRate * rate;
        // The count keeps growing while nothing is seen, so after one full turn it walks and turns
        // together until an enemy shows.
        if (scanned >= 360) vertical = 1;
        apply();
        return true;
    }
    scanned = 0;
    Vec3 chest = chosen->WorldPosition() + Vec3{0, kChestHeight, 0};
    Vec3 to = chest - eye;
    float flat = std::hypot(to.x, to.z);
    float yawError = AngleTo(player->GetNode().WorldRotation().ToEuler().y, std::atan2(to.x, to.z) * kToDegrees);
    float pitchError = std::atan2(to.y, flat) * kToDegrees - player->pitch;
    mouseX = std::clamp(yawError / rate, -1.0f, 1.0f);
    mouseY = std::clamp(pitchError / rate, -1.0f, 1.0f);
    float reach = weapon ? weapon->range : 0;
    float distance = engine::Length(to);
    // It walks on to nine tenths of the range but may fire from the full range: with a range of 50
    // it fires from 50 and stops at 45. Without a weapon the reach is 0, so it keeps walking.
    if (distance > reach * 0.9f) vertical = 1;
    // On target when the crosshair falls within the soldier's width, with a margin for its walk.
    float tolerance = std::atan2(kHalfWidth * 0.6f, std::max(flat, 0.1f)) * kToDegrees;
    // The yaw tolerance narrows with distance, to about 1 degree at 10 units, while pitch is
    // allowed a fixed 3.
    bool onTarget = std::fabs(yawError) <= tolerance && std::fabs(pitchError) <= 3;
    if (weapon && onTarget && distance <= reach && weapon->Ready() && now >= nextFireTap) {
        if (bot::Tap(engine, Button(engine, "FireBtn"))) nextFireTap = now + 1.0 / 60;
    }
    apply();
    return true;
}

void FirstPersonBot::SetTarget(Engine& engine, Node* node) {
    // hadTarget tells a target whose Ref has gone null by itself from having had none, so that
    // loss still counts as a change.
    if (target.Get() == node && hadTarget == (node != nullptr)) return;
    target = node;
    hadTarget = node != nullptr;
    if (node) engine.Print("[bot] target " + node->Path());
}

}  // namespace app
