#pragma once

// The bot: plays a tank mission as a simple player would, for `autoplay SECONDS` in the runner and
// F9 in the window; in an on-foot shooting level it plays in first person (BotFirstPerson.h). It acts only through a
// player's inputs (the "Vertical", "Horizontal" and "Mouse X" axes, and clicks at the centre of buttons on screen,
// hit-tested first so that it presses only the button it means), and it reads the world only as a player's eyes would:
//  - the field: nodes active in hierarchy, drawn by an enabled MeshRenderer (on the node or under
//    it), inside the main camera's view extent (ViewExtent below);
//  - the mini-map: MiniMapKit::MapMarker::ShownMarkers;
//  - the screen: labels, bars, buttons and panels that are active and on screen.
// It also knows its own tank as its driver does: its speed, the way the hull and turret face, how
// fast they turn, which gun is in hand, how far that gun reaches and when it can fire again.
//
// Policy, one goal at a time, printed as "[bot] KIND PATH" whenever the goal changes:
//  - refuel: the fuel bar reads low (at most kLowFuel) and a refill point has been seen; it drives
//    onto the point, stops there until the bar is full, and taps the refill prompt when one shows;
//  - pickup: a pick-up is seen; it drives onto it and taps the pick button when the panel shows;
//  - target: otherwise the nearest living target of the map (kept until it dies); it closes to a
//    firing position within the gun's range with a clear line, and stops there.
// Whatever the goal, the turret turns toward the target and the fire button is tapped when the
// target is seen, in range, roughly aimed and not behind a solid. Steering goes straight at the goal
// unless a solid lies on the way (three casts, the body's width apart), then by a corner of that
// solid's bounds, widened by the body. When the tank stays at a standstill while pushing, it backs
// up turning, each time the other way. A goal that comes no closer for kGiveUpSeconds is given up
// ("[bot] giveup PATH") and left aside while another goal remains. Ammunition: it holds the last
// launcher whose label shows shots left; launcher 0 never runs out whatever its label reads; a
// switch is a tap on that launcher's button ("[bot] switch PATH").
//
// On foot, in a scene with a ThirdPersonKit soldier, it walks instead (BotThirdPerson.cpp): it
// touches a "TouchHint" once, walks onto the pick-ups it sees and then to the "Destination" it sees.
//
// When it acts: while the time scale is 1, or while a hint overlay is up, which it taps away
// ("[bot] hint PATH"). At any other time (pause, end panels, offers) it lets go of the sticks and
// waits; it never taps pause or resume, and it picks up again when the time scale is back to 1. It
// draws nothing from the engine's random generator and breaks ties by tree order, so a run with
// the bot is the same run every time. It presses no key.
//
// What the scenes must follow for the bot to play them:
//  - the dashboard is a node named "Dashboard" under a screen canvas (or the canvas itself); under
//    it, by node name: the fire button "FireBtn", the pick button "PickBtn" (shown with the pick
//    panel), one button per launcher "Weapon1".."Weapon5" for launchers 0..4, each holding a Text
//    whose digits are that kind's count, the fuel gauge "FuelBar" (an Image whose fill is the tank's
//    fuel, 1 full) and, where a refill point asks for a tap, its prompt "RefillBtn";
//  - targets carry a MapMarker of kind "enemy" or "base", and are drawn (a MeshRenderer on the
//    target's node or under it) to be fired at;
//  - pick-ups are tagged "Pickup" and refill points "Refill", seen when drawn inside the view; or
//    they carry a MapMarker of kind "pickup" or "refill", seen anywhere on the map. Refill points
//    once seen are remembered;
//  - a hint overlay or a briefing is a node tagged "Hint" holding exactly one interactable button
//    (the node itself or one under it): the bot taps that button. End panels, offers and the pause
//    panel carry no such tag, so the bot waits at them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BotFirstPerson.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Collider;
class Engine;
class Node;
}  // namespace engine

namespace TankKit {
class MainCamera;
class TankController;
}  // namespace TankKit

namespace WeaponKit {
class WeaponController;
}

