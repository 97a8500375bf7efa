/*
 * Shows the stored supply counts and adds a picked-up supply to them. The preference key links the
 * parts: LabelOf maps it to a text, UpdateBullets reads the count under it, and PickItem adds to
 * the count under GlobalClass::CurrentItemName. The current offer is shared through Obj,
 * CurrentItemName and Cur_Item_Quantity in GlobalClass, which PickItem resets together.
 */
#include "missions/BulletsHandler.h"

#include <cstdint>
#include <cstdlib>

#include "missions/TankDroppedItem.h"
#include "missions/vPickupItem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {
constexpr double kFirstShowDelay = 1;
}

void BulletsHandler::Describe(engine::ClassBuilder<BulletsHandler>& c) {
    using B = BulletsHandler;
    c.Configured("BulletsTxt", &B::BulletsTxt)
        .Configured("MissileTxt", &B::MissileTxt)
        .Configured("MiniRocketTxt", &B::MiniRocketTxt)
        .Configured("LaserMissileTxt", &B::LaserMissileTxt)
        .Configured("GuidedMissileTxt", &B::GuidedMissileTxt)
        .Configured("FuelTxt", &B::FuelTxt)
        .Static("_Instance", &_Instance)
        .Op("ShowBulletsValue", &B::ShowBulletsValue)
        .Op("UpdateBullets", &B::UpdateBullets)
        .Op("PickItem", &B::PickItem);
}

// Pads the digits apart from the sign: 7 gives "07", 123 stays "123" and -5 gives "-05". The count
// is widened first because the smallest int has no positive counterpart of its own type.
std::string BulletsHandler::TwoDigits(int count) {
    const int64_t wide = count;
    std::string digits = std::to_string(std::llabs(wide));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return wide < 0 ? "-" + digits : digits;
}

void BulletsHandler::Awake() { _Instance = this; }

void BulletsHandler::Start() { Invoke(&BulletsHandler::ShowBulletsValue, kFirstShowDelay); }

// Null means that the key has no label here, which UpdateBullets takes as nothing to show.
engine::Ref<engine::Text>* BulletsHandler::LabelOf(std::string_view key) {
    using N = GlobalClass::Names;
    if (key == GlobalClass::KeyOf(N::bullets)) return &BulletsTxt;
    if (key == GlobalClass::KeyOf(N::missile)) return &MissileTxt;
    if (key == GlobalClass::KeyOf(N::minirocket)) return &MiniRocketTxt;
    if (key == GlobalClass::KeyOf(N::laser)) return &LaserMissileTxt;
    if (key == GlobalClass::KeyOf(N::guidedmissile)) return &GuidedMissileTxt;
    if (key == GlobalClass::KeyOf(N::fuel)) return &FuelTxt;
    return nullptr;
}

// Passes the name of each member as the key; a name without a label drops out in UpdateBullets.
void BulletsHandler::ShowBulletsValue() {
    for (const auto& [key, kind] : engine::EnumTraits<GlobalClass::Names>::members) UpdateBullets(std::string(key));
}

void BulletsHandler::UpdateBullets(std::string Name) {
    engine::Ref<engine::Text>* label = LabelOf(Name);
    if (!label) return;
    (*label)->text = TwoDigits(Prefs().GetInt(Name, 0));
}

void BulletsHandler::PickItem() {
    // Hiding the pick-up ends its contact without an exit, so the offer must be closed here: the
    // panel would otherwise stay open and every further press would add the same supplies again.
    engine::Node* offered = GlobalClass::Obj.Get();
    // The panel is looked up before the offer is cleared, first through the pick-up and otherwise
    // by a search, so that it can be closed even when the pick-up is already gone.
    engine::Node* panel = nullptr;
    if (offered)
        if (auto* pickup = offered->GetComponent<vPickupItem>()) panel = pickup->PickedItemPanel.Get();
    if (!panel) panel = TankDroppedItem::FindPickPanel(GetEngine());

    // A pick-up destroyed with its drop has nothing left to give.
    if (offered && offered->ActiveInHierarchy()) {
        // Once hidden, the pick-up fails the active check above and cannot be credited again.
        offered->SetActive(false);
        // With 3 stored and 2 on offer the key ends at 5; a key not stored yet counts as 0.
        Prefs().SetInt(
            GlobalClass::CurrentItemName,
            engine::WrappingAdd(Prefs().GetInt(GlobalClass::CurrentItemName, 0), GlobalClass::Cur_Item_Quantity));
    }
    GlobalClass::Obj = nullptr;
    GlobalClass::CurrentItemName.clear();
    GlobalClass::Cur_Item_Quantity = 0;
    if (panel) panel->SetActive(false);
}
