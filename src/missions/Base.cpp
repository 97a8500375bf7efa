/*
 * Passes each trigger contact to HitHealthBar and, when that reports true for a base not yet dead,
 * runs Blast, which swaps the live visuals for the burning ones and has EnemyCounter check the
 * count.
 */
#include "missions/Base.h"

#include "missions/EnemyCounter.h"
#include "missions/HealthBarHit.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/WeaponKit.h"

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
    // HitHealthBar comes first in the test, so it still runs for contacts after death; isDead only
    // holds back a second Blast.
    if (HitHealthBar(GetNode(), *HealthBar, MaxHealth, other) && !isDead) Blast();
}

void Base::Blast() {
    // Set before the count below, so a later contact cannot blast and count the base again.
    isDead = true;
    BlastObj->SetActive(true);
    GetNode().RequiredComponent<engine::AudioSource>("AudioSource").PlayOneShot(Blastsound);
    Fire->SetActive(true);
    CanvasObj->SetActive(false);
    SetEnabled(false);
    Red_Obj->SetActive(false);
    EnemyCounter::Instance->checkEnemyCount();
    GetNode().RequiredComponent<MiniMapKit::MapMarker>("MiniMapKit::MapMarker").DestroyMarker();
}
