// Every campaign level and every base mission of the real scenes, played by the bot from a new
// player's store (the unlimited gun and nothing else), is won inside its time limit: the tank never
// runs its health bar empty, no offer is ever needed, and nothing goes wrong on the way.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "ads/RewardedHandler.h"
#include "app/Bot.h"
#include "helpers/GameRun.h"
#include "missions/PlayerController.h"
#include "missions/TimeController.h"
#include "onfoot/ShootingHandler.h"
#include "onfoot/ThirdPersonManager.h"
#include "platform/engine/SceneLoader.h"
#include "platform/kits/FirstPersonKit.h"
#include "state/GlobalClass.h"

namespace {

// The two kinds count differently, so a campaign index needs 1 taken off before it picks a list
// entry or a child node, and a base mission index doesn't.
struct Play {
    bool campaign;
    int index;  // the level, 1 to 20, or the base mission, 0 to 4
};

// Also serves as the test's name suffix, where googletest accepts only letters, digits and
// underscores and needs each name to be unique: "Level7", "BaseMission0".
std::string Name(const Play& p) {
    return p.campaign ? "Level" + std::to_string(p.index) : "BaseMission" + std::to_string(p.index);
}

class BotPlaythroughTest : public ::testing::TestWithParam<Play> {};

// Boots the chosen level or mission, lets the bot and the engine take turns frame by frame until
// the success or fail panel opens, then judges the run by the timer, the health bar and the
// output.
TEST_P(BotPlaythroughTest, TheBotWinsInsideTheTimeLimit) {
    const Play play = GetParam();
    GameRun run;
    if (play.campaign) {
        run.Prefs().SetInt("LevelNo", play.index);
        run.Prefs().SetInt("LevelOpen", play.index);
        run.Boot("Mission");
    } else {
        // The opened count is raised together with the choice: a choice past it is read as the
        // first mission, and the run would then play the wrong one.
        run.Prefs().SetInt("SelectedBaseMission", play.index);
        run.Prefs().SetInt("OpenedMission", play.index);
        run.Boot("DeserScene 1");
    }
    engine::Engine& eng = run.Engine();
    const TimeController& timer = *TimeController::Instance;
    // Taken from the lists before play, since the timer's own value counts down. Level 1 reads
    // entry 0 of its list, and base mission 0 reads entry 0 of the other.
    const float limit = play.campaign ? float(timer.timeToCompleteLevels.at(size_t(play.index - 1)))
                                      : timer.Given_Time.at(size_t(play.index));
    engine::Node& group = run.Controller().levelObjects->Child(size_t(play.campaign ? play.index - 1 : play.index));
    engine::Node& success = run.Controller().allPanels->Child(0);
    engine::Node& fail = run.Controller().allPanels->Child(1);
    // Twenty seconds more than the limit leave time for a loss to show its panel, while still
    // ending a run where the bot is stuck. A limit of 150 s gives (150 + 20) × 60 = 10200 frames.
    const int fps = 60, most = int((limit + 20) * float(fps));

    const engine::Node& offer = *RewardedHandler::_Instance->RewardedPanel;
    app::Bot bot;
    int frame = 0, shown = -1;
    bool offered = false;
    while (frame < most && !success.ActiveSelf() && !fail.ActiveSelf()) {
        // The bot acts before the frame so that the frame works on its input; the panels and the
        // offer are looked at afterwards.
        bot.Step(eng);
        eng.Frame();
        ++frame;
        // Keeps the first frame with the level's group visible, counted from 1; -1 stands for not
        // seen yet.
        if (shown < 0 && group.ActiveInHierarchy()) shown = frame;
        // Stays true once set, so an offer that opens and closes again during play still counts.
        offered = offered || offer.ActiveInHierarchy();
    }
    bot.Release(eng);

    // The timer holds the seconds left, so the time used is the limit less that.
    const float used = limit - TimeController::timeToCompleteLevel;
    const float health = Vexa::PlayerController::Instance->HealthBar->fillAmount;
    std::cout << Name(play) << ": won " << success.ActiveSelf() << " in " << used << " s of " << limit << " s, health "
              << health << "\n";
    std::vector<std::string> botLines = run.Since(0, "[bot] ");
    std::string lastGoals;
    // Keeps the last eight goals. The size is unsigned, so 8 is taken off only when there are
    // more: 12 lines start at 4, while 5 lines start at 0 instead of wrapping round.
    for (size_t i = botLines.size() > 8 ? botLines.size() - 8 : 0; i < botLines.size(); ++i)
        lastGoals += "\n  " + botLines[i];

    // Asserted first, so a run that isn't won stops here with the bot's goals and doesn't add
    // failures that merely follow from it.
    ASSERT_TRUE(success.ActiveSelf()) << Name(play) << " not won after " << frame
                                      << " frames; the bot's last goals:" << lastGoals;
    EXPECT_FALSE(fail.ActiveSelf());
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_GT(TimeController::timeToCompleteLevel, 0) << "won after the time ran out";
    EXPECT_GT(health, 0) << "one more hit would have opened the health offer";
    if (play.campaign) {
        // At 60 frames a second this is frame 600, counted from the first frame after the boot.
        EXPECT_LE(shown, 10 * fps) << "the level shows within 10 seconds of the start";
    }
    EXPECT_FALSE(offered) << "a rewarded offer opened on the way";
    EXPECT_EQ(run.Since(0, "[error]"), std::vector<std::string>{});
}

std::vector<Play> EveryPlay() {
    std::vector<Play> plays;
    for (int n = 1; n <= 20; ++n) plays.push_back({true, n});
    for (int k = 0; k <= 4; ++k) plays.push_back({false, k});
    return plays;
}

INSTANTIATE_TEST_SUITE_P(Content, BotPlaythroughTest, ::testing::ValuesIn(EveryPlay()),
                         [](const ::testing::TestParamInfo<Play>& info) { return Name(info.param); });

// Every on-foot shooting level of "Mission", from a new player's store with only the key that opens
// it and the level's number, is won by the bot inside the level's time, with the soldier alive.
class ShootingPlaythroughTest : public ::testing::TestWithParam<int> {};

// Same loop as for the tank levels, but the result is read from the shooting handler's own panels
// and the soldier's hit points.
TEST_P(ShootingPlaythroughTest, TheBotWinsInsideTheTimeLimit) {
    const int level = GetParam();
    GameRun run;
    run.Prefs().SetInt("OnFoot", 1);
    run.Prefs().SetInt("LevelNo", level);
    run.Boot("Mission");
    engine::Engine& eng = run.Engine();
    // Checked before it is dereferenced, so a scene that didn't come up on foot fails the test
    // instead of crashing it.
    ASSERT_TRUE(ShootingHandler::Instance);
    ShootingHandler& handler = *ShootingHandler::Instance;
    const FirstPersonKit::Player& soldier = *FirstPersonKit::Player::Current;
    // The timer wakes with the level; until then its built-in limits are read off a fresh one.
    const float limit = float(TimeController().timeToCompleteLevels.at(size_t(level - 1)));
    const int fps = 60, most = int((limit + 10) * float(fps));
    app::Bot bot;
    int frame = 0;
    // Both panels are checked before each step, so the count stops at the frame that opened one of
    // them.
    while (frame < most && !handler.WinPanel->ActiveSelf() && !handler.FailPanel->ActiveSelf()) {
        bot.Step(eng);
        eng.Frame();
        ++frame;
    }
    bot.Release(eng);
    std::cout << "Shooting level " << level << ": won " << handler.WinPanel->ActiveSelf() << " after " << frame
              << " frames, " << soldier.hitPoints << " hit points left\n";
    ASSERT_TRUE(handler.WinPanel->ActiveSelf()) << "level " << level << " not won after " << frame << " frames";
    EXPECT_FALSE(handler.FailPanel->ActiveSelf());
    // Counts every frame since the boot, including those before the timer wakes, so this is
    // stricter than asking the timer. A limit of 150 s would allow fewer than 9000 frames.
    EXPECT_LT(frame, int(limit * float(fps))) << "won after the time ran out";
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_GT(soldier.hitPoints, 0);
    // Ties the win to the kills, and the next check ties the total to the enemies placed under
    // this level's node.
    EXPECT_EQ(GlobalClass::EnemiesKilled, GlobalClass::TotalEnemies);
    EXPECT_EQ(GlobalClass::TotalEnemies, int(handler.LevelObj->Child(size_t(level - 1)).ChildCount()));
    EXPECT_EQ(run.Since(0, "[error]"), std::vector<std::string>{});
}

// The range leaves out its end, so this gives levels 1 to 20.
INSTANTIATE_TEST_SUITE_P(Content, ShootingPlaythroughTest, ::testing::Range(1, 21),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// The on-foot chain, from a new player's store: the bot walks each scene to the next one, picks up
// every supply crate on the way, and gets there by reaching its destination inside the scene's time.
struct OnFootPlay {
    const char* scene;
    const char* next;
};

class BotOnFootPlaythroughTest : public ::testing::TestWithParam<OnFootPlay> {};

// Counts the crates and finds the scene's manager before play, then lets the bot walk until the
// active scene changes, remembering the manager's last state on the way.
TEST_P(BotOnFootPlaythroughTest, TheBotWalksToTheNextSceneInsideTheTime) {
    const OnFootPlay play = GetParam();
    GameRun run;
    run.Boot(play.scene);
    engine::Engine& eng = run.Engine();
    int pickups = 0;
    ThirdPersonManager* manager = nullptr;
    // A lambda can't name itself, so it is handed itself as an argument to go down the tree; the
    // written return type lets it make that call inside its own body.
    auto visit = [&](auto& self, engine::Node& n) -> void {
        pickups += n.Tag() == "Pickup";
        if (auto* m = n.GetComponent<ThirdPersonManager>()) manager = m;
        for (const auto& child : n.Children()) self(self, *child);
    };
    for (const auto& root : eng.Roots()) visit(visit, *root);
    ASSERT_NE(manager, nullptr);
    const float limit = manager->Given_Time;
    // The manager goes away with its scene, so the loop holds it through a reference that can be
    // asked whether it is still there.
    engine::Ref<ThirdPersonManager> watched = manager;

    app::Bot bot;
    const size_t mark = run.Mark();
    float left = limit;
    bool started = false, reached = false;
    // Gives up after 7200 frames, two minutes of play, if the scene never changes.
    for (int frame = 0; frame < 120 * 60 && eng.scenes.ActiveSceneName() == play.scene; ++frame) {
        // Read before the frame runs, because the frame that changes the scene takes the manager
        // with it. The values kept are those from just before the change.
        if (const ThirdPersonManager* m = watched.Get()) {
            left = m->Given_Time;
            started = m->IsStart;
            reached = m->IsReached;
        }
        bot.Step(eng);
        eng.Frame();
    }
    bot.Release(eng);
    std::vector<std::string> botLines = run.Since(mark, "[bot] ");
    std::string goals;
    for (const auto& l : botLines) goals += "\n  " + l;

    ASSERT_EQ(eng.scenes.ActiveSceneName(), play.next) << play.scene << ": the bot's goals:" << goals;
    EXPECT_TRUE(started) << "the timed phase was started on the way";
    EXPECT_TRUE(reached) << "the destination was reached, not the time used up";
    EXPECT_GT(left, 0) << "inside the time: " << limit - left << " s of " << limit;
    // One pickup sound is expected per tagged node, counted from the mark taken before the first
    // step.
    EXPECT_EQ(run.Since(mark, "[audio] Pickup").size(), size_t(pickups)) << "every crate picked up";
    EXPECT_EQ(run.Since(0, "[error]"), std::vector<std::string>{});
    std::cout << play.scene << ": " << limit - left << " s of " << limit << "\n";
}

// Each scene's next is the following entry's scene, so together they cover the whole walk to the
// main menu.
INSTANTIATE_TEST_SUITE_P(OnFoot, BotOnFootPlaythroughTest,
                         ::testing::Values(OnFootPlay{"Tutorial", "ThirdPersonScene"},
                                           OnFootPlay{"ThirdPersonScene", "DeserScene"},
                                           OnFootPlay{"DeserScene", "Main_Menu"}),
                         [](const ::testing::TestParamInfo<OnFootPlay>& info) {
                             return std::string(info.param.scene);
                         });

}  // namespace
