// The bot's taps: hints away, the pick button, the refill prompt and the launcher buttons, each a
// click at the centre of a button that the hit test finds there.

#include <algorithm>
#include <string>

#include "app/Bot.h"
#include "app/BotParts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/TankKit.h"
#include "platform/kits/WeaponKit.h"

namespace app {

using bot::FindNamed;
using bot::InHand;
using bot::Tap;
using bot::TapPoint;
using engine::Engine;
using engine::Node;

namespace {

// Standing still enough to tap a refill prompt, whose countdown a moving tank abandons.
constexpr float kStandingSpeed = 1;
// Seconds between two taps of the same kind, so a click lands before the next is decided.
constexpr double kHintTapGap = 0.25, kPickTapGap = 0.25, kRefillTapGap = 1.0, kSwitchTapGap = 0.5;
constexpr int kMaxLaunchers = 5;

// The first run of digits of the first Text on or under the node: the count a launcher's button
// shows; -1 when it shows none.
int LabelCount(const Node& node) {
    const engine::Text* text = node.GetComponentInChildren<engine::Text>();
    if (!text) return -1;
    const std::string& s = text->text;
    size_t from = s.find_first_of("0123456789");
    if (from == std::string::npos) return -1;
    long value = 0;
    for (size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 1000000000; ++i)
        value = value * 10 + (s[i] - '0');
    return int(value);
}

}  // namespace

namespace bot {

std::optional<std::pair<float, float>> TapPoint(const Engine& engine, Node& node) {
    engine::TapTarget target = engine.ui.TapTargetOf(engine, node);
    if (!target) return std::nullopt;
    return std::pair{target.x, target.y};
}

bool Tap(Engine& engine, Node* node) {
    if (!node) return false;
    auto point = TapPoint(engine, *node);
    if (point) engine.input.QueueClick(point->first, point->second);
    return point.has_value();
}

}  // namespace bot

// The topmost node tagged "Hint" that holds exactly one interactable button, which a tap at its
// centre would press. True while one is up, tapped now or a moment ago.
bool Bot::TapHint(Engine& engine) {
    std::vector<engine::UiItem> items;
    engine.ui.Collect(engine, items);
    Node* button = nullptr;
    for (const engine::UiItem& item : items) {
        if (item.canvas->worldSpace || item.node->Tag() != "Hint") continue;
        Node* only = nullptr;
        int count = 0;
        auto visit = [&](auto& self, Node& n) -> void {
            if (!n.ActiveSelf() || n.IsDestroyed()) return;
            if (auto* b = n.GetComponent<engine::Button>(); b && b->IsEnabled() && b->interactable) {
                ++count;
                only = &n;
            }
            for (const auto& child : n.Children()) self(self, *child);
        };
        visit(visit, *item.node);
        if (count == 1 && TapPoint(engine, *only)) button = only;  // later items draw on top
    }
    if (!button) return false;
    double now = engine.clock.UnscaledTime();
    if (now >= nextHintTap && Tap(engine, button)) {
        engine.Print("[bot] hint " + button->Path());
        nextHintTap = now + kHintTapGap;
    }
    return true;
}

void Bot::TapDashboard(Engine& engine, const Sight& s) {
    if (!s.dashboard) return;
    double now = engine.clock.UnscaledTime();
    if (now >= nextPickTap && Tap(engine, FindNamed(*s.dashboard, "PickBtn"))) nextPickTap = now + kPickTapGap;
    if (refuelling && s.tank->CurrentSpeed() < kStandingSpeed && now >= nextRefillTap &&
        Tap(engine, FindNamed(*s.dashboard, "RefillBtn")))
        nextRefillTap = now + kRefillTapGap;

    // The last launcher with shots left; launcher 0 never runs out.
    if (!s.weapons || now < nextSwitchTap) return;
    const auto& launchers = s.weapons->launchers;
    int current = s.weapons->currentIndex;
    const WeaponKit::GunLauncher* inHand = InHand(*s.weapons);
    auto button = [&](int k) { return FindNamed(*s.dashboard, "Weapon" + std::to_string(k + 1)); };
    int want = 0;
    for (int k = std::min(int(launchers.size()), kMaxLaunchers) - 1; k > 0 && want == 0; --k) {
        Node* b = button(k);
        bool emptyInHand = k == current && inHand && inHand->IsEmpty();
        if (b && TapPoint(engine, *b) && LabelCount(*b) > 0 && !emptyInHand) want = k;
    }
    if (want == current) return;
    if (Node* b = button(want); Tap(engine, b)) {
        engine.Print("[bot] switch " + b->Path());
        nextSwitchTap = now + kSwitchTapGap;
    }
}

}  // namespace app
