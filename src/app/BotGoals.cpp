// The bot's goals: what it heads for, when it changes its mind, and when it gives one up.

#include <algorithm>
#include <limits>

#include "app/Bot.h"
#include "app/BotParts.h"
#include "platform/engine/Engine.h"

namespace app {

using bot::FlatDistance;
using engine::Engine;
using engine::Node;
using engine::Vec3;

namespace {

constexpr float kFullFuel = 0.99f;

// The order must follow GoalKind, whose value is the index. It takes an int because that enum is
// private to Bot.
const char* KindName(int kind) {
    static const char* const names[] = {"", "target", "pickup", "refuel"};
    return names[kind];
}

}  // namespace

bool Bot::GivenUp(const Node* node) const {
    return std::any_of(givenUp.begin(), givenUp.end(), [&](const auto& g) { return g.Get() == node; });
}

// A refuel or pickup goal is chosen anew at each call, while a target is kept until it dies or is
// given up.
void Bot::ChooseGoal(Engine& engine, const Sight& s) {
    std::erase_if(givenUp, [](const auto& g) { return !g; });
    if (s.fuel >= 0) {
        // Between the two limits the flag holds: at half a tank it goes on refuelling if it had
        // begun, but does not begin. Without a fuel bar it stays unchanged.
        if (s.fuel <= kLowFuel)
            refuelling = true;
        else if (s.fuel >= kFullFuel)
            refuelling = false;
    }
    Vec3 from = s.body->WorldPosition();
    // Ties go to the first in tree order.
    auto nearest = [&](const auto& nodes) {
        Node* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (const auto& entry : nodes) {
            Node* n = &*entry;
            float d = FlatDistance(from, n->WorldPosition());
            if (!GivenUp(n) && d < bestDistance) best = n, bestDistance = d;
        }
        return best;
    };
    // With no refill point known, or all of them given up, it falls through to pick-ups and
    // targets even on low fuel.
    if (refuelling)
        if (Node* r = nearest(refills)) return SetGoal(engine, GoalKind::Refuel, r);
    if (Node* p = nearest(s.pickups)) return SetGoal(engine, GoalKind::Pickup, p);
    Node* current = goal.node.Get();
    bool alive = std::find(s.targets.begin(), s.targets.end(), current) != s.targets.end();
    if (goal.kind == GoalKind::Target && alive && !GivenUp(current)) return;
    Node* target = nearest(s.targets);
    if (!target && !s.targets.empty()) {
        // Every target has been given up: try them all again, a player would not stop.
        givenUp.clear();
        target = nearest(s.targets);
    }
    SetGoal(engine, GoalKind::Target, target);
}

void Bot::SetGoal(Engine& engine, GoalKind kind, Node* node) {
    if (!node) kind = GoalKind::None;
    // ChooseGoal may pass the same goal every frame; returning here keeps the progress clock and
    // any detour running.
    if (goal.kind == kind && goal.node.Get() == node) return;
    goal = {kind, node};
    // From infinity, the first distance Drive measures counts as progress.
    bestDistance = std::numeric_limits<float>::infinity();
    progressTime = engine.clock.Time();
    waypoint.reset();
    sidestep.reset();
    stuckSince = -1;
    if (node) engine.Print(std::string("[bot] ") + KindName(int(kind)) + " " + node->Path());
}

void Bot::GiveUp(Engine& engine) {
    if (Node* n = goal.node.Get()) {
        engine.Print("[bot] giveup " + n->Path());
        givenUp.emplace_back(n);
    }
    // With no goal left, the next ChooseGoal picks another. A sole target is chosen again, with
    // its time starting over.
    goal = {};
    waypoint.reset();
}

Node* Bot::AimTarget(const Sight& s) const {
    Node* current = goal.node.Get();
    if (goal.kind == GoalKind::Target && std::find(s.targets.begin(), s.targets.end(), current) != s.targets.end())
        return current;
    // On the way to a refill or pick-up the turret still follows the nearest target, even one
    // given up as a goal.
    Vec3 from = s.body->WorldPosition();
    Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Node* t : s.targets)
        if (float d = FlatDistance(from, t->WorldPosition()); d < bestDistance) best = t, bestDistance = d;
    return best;
}

}  // namespace app
