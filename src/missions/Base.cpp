#include "missions/Base.h"

#include "missions/EnemyCounter.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/WeaponKit.h"

namespace {

template <class T>
T& Required(const engine::Node& node, const char* what) {
    T* c = node.GetComponent<T>();
    if (!c) throw engine::NullReferenceError("\"" + node.Path() + "\" has no " + what);
    return *c;
}

}  // namespace

void Base::Describe(engine::ClassBuilder<Base>& c) {
    c.Configured("HealthBar", &Base::HealthBar)
        .Configured("MaxHealth", &Base::MaxHealth)
        .Field("isDead", &Base::isDead)
        .Configured("BlastObj", &Base::BlastObj)
        .Configured("Blastsound", &Base::Blastsound)
        .Configured("Fire", &Base::Fire)
        .Configured("Red_Obj", &Base::Red_Obj)
        .Configured("CanvasObj", &Base::CanvasObj)
        .Op("Blast", &Base::Blast);
}

void Base::OnTriggerEnter(engine::Collider& other) {
    const auto* damage = other.GetNode().GetComponent<WeaponKit::Damage>();
    if (!damage) return;
    engine::Image& bar = *HealthBar;
    if (bar.fillAmount > 0) bar.fillAmount -= float(damage->damage) / MaxHealth;
    if (bar.fillAmount <= 0 && !isDead) Blast();
}

void Base::Blast() {
    isDead = true;
    BlastObj->SetActive(true);
    Required<engine::AudioSource>(GetNode(), "AudioSource").PlayOneShot(Blastsound);
    Fire->SetActive(true);
    CanvasObj->SetActive(false);
    SetEnabled(false);
    Red_Obj->SetActive(false);
    EnemyCounter::Instance->checkEnemyCount();
    Required<MiniMapKit::MapMarker>(GetNode(), "MiniMapKit::MapMarker").DestroyMarker();
}
