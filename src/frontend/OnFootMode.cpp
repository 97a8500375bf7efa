/*
 * Saves the on-foot choice and, when it is on, loads the mission scene after a delay.
 */
#include "frontend/OnFootMode.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Widgets.h"
#include "state/GlobalClass.h"

void OnFootMode::Describe(engine::ClassBuilder<OnFootMode>& c) {
    c.Configured("Mode_Btns", &OnFootMode::Mode_Btns)
        .Configured("loadDelay", &OnFootMode::loadDelay)
        .Op("Choose", &OnFootMode::Choose)
        .Op("Play", &OnFootMode::Play)
        .Op("LoadMission", &OnFootMode::LoadMission);
}

// With false only the key changes, and the buttons keep the state they have.
void OnFootMode::Choose(bool onFoot) {
    Keys::Write(Prefs(), Keys::OnFoot, onFoot ? 1 : 0);
    if (!onFoot) return;
    // The desert button that SelectMode left chosen is free again; this one is the choice on show.
    for (const auto& child : Mode_Btns->Children())
        if (auto* button = child->GetComponent<engine::Button>()) button->interactable = child.get() != &GetNode();
}

void OnFootMode::Play() {
    // Choose must have stored 1 beforehand; with any other value nothing is scheduled here and the
    // level panel's own move goes ahead.
    if (Keys::Read(Prefs(), Keys::OnFoot) == 1) Invoke(&OnFootMode::LoadMission, loadDelay);
}

void OnFootMode::LoadMission() { Scenes().LoadScene("Mission"); }
