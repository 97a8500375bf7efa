/*
 * Decides by scene name what contact with the player does. In the two on-foot scenes CollectOnFoot
 * takes the pick-up at once; elsewhere Offer fills the panel and records the pick-up in
 * GlobalClass, and Pick takes it later. Both ways of taking add Quantity to the saved count under
 * the key for Name and end in Vanish, which plays the sound and destroys the node.
 */
#include "missions/vPickupItem.h"

#include <string>
#include <string_view>

#include "missions/BulletsHandler.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Widgets.h"
#include "platform/store/PrefStore.h"

namespace {

constexpr std::string_view kThirdPersonScene = "ThirdPersonScene";
constexpr std::string_view kTutorialScene = "Tutorial";

// A key not yet stored counts as 0. The addition wraps because overflow in a plain signed sum is
// undefined.
void AddToStore(store::PrefStore& prefs, std::string_view key, int quantity) {
    prefs.SetInt(key, engine::WrappingAdd(prefs.GetInt(key, 0), quantity));
}

// The label of one supply kind, when the scene has dashboard counters.
void RefreshLabel(std::string_view key) {
    if (BulletsHandler* handler = BulletsHandler::_Instance.Get()) handler->UpdateBullets(std::string(key));
}

}  // namespace

void vPickupItem::Describe(engine::ClassBuilder<vPickupItem>& c) {
    using P = vPickupItem;
    c.Field("_audioSource", &P::_audioSource)
        .Configured("_audioClip", &P::_audioClip)
        .Configured("_particle", &P::_particle)
        .Configured("Player", &P::Player)
        .Configured("Name", &P::Name)
        .Configured("Quantity", &P::Quantity)
        .Configured("PickedItemPanel", &P::PickedItemPanel)
        .Configured("ItemIcon", &P::ItemIcon)
        .Op("Pick", &P::Pick);
}

void vPickupItem::Start() { _audioSource = GetNode().GetComponent<engine::AudioSource>(); }

void vPickupItem::OnTriggerEnter(engine::Collider& other) {
    if (other.GetNode().Tag() != "Player") return;
    const std::string& scene = Scenes().ActiveSceneName();
    if (scene == kThirdPersonScene || scene == kTutorialScene)
        CollectOnFoot();
    else
        Offer();
}

void vPickupItem::OnTriggerExit(engine::Collider&) {
    // "Tutorial" gets past this test although pick-ups are collected on foot there too, so the
    // null check below has to cover those without a panel.
    if (Scenes().ActiveSceneName() == kThirdPersonScene) return;
    // A pick-up collected on foot was never offered: there is no panel to hide.
    if (PickedItemPanel) PickedItemPanel->SetActive(false);
}

// Takes nothing yet: it only shows the panel and leaves the node, name and amount in shared state.
// There is one set of these values, so a later offer replaces an earlier one.
void vPickupItem::Offer() {
    const std::string name(GlobalClass::KeyOf(Name));
    GlobalClass::PickedItem = name;
    engine::Node& panel = *PickedItemPanel;
    panel.SetActive(true);
    engine::Node& content = panel.Child(0);
    content.Child(0).RequiredComponent<engine::Image>("Image").sprite = ItemIcon;
    content.Child(1).RequiredComponent<engine::Text>("Text").text = std::to_string(Quantity) + " " + name;
    GlobalClass::Obj = &GetNode();
    GlobalClass::CurrentItemName = name;
    GlobalClass::Cur_Item_Quantity = Quantity;
}

void vPickupItem::CollectOnFoot() {
    const std::string_view key = GlobalClass::KeyOf(Name);
    Player->RequiredComponent<engine::Animator>("Animator").Play("Pick");
    // Only the renderers go off at this point, because the node still has to play its sound before
    // Vanish destroys it.
    engine::SetRenderersEnabled(GetNode(), false);
    // Saved before the label is refreshed, so UpdateBullets runs with the new count in the store.
    AddToStore(Prefs(), key, Quantity);
    RefreshLabel(key);
    Vanish();
}

void vPickupItem::Pick() {
    const std::string_view key = GlobalClass::KeyOf(Name);
    engine::SetRenderersEnabled(GetNode(), false);
    // The count shown is refreshed before the addition.
    RefreshLabel(key);
    AddToStore(Prefs(), key, Quantity);
    Vanish();
}

void vPickupItem::Vanish() {
    // The node outlives this call by the length of the clip. With its collider still on, a second
    // contact in that time could add the quantity again.
    if (auto* collider = GetNode().GetComponent<engine::Collider>()) collider->SetEnabled(false);
    _audioSource->PlayOneShot(_audioClip);
    // A clip of 1.2 seconds delays the destruction by 1.2 seconds; without a clip the delay is 0.
    GetNode().Destroy(_audioClip ? _audioClip->length : 0);
}
