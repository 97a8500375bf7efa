/*
 * Stores the player's mode and opens the panel that belongs to it. SelectMode writes the choice
 * and Next reads it back from the prefs, so Next also works without a press, on the mode stored
 * earlier. The separate BaseMission key tells the garage which scene to load.
 */
#include "frontend/ModeSelection.h"

#include "ads/MediationSettings.h"
#include "frontend/Common.h"

namespace {
constexpr int kBaseMissions = 2;
}

void ModeSelection::Describe(engine::ClassBuilder<ModeSelection>& c) {
    using M = ModeSelection;
    c.Configured("Mode_Btns", &M::Mode_Btns)
        .Configured("TotalCashMS", &M::TotalCashMS)
        .Configured("LevelObj", &M::LevelObj)
        .Configured("BaseMissionObj", &M::BaseMissionObj)
        .Op("SelectMode", &M::SelectMode)
        .Op("Next", &M::Next)
        .Op("BaseMissionBtnClicked", &M::BaseMissionBtnClicked);
}

void ModeSelection::Start() {
    // Clears the mark left by an earlier base mission, so that a campaign chosen now does not lead
    // to the base mission scene.
    Keys::Write(Prefs(), Keys::BaseMission, 0);
    frontend::RequestInterstitial(MediationSettings::interOnSelectionAdUnitId);
}

void ModeSelection::Update() { TotalCashMS->text = frontend::CoinText(Prefs()); }

void ModeSelection::SelectMode(int value) {
    Keys::Write(Prefs(), Keys::Mode, value);
    const engine::Node& buttons = *Mode_Btns;
    // Child index and mode number are the same thing here: SelectMode(1) disables button 1 and
    // enables buttons 0 and 2.
    for (size_t i = 0; i < buttons.ChildCount(); ++i) {
        auto* button = buttons.Child(i).GetComponent<engine::Button>();
        if (!button) throw engine::NullReferenceError("mode button \"" + buttons.Child(i).Name() + "\" has no Button");
        // The chosen mode stays pressed and cannot be chosen again.
        button->interactable = int64_t(i) != value;
    }
}

void ModeSelection::Next() {
    frontend::ShowAds(AdsController::Ads_Type::MainMenu);
    if (Keys::Read(Prefs(), Keys::Mode) != kBaseMissions) {
        LevelObj->SetActive(true);
    } else {
        BaseMissionObj->SetActive(true);
        Keys::Write(Prefs(), Keys::BaseMission, 1);
    }
}

void ModeSelection::BaseMissionBtnClicked() { Keys::Write(Prefs(), Keys::BaseMission, 1); }
