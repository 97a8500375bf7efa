#pragma once

// Units and bases keep their health only as the fill of their bar: a shell of damage d lowers it
// by d over the full-bar health, while the bar still shows some.

#include "platform/engine/Physics.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/WeaponKit.h"

// Applies the hit of whatever entered the unit; true when it carried damage and left the bar empty.
// A hit that takes health off is heard on the unit.
inline bool HitHealthBar(engine::Node& unit, engine::Image& bar, float maxHealth, const engine::Collider& other) {
    const auto* damage = other.GetNode().GetComponent<WeaponKit::Damage>();
    if (!damage) return false;
    if (bar.fillAmount > 0) {
        bar.fillAmount -= float(damage->damage) / maxHealth;
        damage->PlayHit(unit);
    }
    return bar.fillAmount <= 0;
}
