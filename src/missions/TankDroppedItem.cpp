/*
 * On enabling, shows one random child of AllAmmos and gives its vPickupItem the dashboard panel on
 * which to offer itself. FindPickPanel looks up the same panel for other callers and answers null
 * where the layout does not fit, while OnEnable throws if the pick-up or the dashboard is missing.
 */
#include "missions/TankDroppedItem.h"

#include <string>

#include "missions/vPickupItem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace {
constexpr size_t kPickPanelIndex = 6;
}

void TankDroppedItem::Describe(engine::ClassBuilder<TankDroppedItem>& c) {
    c.Configured("AllAmmos", &TankDroppedItem::AllAmmos)
        .Field("random_nbr", &TankDroppedItem::random_nbr)
        .Field("Can", &TankDroppedItem::Can);
}

engine::Node* TankDroppedItem::FindPickPanel(const engine::Engine& engine) {
    engine::Node* dashboard = engine.Find(DashboardName);
    if (!dashboard || dashboard->ChildCount() == 0) return nullptr;
    engine::Node& holder = dashboard->Child(0);
    // Index 6 exists only from 7 children on, hence the strict comparison.
    return holder.ChildCount() > kPickPanelIndex ? &holder.Child(kPickPanelIndex) : nullptr;
}

void TankDroppedItem::OnEnable() {
    Can = GetEngine().Find(DashboardName);
    engine::Node& ammos = *AllAmmos;
    // Nothing to choose from: the drop shows nothing.
    if (ammos.ChildCount() == 0) return;
    // The draw is used directly as an index, so the upper bound is exclusive: 4 children give 0 to
    // 3.
    random_nbr = Rng().Range(0, int(ammos.ChildCount()));
    engine::Node& chosen = ammos.Child(size_t(random_nbr));
    chosen.SetActive(true);
    auto* pickup = chosen.GetComponent<vPickupItem>();
    if (!pickup) throw engine::NullReferenceError("\"" + chosen.Path() + "\" has no vPickupItem");
    if (!Can) throw engine::NullReferenceError("no active \"" + std::string(DashboardName) + "\" canvas in the scene");
    pickup->PickedItemPanel = &Can->Child(0).Child(kPickPanelIndex);
}
