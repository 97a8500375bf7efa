/*
 * Opens a level and then leads a new player through three hints, each of which freezes the game
 * until its button is pressed. Control passes along a chain of delayed calls: ShowHideItems
 * schedules the fire hint, then Shoot and ZoomPressed each schedule the one after. Showing a hint
 * sets the time scale to 0 and its press sets it back to 1, so the two must stay paired. A saved
 * GP_Tutorial of 1 stops the chain at the fire hint.
 */
#include "missions/EndCutScene.h"

#include "missions/GamePlayController.h"
#include "missions/GamePlayUIController.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

void EndCutScene::Describe(engine::ClassBuilder<EndCutScene>& c) {
    using E = EndCutScene;
    c.Configured("AllItems", &E::AllItems)
        .Configured("ShootBtn", &E::ShootBtn)
        .Configured("ZoomBtn", &E::ZoomBtn)
        .Configured("ChangeGunBtn", &E::ChangeGunBtn)
        .Static("Instance", &Instance)
        .Op("ShowHideItems", &E::ShowHideItems)
        .Op("OnFireBtn", &E::OnFireBtn)
        .Op("Shoot", &E::Shoot)
        .Op("OnZoomBtn", &E::OnZoomBtn)
        .Op("ZoomPressed", &E::ZoomPressed)
        .Op("OnChangeAmmoBtn", &E::OnChangeAmmoBtn)
        .Op("ChangeGunPressed", &E::ChangeGunPressed);
}

bool EndCutScene::InBaseMission() const { return Scenes().ActiveSceneName() == "DeserScene 1"; }

bool EndCutScene::HintsDone() const { return Keys::Read(Prefs(), Keys::GP_Tutorial) == 1; }

bool EndCutScene::HintShown() const {
    // An overlay left unset is skipped rather than dereferenced.
    for (const auto* hint : {&ShootBtn, &ZoomBtn, &ChangeGunBtn})
        if (*hint && (*hint)->ActiveInHierarchy()) return true;
    return false;
}

void EndCutScene::Awake() { Instance = this; }

void EndCutScene::Start() {
    // A base mission has no intro to wait for.
    if (InBaseMission())
        ShowHideItems();
    else
        Invoke(&EndCutScene::ShowHideItems, 3);
}

void EndCutScene::ShowHideItems() {
    for (const auto& item : AllItems) item->SetActive(true);
    GamePlayUIController::isTime = true;
    // Comes after the items are shown, so that OnLevel has the last word on which child of
    // levelObjects is active.
    if (!InBaseMission()) GamePlayController::Instance->OnLevel();
    Invoke(&EndCutScene::OnFireBtn, 2);
}

void EndCutScene::OnFireBtn() {
    if (HintsDone()) return;
    Clock().SetTimeScale(0);
    ShootBtn->SetActive(true);
}

void EndCutScene::Shoot() {
    Clock().SetTimeScale(1);
    // Once the hints are done a shot only restores the time scale and schedules nothing.
    if (HintsDone()) return;
    ShootBtn->SetActive(false);
    Invoke(&EndCutScene::OnZoomBtn, 3);
}

void EndCutScene::OnZoomBtn() {
    Clock().SetTimeScale(0);
    ZoomBtn->SetActive(true);
}

void EndCutScene::ZoomPressed() {
    Clock().SetTimeScale(1);
    ZoomBtn->SetActive(false);
    Invoke(&EndCutScene::OnChangeAmmoBtn, 2);
}

void EndCutScene::OnChangeAmmoBtn() {
    Clock().SetTimeScale(0);
    ChangeGunBtn->SetActive(true);
}

void EndCutScene::ChangeGunPressed() {
    Clock().SetTimeScale(1);
    ChangeGunBtn->SetActive(false);
    // No earlier step of the chain writes this, so a player who leaves midway starts again at the
    // fire hint.
    Keys::Write(Prefs(), Keys::GP_Tutorial, 1);
}
