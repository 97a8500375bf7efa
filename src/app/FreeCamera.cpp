/*
 * Switches the shown camera between its followers and a CameraController. Starting a flight saves
 * the camera's local pose, disables the enabled followers on the node and its ancestors, then
 * enables the controller; ending it undoes this from the saved state. Flying decides which half of
 * Toggle runs, so the camera and controller references have to be set together.
 */
#include "app/FreeCamera.h"

#include <functional>

#include "missions/CameraController.h"
#include "missions/CameraOrbit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Presentation.h"
#include "platform/kits/TankKit.h"

namespace app {

namespace {

// dynamic_cast also accepts classes derived from these two.
bool IsFollower(const engine::Component& c) {
    return dynamic_cast<const TankKit::MainCamera*>(&c) || dynamic_cast<const CameraOrbit*>(&c);
}

// Depth first, a node before its children, and the scene's roots before the survivors. An inactive
// node hides its whole subtree, and a disabled follower does not count.
engine::Node* FirstWithFollower(const engine::Engine& engine) {
    std::function<engine::Node*(engine::Node&)> search = [&](engine::Node& n) -> engine::Node* {
        if (!n.ActiveInHierarchy()) return nullptr;
        for (const auto& c : n.Components())
            if (c->IsAlive() && c->IsEnabled() && IsFollower(*c)) return &n;
        for (const auto& child : n.Children())
            if (engine::Node* f = search(*child)) return f;
        return nullptr;
    };
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list)
            if (engine::Node* f = search(*root)) return f;
    return nullptr;
}

}  // namespace

engine::Node* FreeCamera::MainCameraNode(const engine::Engine& engine) {
    if (engine::Camera* main = engine::Camera::Main(engine)) return &main->GetNode();
    if (engine::Node* follower = FirstWithFollower(engine)) return follower;
    return engine.Find("Main Camera");
}

// All three must hold: a controller left disabled on the camera after a flight is not flying.
bool FreeCamera::Flying() const { return camera && controller && controller->IsEnabled(); }

std::string FreeCamera::Toggle(engine::Engine& engine) {
    if (Flying()) {
        controller->SetEnabled(false);
        // A follower may have been destroyed during the flight, so each reference is tested before
        // use.
        for (auto& f : followers)
            if (f) f->SetEnabled(true);
        followers.clear();
        camera->SetLocalPosition(position);
        camera->SetLocalRotation(rotation);
        camera = nullptr;
        return "window: the camera is back (F8 flies it again)";
    }
    // Drops references left from a flight that did not end through the branch above.
    followers.clear();
    engine::Node* node = MainCameraNode(engine);
    camera = node;
    if (!node) return "window: no camera to fly";
    // The pose is relative to the parent and has to be saved before the controller can move the
    // node.
    position = node->LocalPosition();
    rotation = node->LocalRotation();
    // The chase camera may sit on a rig above the camera itself, so the whole chain stops following.
    for (engine::Node* n = node; n; n = n->Parent())
        for (const auto& c : n->Components())
            if (c->IsAlive() && c->IsEnabled() && IsFollower(*c)) {
                // Only followers that were enabled are recorded, so one already off stays off when
                // the view is given back.
                followers.emplace_back(c.get());
                c->SetEnabled(false);
            }
    // A controller already on the node keeps its own speed and sensitivities; the constants go
    // only to one added here, which stays on the node for later flights.
    CameraController* flyer = node->GetComponent<CameraController>();
    if (!flyer) {
        flyer = &node->AddComponent<CameraController>();
        flyer->speed = kSpeed;
        flyer->xSensitivity = kSensitivity;
        flyer->ySensitivity = kSensitivity;
    }
    flyer->SetEnabled(true);
    controller = flyer;
    return "window: free camera on \"" + node->Path() + "\" (F8 gives the view back)";
}

}  // namespace app
