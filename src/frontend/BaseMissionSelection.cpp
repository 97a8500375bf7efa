/*
 * Opens the mission buttons the player has reached, stores the mission picked and moves on to tank
 * selection. OnEnable seeds the saved progress that Start reads into OpenedMission, and Starter
 * turns that number into usable buttons. SelectMission only saves the choice and clicks; loading
 * the next scene is left to NextBtnPressed.
 */
#include "frontend/BaseMissionSelection.h"

#include <algorithm>

#include "frontend/Common.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/SceneLoader.h"

void BaseMissionSelection::Describe(engine::ClassBuilder<BaseMissionSelection>& c) {
    using B = BaseMissionSelection;
    c.Field("OpenedMission", &B::OpenedMission)
        .Configured("AllMissionBtns", &B::AllMissionBtns)
        .Configured("NextBtn", &B::NextBtn)
        .Configured("TotalCashMS", &B::TotalCashMS)
        .Op("SelectMission", &B::SelectMission)
        .Op("NextBtnPressed", &B::NextBtnPressed)
        .Op("Starter", &B::Starter);
}

void BaseMissionSelection::OnEnable() {
    NextBtn->SetActive(false);
    if (!Prefs().HasKey(Keys::OpenedMission.name))
        Keys::Write(Prefs(), Keys::OpenedMission, 0);
    else
        Log("already set");
}

void BaseMissionSelection::Start() {
    OpenedMission = Keys::ReadOpenedMission(*this);
    Starter();
}

void BaseMissionSelection::Starter() {
    const engine::Node& buttons = *AllMissionBtns;
    // Winning the last mission opens one past the list; every button there is is open then.
    int64_t last = std::min<int64_t>(OpenedMission, int64_t(buttons.ChildCount()) - 1);
    // last is an index, not a count: OpenedMission 0 opens one button and 2 opens three, while
    // with five buttons a stored 5 is cut to 4. With no buttons last is -1 and the loop does not
    // run.
    for (int64_t i = 0; i <= last; ++i) {
        const engine::Node& child = buttons.Child(size_t(i));
        auto* button = child.GetComponent<engine::Button>();
        if (!button) throw engine::NullReferenceError("mission button \"" + child.Name() + "\" has no Button");
        button->interactable = true;
    }
}

void BaseMissionSelection::Update() { TotalCashMS->text = frontend::CoinText(Prefs()); }

void BaseMissionSelection::PlaySound() const {
    auto* source = GetNode().GetComponent<engine::AudioSource>();
    if (!source) throw engine::NullReferenceError("\"" + GetNode().Name() + "\" has no AudioSource");
    source->PlayOneShot(source->clip);
}

void BaseMissionSelection::SelectMission(int value) {
    Keys::Write(Prefs(), Keys::SelectedBaseMission, value);
    PlaySound();
}

void BaseMissionSelection::NextBtnPressed() {
    Scenes().LoadScene("TankSelection");
    PlaySound();
}
