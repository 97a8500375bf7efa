// The bot on foot, in the third-person scenes: it walks the soldier of ThirdPersonKit with the
// "Vertical" and "Horizontal" axes, as the stick or the keys would. What it does, in order:
//  - a touch hint on screen (a node tagged "TouchHint"): it touches the screen there once, as the
//    tutorial asks before it shows its controls;
//  - a pick-up in sight (tagged "Pickup", drawn, its trigger on): it walks onto the nearest, which
//    collects it;
//  - otherwise the nearest destination in sight (tagged "Destination", drawn): it walks there;
//  - nothing in sight: it turns on the spot to look around.
// "In sight" is what the main camera shows: in front of it, inside its view's width and within
// kSightRange. A solid on the straight way is passed by the nearer corner of its bounds; pushing at
// a standstill it backs off turning. A goal that comes no closer for kGiveUpSeconds is left aside.
// Messages and briefings (tagged "Hint") are closed by the bot's hint taps before this runs.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "app/Bot.h"
#include "app/BotParts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Shapes.h"
#include "platform/kits/ThirdPersonKit.h"

namespace app {

using engine::Engine;
using engine::Node;
using engine::Vec3;

namespace {

constexpr float kSightRange = 70;
constexpr float kAspect = 16.0f / 9.0f;
constexpr double kGiveUpSeconds = 20;
constexpr double kStuckSeconds = 0.8, kBackOffSeconds = 0.7;
// The soldier's half width and a margin: how far from a solid's corner it passes.
constexpr float kClearance = 0.9f;
constexpr float kPi = 3.14159265f;

const std::string kVertical = "Vertical", kHorizontal = "Horizontal";

template <class F>
void ForEachActive(const Engine& engine, F&& f) {
    auto visit = [&](auto& self, Node& node) -> void {
        if (node.IsDestroyed() || !node.ActiveSelf()) return;
        f(node);
        for (const auto& child : node.Children()) self(self, *child);
    };
    for (const auto& root : engine.Roots()) visit(visit, *root);
}

ThirdPersonKit::Character* FindSoldier(const Engine& engine) {
    ThirdPersonKit::Character* found = nullptr;
    ForEachActive(engine, [&](Node& n) {
        if (auto* c = n.GetComponent<ThirdPersonKit::Character>(); c && !found && c->IsActiveAndEnabled()) found = c;
    });
    return found;
}

// Whether the main camera shows the point.
bool InSight(const Engine& engine, Vec3 p) {
    const engine::Camera* camera = engine::Camera::Main(engine);
    if (!camera) return false;
    const Node& eye = camera->GetNode();
    const Vec3 to = p - eye.WorldPosition();
    const float depth = engine::Dot(to, eye.Forward());
    if (!(depth > 0) || engine::Length(to) > kSightRange) return false;
    const Vec3 right = engine::Normalized(engine::Cross({0, 1, 0}, eye.Forward()));
    const float halfWidth = std::tan(camera->fieldOfView * kPi / 360) * kAspect * depth;
    return std::fabs(engine::Dot(to, right)) <= halfWidth;
}

// Turn toward the bearing, in degrees: positive to the right.
float Bearing(const Node& body, Vec3 goal) {
    const Vec3 f = body.Forward();
    const Vec3 to = goal - body.WorldPosition();
    const float heading = std::atan2(f.x, f.z), wanted = std::atan2(to.x, to.z);
    float d = (wanted - heading) * 180 / kPi;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

}  // namespace

struct Bot::OnFoot {
    engine::Ref<Node> goal;
    std::vector<engine::Ref<Node>> givenUp;
    float bestDistance = 0;
    double progressTime = 0;
    double stuckSince = -1, backOffUntil = -1;
    float backOffTurn = 1;
    int touchId = -1;
    Vec3 touchAt{};
    double nextTouch = 0;