namespace app {

// What the main camera shows of the field, seen from above: a 16:9 rectangle centred on the
// camera's target, world x across and world z up the screen, as deep as kViewDepthPerDistance times
// the camera's distance. The window draws the same rectangle.
struct ViewExtent {
    static constexpr float kViewDepthPerDistance = 5;
    static constexpr float kAspect = 16.0f / 9.0f;

    engine::Vec3 center;
    float halfWidth = 0, halfDepth = 0;

    static ViewExtent Of(const TankKit::MainCamera& camera);
    // The extent of the first active, enabled MainCamera with a target, in tree order.
    static std::optional<ViewExtent> Main(const engine::Engine& engine);
    bool Contains(engine::Vec3 p) const;
};

class Bot {
   public:
    static constexpr float kLowFuel = 0.25f;
    static constexpr double kGiveUpSeconds = 15;

    // Looks at the screen and the field as they stand and queues the input of the next frame.
    // Call it once per frame, right before Engine::Frame.
    void Step(engine::Engine& engine);
    // Lets go of the sticks. Call it when the bot stops playing.
    void Release(engine::Engine& engine);

   private:
    enum class GoalKind { None, Target, Pickup, Refuel };
    struct Goal {
        GoalKind kind = GoalKind::None;
        engine::Ref<engine::Node> node;
    };
    // One frame's look at the tank, the screen and the field.
    struct Sight {
        TankKit::TankController* tank = nullptr;
        engine::Node* body = nullptr;  // the tank's node
        WeaponKit::WeaponController* weapons = nullptr;
        std::optional<ViewExtent> view;
        engine::Node* dashboard = nullptr;
        float fuel = -1;  // the fuel bar's fill; -1 when there is none on screen
        std::vector<engine::Node*> targets, pickups;
    };
    struct Sticks {
        float vertical = 0, horizontal = 0, mouseX = 0;
    };

    bool TapHint(engine::Engine& engine);
    // On foot (BotThirdPerson.cpp): walks the soldier when the scene has one; false when it has none.
    bool StepOnFoot(engine::Engine& engine);
    Sight Look(engine::Engine& engine);
    void TapDashboard(engine::Engine& engine, const Sight& s);
    void ChooseGoal(engine::Engine& engine, const Sight& s);
    void SetGoal(engine::Engine& engine, GoalKind kind, engine::Node* node);
    void GiveUp(engine::Engine& engine);
    void Drive(engine::Engine& engine, const Sight& s, Sticks& sticks);
    void AimAndFire(engine::Engine& engine, const Sight& s, Sticks& sticks);
    engine::Vec3 SteerPoint(const engine::Engine& engine, const Sight& s, engine::Vec3 goal);
    engine::Node* AimTarget(const Sight& s) const;
    bool GivenUp(const engine::Node* node) const;
    void Apply(engine::Engine& engine, const Sticks& sticks);

    // The on-foot shooting levels' play (BotFirstPerson.cpp).
    FirstPersonBot firstPerson;
    struct OnFoot;
    std::shared_ptr<OnFoot> onFoot;

    Goal goal;
    std::vector<engine::Ref<engine::Node>> givenUp;
    std::vector<engine::Ref<engine::Node>> refills;  // refill points seen so far
    bool refuelling = false;
    // Progress toward the goal: the nearest it came, and when.
    float bestDistance = 0;
    double progressTime = 0;
    // A detour point by a solid, while the straight way is blocked.
    std::optional<engine::Vec3> waypoint;
    // Pushing at a standstill since; backing out until; which way it turns when it does, and the
    // point beside the spot it stuck at that it heads for next.
    double stuckSince = -1;
    double backUpUntil = -1;
    float backUpTurn = -1;
    std::optional<engine::Vec3> sidestep;
    // How the tank moved since the last step, for its speed along the heading.
    std::optional<engine::Vec3> lastPosition;
    // The earliest time of the next tap of each kind, so a click has a frame to land.
    double nextHintTap = 0, nextPickTap = 0, nextRefillTap = 0, nextSwitchTap = 0;
};

}  // namespace app
