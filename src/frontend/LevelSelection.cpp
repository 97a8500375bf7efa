/*
 * Shows which campaign levels are open, stores the one chosen and starts the move to tank
 * selection. The saved LevelOpen count is the source of truth: Awake brings it into range, Update
 * copies it into levelOpen and redraws the buttons from it. Start chooses the highest open level
 * through the same handler a tap uses. Select shows the loading picture and schedules OnLoading,
 * which changes scene.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>

#include "ads/RewardedHandler.h"
#include "frontend/Common.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Lists.h"
#include "platform/engine/SceneLoader.h"
#include "platform/sdk/AnalyticsService.h"

namespace {

constexpr int kLevels = 20;
// The skip reward opens levels only up to this count.
constexpr int kLastSkippable = 9;
constexpr int kSkipReward = 4;

// Levels count from 1 and the list from 0, so level 5 is entry 4. Callers must pass a level that
// has a button.
engine::Node& LevelButton(const std::vector<engine::Ref<engine::Node>>& buttons, int level) {
    return *engine::At(buttons, int64_t(level) - 1, "levelBtn");
}

}  // namespace

void LevelSelection::Describe(engine::ClassBuilder<LevelSelection>& c) {
    using L = LevelSelection;
    c.Configured("showNextBtn", &L::showNextBtn)
        .Configured("levelBtn", &L::levelBtn)
        .Field("levelOpen", &L::levelOpen)
        .Configured("bsound", &L::bsound)
        .Configured("Main_BG", &L::Main_BG)
        .Configured("LoadingImg", &L::LoadingImg)
        .Configured("BGs", &L::BGs)
        .Configured("Loadings", &L::Loadings)
        .Configured("TotalCash", &L::TotalCash)
        .Op("OnBtnLevel", &L::OnBtnLevel)
        .Op("Select", &L::Select)
        .Op("OnBtnBack", &L::OnBtnBack)
        .Op("SkipLevel", &L::SkipLevel)
        .Op("SkipLevelReward", &L::SkipLevelReward)
        .Op("ShowPointer", &L::ShowPointer)
        .Op("OnLoading", &L::OnLoading)
        .Check(&L::CheckLists);
}

void LevelSelection::CheckLists(const LevelSelection& l, engine::ReadContext& ctx) {
    frontend::RequireEntries(l.BGs, 2, "BGs", "backgrounds, one per campaign (0 desert, 1 snow)", ctx);
    frontend::RequireEntries(l.Loadings, 2, "Loadings", "loading pictures, one per campaign (0 desert, 1 snow)", ctx);
}

void LevelSelection::Awake() {
    Clock().SetTimeScale(1);
    int open = Keys::Read(Prefs(), Keys::LevelOpen);
    // The stored count is brought into 1 to 20 and written back, so 0 becomes 1 and 23 becomes 20.
    // Start depends on this, as it looks up the button of level levelOpen.
    if (open <= 0) {
        open = 1;
        Keys::Write(Prefs(), Keys::LevelOpen, open);
    } else if (open > kLevels) {
        open = kLevels;
        Keys::Write(Prefs(), Keys::LevelOpen, open);
    }
    levelOpen = open;
    Log("lvl:" + std::to_string(levelOpen));
    frontend::HideBanner();
}

void LevelSelection::OnEnable() {
    // One mode indexes both lists, so the limit is the shorter one: with 2 backgrounds and 3
    // loading pictures it is 2.
    const int mode = Keys::ReadIndex(*this, Keys::Mode, std::min(BGs.size(), Loadings.size()), "BGs");
    Main_BG->sprite = engine::At(BGs, mode, "BGs");
    LoadingImg->sprite = engine::At(Loadings, mode, "Loadings");
    Log(std::to_string(mode) + "AAA");
}

void LevelSelection::Start() {
    ShowPointer();
    OnBtnLevel(levelOpen);
}

void LevelSelection::ShowPointer() {
    for (const auto& button : levelBtn) button->Child(1).SetActive(false);
    LevelButton(levelBtn, levelOpen).Child(1).SetActive(true);
}

// Start calls this too, so opening the panel plays the click, stores the highest open level and
// shows the start button without a tap.
void LevelSelection::OnBtnLevel(int lvlNo) {
    frontend::PlayClick(*this, bsound);
    Keys::Write(Prefs(), Keys::LevelNo, lvlNo);
    for (size_t i = 0; i < levelBtn.size(); ++i) levelBtn[i]->Child(1).SetActive(int64_t(lvlNo) == int64_t(i) + 1);
    showNextBtn->SetActive(true);
}

void LevelSelection::Update() {
    // A skip granted at the last level leaves more open levels than there are: all 20 are open.
    levelOpen = std::min(Keys::Read(Prefs(), Keys::LevelOpen), kLevels);
    for (int i = 0; i < levelOpen && size_t(i) < levelBtn.size(); ++i) {
        engine::Node& button = *levelBtn[size_t(i)];
        button.SetActive(true);
        if (auto* b = button.GetComponent<engine::Button>()) b->interactable = true;
        button.Child(2).SetActive(false);
    }
    // With 3 levels open, the loop hides child 2 on levels 1 to 3 and this line shows it on level
    // 4. At 20 there is no next level, so the lookup is skipped.
    if (levelOpen >= 0 && levelOpen < kLevels) LevelButton(levelBtn, levelOpen + 1).Child(2).SetActive(true);
    TotalCash->text = frontend::CoinText(Prefs());
}

void LevelSelection::Select() {
    LoadingImg->GetNode().SetActive(true);
    // OnFootMode::Play schedules its own load with a default delay of 2.5, which must stay below
    // this 3 for its scene to come first.
    Invoke(&LevelSelection::OnLoading, 3);
    AnalyticsService::Progression(AnalyticsService::ProgressionStatus::Start,
                                  "Level_" + std::to_string(Keys::Read(Prefs(), Keys::LevelNo)) + "_Started");
}

void LevelSelection::OnLoading() {
    Scenes().LoadScene("TankSelection");
    // TankSelection::Move reads this key, and 0 sends the player to "Mission" rather than the
    // base-mission scene.
    Keys::Write(Prefs(), Keys::BaseMission, 0);
}

void LevelSelection::OnBtnBack() {
    frontend::PlayClick(*this, bsound);
    Scenes().LoadScene("Main_Menu");
}

void LevelSelection::SkipLevel() {
    if (RewardedHandler* handler = RewardedHandler::_Instance.Get())
        handler->CheckRewarded("Watch Video Ad To Unlock This Level..");
    // Rwd_Value is static, so it is set even when no handler exists to show the prompt.
    RewardedHandler::Rwd_Value = kSkipReward;
}

void LevelSelection::SkipLevelReward() {
    // The test uses levelOpen but the stored count is what grows: 9 open levels become 10, and 10
    // stay 10. levelOpen itself catches up in the next Update.
    if (levelOpen <= kLastSkippable) Keys::Add(Prefs(), Keys::LevelOpen, 1);
    ShowPointer();
}
