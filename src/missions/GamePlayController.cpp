/*
 * Sets up a tank mission scene and settles how it ends. Awake chooses the tank, points the camera
 * at it and dresses the theatre; Start then runs Starter, except in the base mission scene, to
 * read the level and reset the enemy count. LevWin and FailSteps each open a panel, freeze the
 * clock, mute the listener and show ads; LevWin also pays coins and unlocks what comes next. The
 * saved preferences carry level, mission and coins from one scene load to the next, while Player
 * and Instance serve other components during play.
 */
#include "missions/GamePlayController.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "missions/BaseMissionHandler.h"
#include "platform/engine/Audio.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Lists.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/kits/TankKit.h"
#include "platform/sdk/AnalyticsService.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {

constexpr std::string_view kBaseMissionScene = "DeserScene 1";
// Wins after which the extra panel opens.
constexpr std::array<int, 6> kExtraPanelLevels{2, 5, 7, 10, 15, 20};

// The list's name is spelled out only for the error: opening a level builds no string.
engine::Node& ChildAt(const engine::Node& parent, int64_t index) {
    // Level 0 gives index -1, which the signed test catches before the cast to unsigned could turn
    // it into a huge number.
    if (index < 0 || uint64_t(index) >= parent.ChildCount())
        engine::CheckedIndex(index, parent.ChildCount(), "child list of \"" + parent.Name() + "\"");
    return parent.Child(size_t(index));
}

// Level n lives at index n - 1 of the per-level lists; computed wide, so no saved number overflows.
int64_t LevelIndex(int level) { return int64_t(level) - 1; }

// Multiplies as unsigned, where overflow wraps around; overflow of signed ints would be undefined
// behaviour.
int Times(int a, int b) { return int(uint32_t(a) * uint32_t(b)); }

std::string CompletedText(const char* what, int coins) {
    return std::string("Congratulations You Have Completed This ") + what + ". You Got " + std::to_string(coins) +
           " Coins Reward";
}

// Does nothing when no ads controller exists, so a win or a failure does not depend on ads being
// set up.
void ShowAds(AdsController::Ads_Type placement) {
    if (AdsController* ads = AdsController::_Instance.Get()) ads->ShowAds(placement);
}

void HideBanner() {
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) plugin->HideBanner();
}

}  // namespace

void GamePlayController::AllPlayer::Describe(engine::RecordBuilder<AllPlayer>& r) {
    r.Field("Tank", &AllPlayer::Tank).Field("Dist", &AllPlayer::Dist);
}

void GamePlayController::Describe(engine::ClassBuilder<GamePlayController>& c) {
    using G = GamePlayController;
    c.Field("lvlNo", &G::lvlNo)
        .Field("unLockedLvl", &G::unLockedLvl)
        .Configured("allPanels", &G::allPanels)
        .Configured("levelObjects", &G::levelObjects)
        .Configured("FailText", &G::FailText)
        .Configured("successtext", &G::successtext)
        .Configured("All_Players", &G::All_Players)
        .Configured("setLevelnbr", &G::setLevelnbr)
        .Configured("SetLevel", &G::SetLevel)
        .Static("Instance", &Instance)
        .Field("Player", &G::Player)
        .Configured("GameCamera", &G::GameCamera)
        .Configured("Rewards", &G::Rewards)
        .Field("selectedtank", &G::selectedtank)
        .Configured("DoubleCoinBtn", &G::DoubleCoinBtn)
        .Configured("SkyDome", &G::SkyDome)
        .Configured("SnowParticle", &G::SnowParticle)
        .Configured("snowMesh", &G::snowMesh)
        .Configured("desertmesh", &G::desertmesh)
        .Field("MissionReward", &G::MissionReward)
        .Op("Starter", &G::Starter)
        .Op("OnLevel", &G::OnLevel)
        .Op("LevWin", &G::LevWin)
        .Op("Failed", &G::Failed)
        .Op("CallToFail", &G::CallToFail)
        .Op("RewardBtnPRessed", &G::RewardBtnPRessed)
        .Op("DoubleReward", &G::DoubleReward)
        .Check(&G::CheckLevels);
}