    bool GivenUp(const Node* n) const {
        return std::any_of(givenUp.begin(), givenUp.end(), [&](const auto& r) { return r.Get() == n; });
    }
};

bool Bot::StepOnFoot(Engine& engine) {
    ThirdPersonKit::Character* soldier = FindSoldier(engine);
    if (!soldier) return false;
    if (!onFoot) onFoot = std::make_shared<OnFoot>();
    OnFoot& s = *onFoot;
    const double now = engine.clock.Time();

    if (s.touchId >= 0) {
        engine.input.QueueTouch(engine::TouchPhase::Ended, s.touchAt.x, s.touchAt.y, s.touchId);
        s.touchId = -1;
    }
    Node* hint = nullptr;
    ForEachActive(engine, [&](Node& n) {
        if (!hint && n.Tag() == "TouchHint" && n.ActiveInHierarchy()) hint = &n;
    });
    if (hint) {
        // The hint stays up a moment after the touch: one touch, then a wait.
        std::optional<engine::UiRect> r = engine::RectOf(*hint);
        if (r && engine.clock.UnscaledTime() >= s.nextTouch) {
            s.nextTouch = engine.clock.UnscaledTime() + 3;
            s.touchAt = {(r->left + r->right) / 2, (r->top + r->bottom) / 2, 0};
            s.touchId = 0;
            engine.input.QueueTouch(engine::TouchPhase::Began, s.touchAt.x, s.touchAt.y, s.touchId);
            engine.Print("[bot] touch " + hint->Path());
        }
        engine.input.SetAxis(kVertical, 0);
        engine.input.SetAxis(kHorizontal, 0);
        return true;
    }

    Node& body = soldier->GetNode();
    const Vec3 at = body.WorldPosition();
    // The nearest pick-up in sight, else the nearest destination in sight.
    Node* best = nullptr;
    bool bestIsPickup = false;
    float bestDistance = std::numeric_limits<float>::infinity();
    ForEachActive(engine, [&](Node& n) {
        const bool pickup = n.Tag() == "Pickup";
        if (!pickup && n.Tag() != "Destination") return;
        if (pickup) {
            auto* trigger = n.GetComponent<engine::Collider>();
            if (!trigger || !trigger->IsActiveAndEnabled()) return;
        }
        if (!bot::Drawn(n) || s.GivenUp(&n) || !InSight(engine, n.WorldPosition())) return;
        const float d = bot::FlatDistance(at, n.WorldPosition());
        if (pickup > bestIsPickup || (pickup == bestIsPickup && d < bestDistance)) {
            best = &n;
            bestIsPickup = pickup;
            bestDistance = d;
        }
    });
    // A goal already chosen stays while it can be seen from where the soldier stands.
    if (Node* kept = s.goal.Get(); kept && bot::Drawn(*kept) && !s.GivenUp(kept) && kept->Tag() == "Pickup" &&
                                   (!best || best->Tag() != "Pickup" || best == kept)) {
        auto* trigger = kept->GetComponent<engine::Collider>();
        if (trigger && trigger->IsActiveAndEnabled()) best = kept;
    }
    if (best != s.goal.Get()) {
        s.goal = best;
        if (best) {
            engine.Print(std::string("[bot] ") + (best->Tag() == "Pickup" ? "pickup " : "walk ") + best->Path());
            s.bestDistance = bot::FlatDistance(at, best->WorldPosition());
            s.progressTime = now;
        }
    }

    float vertical = 0, horizontal = 0;
    if (!best) {
        horizontal = 1;  // look around
    } else {
        const Vec3 goal = best->WorldPosition();
        const float d = bot::FlatDistance(at, goal);
        if (d < s.bestDistance - 0.25f) {
            s.bestDistance = d;
            s.progressTime = now;
        } else if (now - s.progressTime > kGiveUpSeconds) {
            engine.Print("[bot] giveup " + best->Path());
            s.givenUp.push_back(best);
            s.goal = nullptr;
        }
        Vec3 steer = goal;
        const Vec3 eye{0, 0.6f, 0};
        bot::SolidHit hit = bot::FirstSolid(engine, at + eye, goal + eye, &body, best);
        if (hit.collider) {
            // By the corner of the solid that makes the shorter way round.
            const engine::Aabb b = engine::Bounds(hit.collider->WorldShape());
            const float lo[2] = {b.min.x - kClearance, b.min.z - kClearance};
            const float hi[2] = {b.max.x + kClearance, b.max.z + kClearance};
            float shortest = std::numeric_limits<float>::infinity();
            for (float x : {lo[0], hi[0]})
                for (float z : {lo[1], hi[1]}) {
                    const Vec3 corner{x, at.y, z};
                    const float way = bot::FlatDistance(at, corner) + bot::FlatDistance(corner, goal);
                    if (way < shortest && bot::FlatDistance(at, corner) > 0.5f) {
                        shortest = way;
                        steer = corner;
                    }
                }
        }
        const float turn = Bearing(body, steer);
        horizontal = std::clamp(turn / 25, -1.0f, 1.0f);
        vertical = std::fabs(turn) < 50 ? 1.0f : 0.3f;
    }

    // Pushing at a standstill: back off turning, each time the other way.
    if (now < s.backOffUntil) {
        vertical = -1;
        horizontal = s.backOffTurn;
    } else if (vertical > 0 && soldier->Grounded() && soldier->speed < 0.3f) {
        if (s.stuckSince < 0) s.stuckSince = now;
        if (now - s.stuckSince > kStuckSeconds) {
            s.backOffUntil = now + kBackOffSeconds;
            s.backOffTurn = -s.backOffTurn;
            s.stuckSince = -1;
        }
    } else {
        s.stuckSince = -1;
    }
    engine.input.SetAxis(kVertical, vertical);
    engine.input.SetAxis(kHorizontal, horizontal);
    return true;
}

}  // namespace app