void GamePlayController::CheckLevels(const GamePlayController& g, engine::ReadContext& ctx) {
    using Scope = engine::ReadContext::Scope;
    // -1 stands for a missing level list: the upper bound is then neither tested nor named in the
    // message.
    const int levels = g.levelObjects ? int(g.levelObjects->ChildCount()) : -1;
    if (g.levelObjects) {
        Scope s(ctx, "levelObjects");
        BaseMissionHandler::RequireTargets(*g.levelObjects, "level", 1, ctx);
    }
    // The forced number matters only while SetLevel is on. With 20 levels, 1 and 20 pass, while 0
    // and 21 are reported.
    if (!g.SetLevel || (g.setLevelnbr >= 1 && (levels < 0 || g.setLevelnbr <= levels))) return;
    Scope s(ctx, "setLevelnbr");
    ctx.ErrorMessage("expected a level from 1" + (levels >= 0 ? " to " + std::to_string(levels) : std::string()) +
                     " while SetLevel is on, found " + std::to_string(g.setLevelnbr) +
                     (g.setLevelnbr == 0 ? ": level 0 reloads the scene without end" : ""));
}

bool GamePlayController::InBaseMission() const { return Scenes().ActiveSceneName() == kBaseMissionScene; }

// Level 1 is paid Rewards[0], so the list needs an entry for each level that can be won.
int GamePlayController::LevelReward() const { return engine::At(Rewards, LevelIndex(lvlNo), "Rewards"); }

// Turns all hearing in the scene on or off at the camera's listener, which spares the result
// panels from stopping each sound source. The listener is found by position, so the first child of
// GameCamera's first child must keep carrying it.
void GamePlayController::SetListener(bool on) const {
    engine::Node& holder = GameCamera->Child(0).Child(0);
    engine::AudioListener* listener = holder.GetComponent<engine::AudioListener>();
    if (!listener) throw engine::NullReferenceError("\"" + holder.Name() + "\" has no AudioListener");
    listener->SetEnabled(on);
}

void GamePlayController::Awake() {
    Instance = this;
    RewardedHandler::Receive(RewardKind::DoubleReward, *this, &GamePlayController::DoubleReward);
    RewardedHandler::FailsMission(MissionFailer::Tank, *this, &GamePlayController::Failed);

    selectedtank = Keys::ReadIndex(*this, Keys::SelectedTank, All_Players.size(), "All_Players");
    const AllPlayer& chosen = engine::At(All_Players, selectedtank, "All_Players");
    chosen.Tank->SetActive(true);
    // Has to be set during Awake: FuelHandler and EnemyBlastEffect copy Player in their Start.
    Player = chosen.Tank;

    auto* camera = GameCamera->GetComponent<TankKit::MainCamera>();
    if (!camera) throw engine::NullReferenceError("GameCamera has no TankKit::MainCamera");
    camera->target = Player;
    camera->distance = chosen.Dist;

    // Must be saved before Starter reads the level in Start. It overwrites the player's own saved
    // level.
    if (SetLevel) Keys::Write(Prefs(), Keys::LevelNo, setLevelnbr);
    Log("Level is________________________________" + std::to_string(Keys::Read(Prefs(), Keys::LevelNo)));

    // Any other mode leaves these four nodes as the scene has them.
    if (Keys::Read(Prefs(), Keys::Mode) == 1) {
        SkyDome->SetActive(true);
        SnowParticle->SetActive(true);
        snowMesh->SetActive(true);
        desertmesh->SetActive(false);
    }

    SetListener(true);
    ShowAds(AdsController::Ads_Type::Banner);
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get())
        plugin->RequestInterstitial(MediationSettings::interOnGpEndAdUnitId);
}

void GamePlayController::OnDestroy() { RewardedHandler::Leave(*this); }

void GamePlayController::Start() {
    // Base missions are set up by their own handler.
    if (!InBaseMission()) Starter();
}

void GamePlayController::Starter() {
    lvlNo = Keys::ReadLevel(*this, levelObjects->ChildCount());
    unLockedLvl = Keys::Read(Prefs(), Keys::LevelOpen);
    // Level 0 has no entry in the per-level lists. Saving 1 and reloading the scene runs the whole
    // set-up again with a valid level, and the return keeps the lookup below from using index -1.
    if (lvlNo == 0) {
        Keys::Write(Prefs(), Keys::LevelNo, 1);
        Scenes().LoadScene(Scenes().ActiveSceneName());
        return;
    }
    // The count is static and survives a scene load, so a restart would otherwise begin with the
    // enemies destroyed last time.
    GlobalClass::Cur_Enemy = 0;
    // Each direct child of the level's node counts as one enemy: if level 3, child 2 of
    // levelObjects, has 6 children, the total is 6. A child added for any other purpose would
    // raise it.
    GlobalClass::TotalEnemies = int(ChildAt(*levelObjects, LevelIndex(lvlNo)).ChildCount());
    // Undoes the freeze left by a pause, a win or a failure, since the restart buttons reload the
    // scene without touching the time scale.
    Clock().SetTimeScale(1);
}

void GamePlayController::OnLevel() {
    engine::Node& levels = *levelObjects;
    // Hides every level first, so just one is active whatever the scene was saved with.
    for (const auto& level : levels.Children()) level->SetActive(false);
    ChildAt(levels, LevelIndex(lvlNo)).SetActive(true);
}

void GamePlayController::LevWin() {
    allPanels->Child(0).SetActive(true);

    const bool baseMission = InBaseMission();
    if (baseMission) {
        const int selected = Keys::ReadSelectedBaseMission(*this, Keys::BaseMissions, "the base missions");
        // The count stops at the last mission, so no sixth one is ever offered.
        const int opened = Keys::ReadOpenedMission(*this);
        // Only a win in the newest opened mission opens another. With both at 2, the value 3 is
        // saved; replaying mission 1 while 3 is open changes nothing.
        if (opened == selected && opened < BaseMissionHandler::LastMission)
            Keys::Write(Prefs(), Keys::OpenedMission, opened + 1);
        // Selection counts from 0, so the first mission pays 200 and the third 2 * 200 + 200 =
        // 600. The amount is kept in a field because DoubleReward pays it again later.
        MissionReward = engine::WrappingAdd(Times(selected, 200), 200);
        Keys::Add(Prefs(), Keys::TotalCoin, MissionReward);
    } else {
        Keys::Add(Prefs(), Keys::TotalCoin, LevelReward());
    }

    Clock().SetTimeScale(0);

    // Only winning the highest unlocked level opens the next one.
    if (!baseMission && lvlNo == unLockedLvl) Keys::Add(Prefs(), Keys::LevelOpen, 1);

    // Needed besides the frozen clock, as a time scale of 0 does not by itself silence sounds that
    // are already playing.
    SetListener(false);

    successtext->text = baseMission ? CompletedText("Mission", MissionReward) : CompletedText("Level", LevelReward());

    ShowAds(AdsController::Ads_Type::Success);
    HideBanner();
    ShowAds(AdsController::Ads_Type::Rectangle);

    AdsPluginScript* plugin = AdsPluginScript::Instance.Get();
    // The button is offered only when a rewarded ad is ready to be shown.
    if (plugin && plugin->isrewardedAvailable()) DoubleCoinBtn->SetActive(true);

    if (std::find(kExtraPanelLevels.begin(), kExtraPanelLevels.end(), lvlNo) != kExtraPanelLevels.end())
        allPanels->Child(3).SetActive(true);

    AnalyticsService::Progression(AnalyticsService::ProgressionStatus::Complete,
                                  "Level_" + std::to_string(lvlNo) + "_Completed");
}

void GamePlayController::Failed(std::string Msg) {
    Log("in Fail");
    FailSteps(Msg);
}

// The shared end of both failure routes: Failed comes here at once, CallToFail after its delay.
void GamePlayController::FailSteps(const std::string& Msg) {
    FailText->text = Msg;
    allPanels->Child(1).SetActive(true);

    SetListener(false);

    ShowAds(AdsController::Ads_Type::Fail);
    HideBanner();
    ShowAds(AdsController::Ads_Type::Rectangle);

    Clock().SetTimeScale(0);

    AnalyticsService::Progression(AnalyticsService::ProgressionStatus::Fail,
                                  "Level_" + std::to_string(lvlNo) + "Failed");
}

void GamePlayController::CallToFail(std::string Msg) { StartSequence("Fail", Fail(std::move(Msg))); }

// Msg is taken by value so that the coroutine frame owns it. A reference would dangle, because
// CallToFail has returned long before the wait ends.
engine::Sequence GamePlayController::Fail(std::string Msg) {
    // The wait counts scaled time, so pausing the game holds the countdown too.
    co_await engine::WaitScaled{3};
    FailSteps(Msg);
}

void GamePlayController::RewardBtnPRessed() {
    if (RewardedHandler* handler = RewardedHandler::_Instance.Get())
        handler->CheckRewarded("Press Watch Video Ad Btn To Get Your Double Reward..");
    RewardedHandler::Rwd_Value = 5;
}

// LevWin has already paid the reward once, so the same amount is added again and only the text
// shows the sum. After a reward of 400, this adds 400 and the text says 800.
void GamePlayController::DoubleReward() {
    // The same wording in both scenes.
    int reward = InBaseMission() ? MissionReward : LevelReward();
    Keys::Add(Prefs(), Keys::TotalCoin, reward);
    successtext->text = CompletedText("Level", Times(reward, 2));
}
