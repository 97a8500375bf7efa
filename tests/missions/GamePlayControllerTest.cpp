/*
 * Runs the mission controller inside whole scenes and checks what creation, winning, failing and
 * double rewards leave behind in preferences, panels, clock, printed lines and analytics events.
 * Preferences have to be written before the boot, because the controller reads them while the
 * scene is created. Campaign tests boot "Mission"; base-mission tests boot "DeserScene 1", where
 * rewards follow the mission index and the level keys stay untouched. For ad order, a test marks
 * the output, acts, filters the new lines through AdCalls and compares them with the list that
 * EndAds builds. Statics such as GlobalClass outlive a run, so some tests plant or reset their
 * values first.
 */
#include "missions/GamePlayController.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "helpers/GameRun.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/TankKit.h"
#include "platform/sdk/AnalyticsService.h"
#include "state/GlobalClass.h"
#include "tests/app/RunHarness.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Lines = std::vector<std::string>;
using Status = AnalyticsService::ProgressionStatus;

const std::string kPanels = "Canvas/Panels";
const std::string kSuccess = kPanels + "/Success";
const std::string kFail = kPanels + "/Fail";
const std::string kExtra = kPanels + "/Extra";
const std::string kDoubleCoin = kSuccess + "/DoubleCoinBtn";
const std::string kListener = "GameCamera/Rig/Main Camera";
const std::string kDestroyed = "Enemies have destroyed your tank. You Lose, Better Luck Next Time...";

// The ad calls among the lines, and the game's own lines: without the SDK's events and the adapter's
// lines about them, and with the ads' numbers and requests left out.
Lines AdCalls(const Lines& lines) {
    // The first pattern turns "interstitial#6" into "interstitial"; the second cuts what follows "
    // LoadAd ". Ad numbers depend on how many ads were created earlier, so exact comparison would
    // otherwise break with any extra ad.
    static const std::regex number("#\\d+"), request(" LoadAd .*");
    Lines out;
    for (const auto& l : lines) {
        // rfind with position 0 can only match at the start, which makes it a prefix test. An SDK
        // line with " On" in it is taken for an event callback and dropped, so a new call whose
        // line contains " On" would vanish from the comparisons too.
        bool call = l.rfind("[sdk] AdSdk ", 0) == 0 && l.find(" On") == std::string::npos;
        bool log = l.rfind("[log] ", 0) == 0 && l.rfind("[log] Handle", 0) != 0 && l.rfind("[log] did", 0) != 0;
        if (call || log || l.rfind("[analytics] ", 0) == 0)
            out.push_back(std::regex_replace(std::regex_replace(l, number, ""), request, " LoadAd"));
    }
    return out;
}

// An end-of-mission placement (the interstitial), the banner hidden, then the rectangle.
Lines EndAds(const char* log, bool interstitialLoaded) {
    // The used interstitial is destroyed and the next one requested straight away, whether or not
    // it could be shown. An unready one leaves a log line in place of the Show call.
    Lines ads{"[sdk] AdSdk interstitial IsLoaded -> " + std::string(interstitialLoaded ? "true" : "false"),
              interstitialLoaded ? "[sdk] AdSdk interstitial Show" : "[log] Interstitial is not ready yet",
              "[sdk] AdSdk interstitial Destroy",
              "[sdk] AdSdk interstitial Create \"" + MediationSettings::interOnGpEndAdUnitId + "\"",
              "[sdk] AdSdk interstitial LoadAd"};
    // A win logs here, between the interstitial and the banner calls. A failure passes null, as
    // its own log line comes before all the ads or not at all.
    if (log) ads.push_back(log);
    // The banner is hidden both before and after the rectangle's log line, and since the lists are
    // compared exactly, both calls have to be listed.
    for (const char* l : {"[sdk] AdSdk banner Hide", "[log] show rectangle", "[sdk] AdSdk banner Hide"})
        ads.push_back(l);
    ads.push_back("[sdk] AdSdk rectangle Create \"" + MediationSettings::rectangleAdUnitId +
                  "\" MediumRectangle TopRight");
    ads.push_back("[sdk] AdSdk rectangle LoadAd");
    ads.push_back("[sdk] AdSdk rectangle Show");
    return ads;
}
Lines WinAds() {
    // The interstitial counts as not loaded because the test that uses this list wins right after
    // the boot, before a frame has run. The closing rewarded check is the one that decides on the
    // double-coin button.
    Lines ads = EndAds("[log] show success", false);
    ads.push_back("[sdk] AdSdk rewarded IsLoaded -> false");
    return ads;
}
// Pass true when enough frames have run since the boot for the preloaded interstitial to arrive,
// as in the delayed failure.
Lines FailAds(bool interstitialLoaded = false) { return EndAds(nullptr, interstitialLoaded); }

// Takes the amount the text should show, which after a double reward is twice the level's reward
// and not the coin total.
std::string LevelText(int coins) {
    return "Congratulations You Have Completed This Level. You Got " + std::to_string(coins) + " Coins Reward";
}

class GamePlayControllerTest : public ::testing::Test {
   protected:
    // Both keys are stored before Boot, since creation reads them. Level 0 would make the scene
    // repair the key and load a second time, so callers pass 1 or more.
    void BootCampaign(int level, int levelOpen = 1) {
        run.Prefs().SetInt("LevelNo", level);
        run.Prefs().SetInt("LevelOpen", levelOpen);
        run.Boot("Mission");
    }
    // Leaves LevelNo and LevelOpen to the caller, so a test can plant values there and see that a
    // base mission ignores them. A selected mission above the opened one reads as mission 0.
    void BootBase(int selected, int opened) {
        run.Prefs().SetInt("SelectedBaseMission", selected);
        run.Prefs().SetInt("OpenedMission", opened);
        run.Boot("DeserScene 1");
    }
    GamePlayController& Gpc() { return run.Controller(); }
    bool ListenerOn() { return run.At(kListener).GetComponent<engine::AudioListener>()->IsEnabled(); }
    const std::vector<AnalyticsService::Event>& Events() { return AnalyticsService::Instance->Events(); }
    std::string Success() { return Gpc().successtext->text; }

    GameRun run;
};

TEST_F(GamePlayControllerTest, SceneFilesStartAsAPlayerExpects) {
    // Read before any creation: the file itself, not what the controller made of it.
    const engine::SceneDesc& mission = GameRun::Library().At(GameRun::Library().IndexOf("Mission"));
    BootCampaign(1);
    const GamePlayController& gpc = Gpc();
    ASSERT_EQ(gpc.Rewards.size(), 20u);
    // Strictly rising rewards mean that paying a neighbouring level's amount gives a different
    // coin total, which the win tests rely on.
    for (size_t i = 1; i < gpc.Rewards.size(); ++i) EXPECT_GT(gpc.Rewards[i], gpc.Rewards[i - 1]) << i;
    ASSERT_EQ(gpc.levelObjects->ChildCount(), 20u);
    // Neighbouring levels must differ in their number of units, or counting the wrong level by one
    // would go unnoticed in the enemy-count test.
    for (size_t i = 1; i < 20; ++i)
        EXPECT_NE(gpc.levelObjects->Child(i).ChildCount(), gpc.levelObjects->Child(i - 1).ChildCount())
            << "level " << i + 1;
    ASSERT_EQ(gpc.All_Players.size(), 5u) << "one entry per garage tank";
    // The live tanks can't be used here, because creation has already switched the chosen one on;
    // the description still holds the state in the file.
    for (const auto& root : mission.roots) {
        if (root.name != "Players") continue;
        for (const auto& tank : root.children) EXPECT_FALSE(tank.active) << tank.name;
    }
    for (const std::string& path :
         {kSuccess, kFail, kPanels + "/Pause", kExtra, kDoubleCoin, std::string("Environment/SkyDome"),
          std::string("Environment/SnowParticle"), std::string("Environment/snowMesh")})
        EXPECT_FALSE(run.Active(path)) << path;
    EXPECT_TRUE(run.Active("Environment/desertmesh"));
    EXPECT_EQ(gpc.allPanels->ChildCount(), 4u);
}

TEST_F(GamePlayControllerTest, CreationPutsTheChosenTankUnderTheCamera) {
    struct Case {
        int tank;
        float dist;
    };
    for (Case c : {Case{0, 8.0f}, Case{1, 9.5f}, Case{2, 11.0f}, Case{4, 13.0f}}) {
        GameRun r;
        r.Prefs().SetInt("SelectedTank", c.tank);
        r.Prefs().SetInt("LevelNo", 1);
        r.Boot("Mission");
        GamePlayController& gpc = r.Controller();
        EXPECT_EQ(gpc.selectedtank, c.tank);
        // Checks all five tanks, so a second one left active fails as well as a missing one.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(r.Active("Players/Tank_" + std::to_string(i)), i == c.tank) << c.tank;
        EXPECT_EQ(gpc.Player.Get(), &r.At("Players/Tank_" + std::to_string(c.tank)));
        auto* camera = gpc.GameCamera->GetComponent<TankKit::MainCamera>();
        EXPECT_EQ(camera->target.Get(), gpc.Player.Get());
        EXPECT_FLOAT_EQ(camera->distance, c.dist);
        EXPECT_TRUE(r.At(kListener).GetComponent<engine::AudioListener>()->IsEnabled());
        // The camera takes its place behind the tank during a frame, so its position means nothing
        // until one has run.
        r.Engine().Frame();
        engine::Vec3 offset = gpc.Player->WorldPosition() - gpc.GameCamera->WorldPosition();
        // Only the horizontal part of the offset has to equal the tank's distance; the camera's
        // height is left out. The next check takes the full offset: a dot product of 1 between
        // unit vectors means the camera points straight at the tank.
        EXPECT_NEAR(std::hypot(offset.x, offset.z), c.dist, 1e-3);
        EXPECT_NEAR(engine::Dot(engine::Normalized(offset), gpc.GameCamera->Forward()), 1.0f, 1e-3);
        // The mission's map keeps the player its configuration names: the camera that follows the tank.
        EXPECT_EQ(r.At("MiniMap/Map").GetComponent<MiniMapKit::MapController>()->player.Get(), &r.At("GameCamera"));
    }
}

TEST_F(GamePlayControllerTest, StoreWithoutATankChoiceBootsTheDeclaredDefault) {
    // A first run, before the garage was ever opened: the tank comes from the key's declared default.
    const int declared = Keys::SelectedTank.missing;
    for (const std::string scene : {"Mission", "DeserScene 1"}) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", 1);
        ASSERT_FALSE(r.Prefs().HasKey("SelectedTank"));
        r.Boot(scene);
        r.Engine().Frame();
        GamePlayController& gpc = r.Controller();
        // These two assertions stop the test before the declared index is used on All_Players
        // below.
        ASSERT_GE(declared, 0) << "the declared default names no tank";
        ASSERT_LT(declared, int(gpc.All_Players.size())) << "the declared default names no tank";
        EXPECT_EQ(gpc.selectedtank, declared) << scene;
        const std::string tank = "Players/Tank_" + std::to_string(declared);
        for (int i = 0; i < int(gpc.All_Players.size()); ++i)
            EXPECT_EQ(r.Active("Players/Tank_" + std::to_string(i)), i == declared) << scene << " tank " << i;
        EXPECT_EQ(gpc.Player.Get(), &r.At(tank)) << scene;
        auto* camera = gpc.GameCamera->GetComponent<TankKit::MainCamera>();
        EXPECT_EQ(camera->target.Get(), &r.At(tank)) << scene;
        EXPECT_FLOAT_EQ(camera->distance, gpc.All_Players[size_t(declared)].Dist) << scene;
        EXPECT_EQ(r.Since(0, "[error]"), Lines{}) << scene;
        EXPECT_FALSE(r.Prefs().HasKey("SelectedTank")) << "reading the default must not save it";
    }
}

TEST_F(GamePlayControllerTest, CreationLogsTheLevelAndAsksForTheBannerThenTheInterstitial) {
    BootCampaign(7);
    const Lines expected{"[log] Level is________________________________7",
                         "[log] Show Banner",
                         "[sdk] AdSdk banner Create \"" + MediationSettings::bannerAdUnitId + "\" SmartBanner Top",
                         "[log] **************Baner Loaded*************",
                         "[sdk] AdSdk banner LoadAd",
                         "[sdk] AdSdk banner Show",
                         "[sdk] AdSdk interstitial Create \"" + MediationSettings::interOnGpEndAdUnitId + "\"",
                         "[sdk] AdSdk interstitial LoadAd"};
    // The controller is the scene's first component; what the later ones print comes after.
    Lines lines = run.Since(0);
    // Cuts everything up to and including the scene's own line, so output from before the scene's
    // creation can't take part in the match.
    lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "[scene] Mission") + 1);
    Lines first = AdCalls(lines);
    // Only the head of the list is compared, as later components print ad lines of their own.
    // Taking the smaller size keeps a list that is too short from being padded with empty lines.
    first.resize(std::min(first.size(), expected.size()));
    EXPECT_EQ(first, expected);
    EXPECT_NE(MediationSettings::interOnGpEndAdUnitId, "");
}

TEST_F(GamePlayControllerTest, SnowModeDressesTheScene) {
    for (int mode : {0, 1, 2}) {
        GameRun r;
        r.Prefs().SetInt("Mode", mode);
        r.Prefs().SetInt("LevelNo", 1);
        r.Boot("Mission");
        // Only mode 1 is snow. Mode 2 has to look like mode 0, with the desert mesh on and the
        // three snow objects off.
        bool snow = mode == 1;
        EXPECT_EQ(r.Active("Environment/SkyDome"), snow) << mode;
        EXPECT_EQ(r.Active("Environment/SnowParticle"), snow) << mode;
        EXPECT_EQ(r.Active("Environment/snowMesh"), snow) << mode;
        EXPECT_EQ(r.Active("Environment/desertmesh"), !snow) << mode;
    }
}

TEST_F(GamePlayControllerTest, SetLevelForcesTheSavedLevelBeforeItIsLogged) {
    // The shipped scenes leave SetLevel off: turn it on in a copy of the scenes, assets and all.
    TempDir dir;
    std::filesystem::copy(STEELDUNE_SOURCE_DIR "/scenes", dir.path, std::filesystem::copy_options::recursive);
    std::ifstream in(dir.path / "Mission.json");
    engine::json mission = engine::json::parse(in);
    engine::json& gpc = mission["nodes"][1]["components"][0];  // after the switch to the on-foot level
    // The path above picks the node and component by position. If the scene file is reordered,
    // this stops the test before it writes the settings into some other component.
    ASSERT_EQ(gpc["type"], "GamePlayController");
    gpc["SetLevel"] = true;
    gpc["setLevelnbr"] = 12;
    dir.Write("Mission.json", mission.dump());
    std::vector<engine::LoadError> errors;
    auto library = engine::SceneLibrary::Load(dir.path, engine::TypeRegistry::Global(), errors);
    ASSERT_TRUE(errors.empty()) << errors.front().ToString();

    auto prefs = store::PrefStore::OpenInMemory();
    prefs->SetInt("LevelNo", 3);
    // Declared before the engine, like the library and the store, so that all three outlive it:
    // the engine holds pointers to two of them and its output callback writes into this list.
    Lines lines;
    engine::Engine eng(
        {.scenes = library.get(), .prefs = prefs.get(), .output = [&](const std::string& l) { lines.push_back(l); }});
    eng.Boot("Mission");
    // The forced level is written back to the store, replacing the 3, so later reads of the key
    // see 12 as well.
    EXPECT_EQ(prefs->GetInt("LevelNo"), 12);
    EXPECT_EQ(GamePlayController::Instance->lvlNo, 12);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[log] Level is________________________________12"), lines.end());
}

TEST_F(GamePlayControllerTest, ScenesRunTheirFirstFrameWithoutFaults) {
    for (int i = 0; i < GameRun::Library().Count(); ++i) {
        GameRun r;
        r.Boot(GameRun::Library().At(i).name);
        // Booting alone covers creation; the frame adds the components' first updates, where a
        // missing reference would also show up.
        r.Engine().Frame();
        EXPECT_EQ(r.Since(0, "[error]"), Lines{}) << GameRun::Library().At(i).name;
    }
}

// A saved index outside its list (a store edited by hand, or kept from a build with longer lists)
// reads as the key's default with one warning, and the mission plays: the first tank in play, a
// level of the list counted and the clock running. Never an error, let alone one a frame.
TEST_F(GamePlayControllerTest, BadSavedIndexesReadAsTheirDefaultsAndTheMissionPlays) {
    struct Case {
        const char* key;
        int value;
        const char* warning;
    };
    const std::string tank = "outside All_Players (5 entries): read as 0";
    const std::string level = "not one of the 20 levels: read as 0";
    // A bad tank simply becomes tank 0. A bad level takes two steps: 21 reads as 0, and level 0 is
    // then repaired to 1 by a reload, so each case ends with lvlNo 1 and the first level's units
    // counted.
    for (Case c : {Case{"SelectedTank", 5, tank.c_str()}, Case{"SelectedTank", -1, tank.c_str()},
                   Case{"SelectedTank", 100000, tank.c_str()}, Case{"SelectedTank", INT_MIN, tank.c_str()},
                   Case{"LevelNo", 21, level.c_str()}, Case{"LevelNo", -2, level.c_str()},
                   Case{"LevelNo", INT_MIN, level.c_str()}}) {
        const std::string what = std::string(c.key) + " " + std::to_string(c.value);
        GameRun r;
        r.Prefs().SetInt(c.key, c.value);
        // With LevelNo absent the level-zero repair would load the scene twice and mix into the
        // tank cases, so those get a valid level.
        if (std::string(c.key) != "LevelNo") r.Prefs().SetInt("LevelNo", 1);
        r.Boot("Mission");
        // Two seconds of play, so that a warning or error repeated each frame would make the lists
        // below longer than allowed.
        r.Engine().Frames(120);
        EXPECT_EQ(r.Since(0, "[error]"), Lines{}) << what;
        EXPECT_EQ(r.Since(0, "[warning]"), Lines{"[warning] saved \"" + std::string(c.key) + "\" is " +
                                                 std::to_string(c.value) + ", " + c.warning})
            << what;
        GamePlayController& gpc = r.Controller();
        ASSERT_TRUE(gpc.Player) << what;
        EXPECT_EQ(gpc.Player.Get(), gpc.All_Players[0].Tank.Get()) << what;
        EXPECT_TRUE(gpc.Player->ActiveInHierarchy()) << what;
        EXPECT_EQ(gpc.lvlNo, 1) << what;
        EXPECT_EQ(GlobalClass::TotalEnemies, int(gpc.levelObjects->Child(0).ChildCount())) << what;
        EXPECT_EQ(r.TimeScale(), 1.0f) << what;
    }
}

TEST_F(GamePlayControllerTest, LevelZeroIsRepairedWithAReload) {
    // No LevelNo is stored, so the first creation logs level 0, saves 1 and loads the scene again.
    // That gives two scene lines, and the second creation logs level 1.
    run.Boot("Mission");
    EXPECT_EQ(run.Prefs().GetInt("LevelNo"), 1);
    EXPECT_EQ(run.Count("[scene] Mission"), 2u);
    const Lines logs{"[log] Level is________________________________0",
                     "[log] Level is________________________________1"};
    EXPECT_EQ(run.Since(0, "[log] Level is"), logs);
    EXPECT_EQ(Gpc().lvlNo, 1);
    EXPECT_EQ(GlobalClass::TotalEnemies, int(Gpc().levelObjects->Child(0).ChildCount()));
}

TEST_F(GamePlayControllerTest, StartCountsTheLevelsEnemiesAndRunsTheClock) {
    for (int level : {1, 4, 12, 20}) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", level);
        r.Prefs().SetInt("LevelOpen", 15);
        // Wrong values are planted in both counters, and the clock is stopped below, so the checks
        // pass only if the start of the mission sets all three.
        GlobalClass::Cur_Enemy = 9;
        GlobalClass::TotalEnemies = -1;
        r.Engine().clock.SetTimeScale(0);
        r.Boot("Mission");
        const engine::Node& levels = *r.Controller().levelObjects;
        // Levels count from 1 and child nodes from 0: level 12 is child 11.
        int count = int(levels.Child(size_t(level - 1)).ChildCount());
        // Compares with the level before and, further down, the level after, so that an index off
        // by one can't give the expected count. Level 1 has no level before it and level 20 none
        // after.
        if (level > 1) {
            ASSERT_NE(count, int(levels.Child(size_t(level - 2)).ChildCount()));
        }
        if (level < 20) {
            ASSERT_NE(count, int(levels.Child(size_t(level)).ChildCount()));
        }
        EXPECT_EQ(GlobalClass::TotalEnemies, count) << level;
        EXPECT_EQ(GlobalClass::Cur_Enemy, 0);
        EXPECT_EQ(r.Controller().lvlNo, level);
        EXPECT_EQ(r.Controller().unLockedLvl, 15);
        EXPECT_EQ(r.Engine().clock.TimeScale(), 1.0f);
    }
}

TEST_F(GamePlayControllerTest, OnLevelShowsOnlyTheCurrentLevel) {
    BootCampaign(6);
    // A level other than the current one is switched on first, to show that OnLevel also turns the
    // others off and doesn't merely turn level 6 on.
    run.At("Levels/Level 2").SetActive(true);
    Gpc().OnLevel();
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(run.Active("Levels/Level " + std::to_string(n)), n == 6) << n;
}

// From the end of the intro to play: the cut scene hands over, the level's units wake and start.
// None of it may cost a heap allocation, or the first seconds of every level stutter.
TEST_F(GamePlayControllerTest, OpeningTheLevelAllocatesNothing) {
    for (int level : {3, 20}) {
        SCOPED_TRACE(level);
        GameRun r;
        r.Prefs().SetInt("LevelNo", level);
        r.Prefs().SetInt("LevelOpen", level);
        r.Prefs().SetInt("GP_Tutorial", 1);
        r.Boot("Mission");
        const std::string shown = "Levels/Level " + std::to_string(level);
        r.Engine().Frames(120);  // the ads of the scene's creation have come
        // The level must still be closed when counting starts; otherwise its opening would fall
        // outside the measured frames and the zero would prove nothing.
        ASSERT_FALSE(r.Active(shown));
        size_t before = testsupport::Allocations();
        // Eight seconds, long enough for the level to open and play to begin, as the last two
        // checks confirm.
        r.Engine().Frames(480);
        EXPECT_EQ(testsupport::Allocations() - before, 0u);
        EXPECT_TRUE(r.Active(shown)) << "the level has opened";
        EXPECT_EQ(r.Engine().clock.TimeScale(), 1.0f) << "and is in play";
    }
}

TEST_F(GamePlayControllerTest, BaseMissionSkipsTheCampaignSetUp) {
    // Level 0 is what triggers the repair and reload in "Mission". Here it has to stay 0 with a
    // single scene line, and the stopped clock has to stay stopped.
    run.Prefs().SetInt("LevelNo", 0);
    GlobalClass::TotalEnemies = 77;
    run.Engine().clock.SetTimeScale(0);
    BootBase(0, 0);
    EXPECT_EQ(Gpc().lvlNo, 0);
    EXPECT_EQ(Gpc().unLockedLvl, 0);
    // The base-mission handler counts the chosen mission instead.
    EXPECT_EQ(GlobalClass::TotalEnemies, int(run.At("Missions/Mission 1").ChildCount()));
    EXPECT_EQ(run.Engine().clock.TimeScale(), 0.0f);
    EXPECT_EQ(run.Count("[scene] DeserScene 1"), 1u);
    EXPECT_FALSE(run.Prefs().HasKey("LevelOpen"));
}

TEST_F(GamePlayControllerTest, MapOutsideMissionCentresOnTheControllersTank) {
    run.Prefs().SetInt("SelectedTank", 2);
    BootBase(0, 0);
    // In "Mission" the map follows GameCamera, as its configuration says; in this scene the
    // controller's chosen tank takes that place.
    EXPECT_EQ(run.At("MiniMap/Map").GetComponent<MiniMapKit::MapController>()->player.Get(), &run.At("Players/Tank_2"));
}

TEST_F(GamePlayControllerTest, CampaignWinPaysAndOpensOnlyFromTheHighestLevel) {
    struct Case {
        int level, open, openAfter;
    };
    // The next level opens only when the level won equals the highest open one: 3 of 3 gives 4,
    // while 3 of 4 is a replay and 6 of 4 lies beyond it, so both leave the key alone. Winning
    // level 20 stores 21, one past the list. The reward is paid in every case.
    for (Case c : {Case{3, 3, 4}, Case{3, 4, 4}, Case{20, 20, 21}, Case{1, 1, 2}, Case{5, 9, 9}, Case{6, 4, 4}}) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", c.level);
        r.Prefs().SetInt("LevelOpen", c.open);
        r.Prefs().SetInt("TotalCoin", 1000);
        r.Boot("Mission");
        GamePlayController& gpc = r.Controller();
        int reward = gpc.Rewards[size_t(c.level - 1)];
        gpc.LevWin();
        EXPECT_EQ(r.Prefs().GetInt("LevelOpen"), c.openAfter) << c.level << "/" << c.open;
        EXPECT_EQ(r.Prefs().GetInt("TotalCoin"), 1000 + reward) << c.level;
        EXPECT_EQ(gpc.successtext->text, LevelText(reward));
        EXPECT_TRUE(r.Active(kSuccess));
        EXPECT_FALSE(r.Active(kFail));
        EXPECT_EQ(r.Engine().clock.TimeScale(), 0.0f);
        EXPECT_FALSE(r.At(kListener).GetComponent<engine::AudioListener>()->IsEnabled());
        EXPECT_FALSE(r.Prefs().HasKey("OpenedMission"));
    }
}

TEST_F(GamePlayControllerTest, WinAsksForItsAdsInOrderThenReportsCompletion) {
    BootCampaign(3, 3);
    size_t mark = run.Mark();
    Gpc().LevWin();
    Lines expected = WinAds();
    // The report comes last, after the rewarded video's readiness check, and the exact comparison
    // fails if it moves ahead of the ads.
    expected.push_back("[analytics] progression Complete Level_3_Completed");
    EXPECT_EQ(AdCalls(run.Since(mark)), expected);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0],
              (AnalyticsService::Event{AnalyticsService::Kind::Progression, Status::Complete, "Level_3_Completed"}));
}

// The unit an interstitial was created for, by its number in the [sdk] lines: "interstitial#6".
std::string UnitOf(const Lines& lines, const std::string& ad) {
    // The space after the ad's name keeps "interstitial#1" from matching "interstitial#10".
    const std::string create = "[sdk] AdSdk " + ad + " Create \"";
    // What remains after the prefix is the unit id and its closing quote, which the extra 1
    // removes. This fits interstitial lines, which end at the quote; banner and rectangle lines
    // carry a size and position after it.
    for (const auto& l : lines)
        if (l.rfind(create, 0) == 0) return l.substr(create.size(), l.size() - create.size() - 1);
    return "none";
}

// The parameter picks the ending: true wins the level, false fails it.
class EndOfLevelAdTest : public GamePlayControllerTest, public ::testing::WithParamInterface<bool> {};

// In "Mission" the on-foot controller is created after this one; the level's end still shows the
// end-of-mission interstitial this controller preloaded, not one for the selection moments.
TEST_P(EndOfLevelAdTest, TheEndOfALevelShowsTheEndOfMissionInterstitial) {
    run.Prefs().SetInt("GP_Tutorial", 1);
    BootCampaign(1);
    // Without these frames the interstitial would not be ready, and the ending would log that
    // instead of showing one.
    run.Engine().Frames(90);  // the preloaded interstitial has loaded
    size_t mark = run.Mark();
    if (GetParam())
        Gpc().LevWin();
    else
        Gpc().Failed(kDestroyed);
    // Reads the raw lines and not AdCalls, which strips the number needed to find the matching
    // Create line.
    const std::regex shown(R"(\[sdk\] AdSdk (interstitial#\d+) Show)");
    std::smatch m;
    std::string show;
    for (const auto& l : run.Since(mark, "[sdk] AdSdk interstitial"))
        if (std::regex_match(l, m, shown)) show = m[1];
    ASSERT_NE(show, "") << "no interstitial shown";
    EXPECT_EQ(UnitOf(run.Since(0), show), MediationSettings::interOnGpEndAdUnitId)
        << show << " is not of the end-of-mission unit";
}

INSTANTIATE_TEST_SUITE_P(Placements, EndOfLevelAdTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Success" : "Fail"; });

TEST_F(GamePlayControllerTest, ExtraPanelOnlyAfterItsLevels) {
    // All twenty levels are tried, so a panel that appears after a level outside this list fails
    // too.
    const std::vector<int> withPanel{2, 5, 7, 10, 15, 20};
    for (int level = 1; level <= 20; ++level) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", level);
        r.Boot("Mission");
        r.Controller().LevWin();
        bool expected = std::find(withPanel.begin(), withPanel.end(), level) != withPanel.end();
        EXPECT_EQ(r.Active(kExtra), expected) << "level " << level;
    }
}

TEST_F(GamePlayControllerTest, DoubleCoinButtonOnlyWhenAVideoIsReadyAtTheWin) {
    struct Case {
        bool readyAtWin, readyLater, shown;
    };
    // The button follows the state at the moment of the win. In the third case a video that
    // becomes ready later doesn't bring the button up, and in the fourth losing it doesn't take
    // the button away.
    for (Case c :
         {Case{true, true, true}, Case{false, false, false}, Case{false, true, false}, Case{true, false, true}}) {
        GameRun r;
        r.Prefs().SetInt("LevelNo", 4);
        r.Boot("Mission");
        r.RewardedReady(c.readyAtWin);
        r.Controller().LevWin();
        r.RewardedReady(c.readyLater);
        r.Engine().Frames(2);
        EXPECT_EQ(r.Active(kDoubleCoin), c.shown) << c.readyAtWin << c.readyLater;
    }
}

TEST_F(GamePlayControllerTest, DoubleRewardPaysTheLevelRewardEachTime) {
    BootCampaign(3, 3);
    run.RewardedReady(true);
    int reward = Gpc().Rewards[2];
    Gpc().LevWin();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), reward);
    Gpc().DoubleReward();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 2 * reward);
    // The text stops at twice the reward. With a reward of r the coins go r, 2r, 3r, but the
    // second doubling still shows 2r.
    EXPECT_EQ(Success(), LevelText(2 * reward));
    Gpc().DoubleReward();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 3 * reward);
    EXPECT_EQ(Success(), LevelText(2 * reward));
    EXPECT_TRUE(run.Active(kDoubleCoin));
}

TEST_F(GamePlayControllerTest, DoubleCoinButtonOffersTheVideo) {
    BootCampaign(2);
    run.RewardedReady(true);
    Gpc().LevWin();
    // Cleared because the static may still hold a value from an earlier test, which would make the
    // check for 5 pass without the button doing anything.
    RewardedHandler::Rwd_Value = 0;
    size_t mark = run.Mark();
    ASSERT_TRUE(run.At(kDoubleCoin).GetComponent<engine::Button>()->Press());
    // Pressing only checks that a video is ready and opens the offer panel; no Show call may
    // appear yet.
    EXPECT_EQ(run.Since(mark), Lines{"[sdk] AdSdk rewarded#2 IsLoaded -> true"});
    EXPECT_TRUE(RewardedHandler::_Instance->RewardedPanel->ActiveSelf());
    EXPECT_EQ(RewardedHandler::_Instance->RwdMsg->text, "Press Watch Video Ad Btn To Get Your Double Reward..");
    EXPECT_EQ(RewardedHandler::Rwd_Value, 5);
}

TEST_F(GamePlayControllerTest, CoinCounterWrapsAt32Bits) {
    // From INT_MAX - 50 it takes 51 more coins to wrap round to INT_MIN, so a reward of r ends at
    // INT_MIN + r - 51. The expected value is added up from INT_MIN so that the test's own sum
    // doesn't overflow.
    run.Prefs().SetInt("TotalCoin", INT_MAX - 50);
    BootCampaign(3);
    int reward = Gpc().Rewards[2];
    Gpc().LevWin();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), INT_MIN + reward - 51);
}

TEST_F(GamePlayControllerTest, BaseMissionWinPaysByIndexAndOpensOnlyFromTheHighest) {
    struct Case {
        int selected, opened, openedAfter, reward;
    };
    // The last mission (4) opens nothing further: there is no sixth.
    // A mission past the highest opened one was never offered: it reads as mission 0, which is won.
    for (Case c :
         {Case{2, 2, 3, 600}, Case{2, 3, 3, 600}, Case{0, 0, 1, 200}, Case{4, 4, 4, 1000}, Case{1, 0, 1, 200}}) {
        GameRun r;
        // Together with the LevelOpen of 0 below, this would show up in the event name or the
        // level key if a base mission used the campaign's values.
        r.Prefs().SetInt("LevelNo", 2);  // not read in base missions
        r.Prefs().SetInt("LevelOpen", 0);
        r.Prefs().SetInt("SelectedBaseMission", c.selected);
        r.Prefs().SetInt("OpenedMission", c.opened);
        r.Prefs().SetInt("TotalCoin", 50);
        r.Boot("DeserScene 1");
        GamePlayController& gpc = r.Controller();
        gpc.LevWin();
        EXPECT_EQ(r.Prefs().GetInt("OpenedMission"), c.openedAfter) << c.selected << "/" << c.opened;
        // Rewards are 200 for each step of the index plus one: mission 0 pays 200, mission 2 pays
        // 600 and mission 4 pays 1000. The case with mission 1 selected but 0 opened pays 200, as
        // it is played as mission 0.
        EXPECT_EQ(gpc.MissionReward, c.reward);
        EXPECT_EQ(r.Prefs().GetInt("TotalCoin"), 50 + c.reward);
        EXPECT_EQ(r.Prefs().GetInt("LevelOpen"), 0);
        EXPECT_EQ(gpc.successtext->text, "Congratulations You Have Completed This Mission. You Got " +
                                             std::to_string(c.reward) + " Coins Reward");
        EXPECT_TRUE(r.Active(kSuccess));
        EXPECT_FALSE(r.Active(kExtra));
        EXPECT_EQ(r.Engine().clock.TimeScale(), 0.0f);
        ASSERT_EQ(AnalyticsService::Instance->Events().size(), 1u);
        EXPECT_EQ(AnalyticsService::Instance->Events()[0].name, "Level_0_Completed");
    }
}

TEST_F(GamePlayControllerTest, BaseMissionDoubleRewardUsesTheLevelWording) {
    BootBase(2, 2);
    run.RewardedReady(true);
    Gpc().LevWin();
    EXPECT_TRUE(run.Active(kDoubleCoin));
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 600);
    // Doubling adds the 600 again and replaces the mission text with the level text showing 1200.
    // Another call pays up to 1800 but leaves the text at 1200.
    Gpc().DoubleReward();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 1200);
    EXPECT_EQ(Success(), LevelText(1200));
    Gpc().DoubleReward();
    EXPECT_EQ(run.Prefs().GetInt("TotalCoin"), 1800);
    EXPECT_EQ(Success(), LevelText(1200));
}

TEST_F(GamePlayControllerTest, FailedShowsTheMessageAsksForAdsAndReports) {
    BootCampaign(12);
    size_t mark = run.Mark();
    Gpc().Failed(kDestroyed);
    // A direct failure logs this line before any ad call, then asks for the ads, then reports. The
    // order of the three parts is what the comparison checks.
    Lines expected{"[log] in Fail"};
    Lines ads = FailAds();
    expected.insert(expected.end(), ads.begin(), ads.end());
    expected.push_back("[analytics] progression Fail Level_12Failed");
    EXPECT_EQ(AdCalls(run.Since(mark)), expected);
    EXPECT_EQ(Gpc().FailText->text, kDestroyed);
    EXPECT_TRUE(run.Active(kFail));
    EXPECT_FALSE(run.Active(kSuccess));
    EXPECT_FALSE(ListenerOn());
    EXPECT_EQ(run.Engine().clock.TimeScale(), 0.0f);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0],
              (AnalyticsService::Event{AnalyticsService::Kind::Progression, Status::Fail, "Level_12Failed"}));
}

TEST_F(GamePlayControllerTest, BaseMissionFailureCarriesLevelZero) {
    // A campaign level of 12 is stored, yet the report has to say 0, since a base mission never
    // loads the campaign level into lvlNo.
    run.Prefs().SetInt("LevelNo", 12);
    BootBase(1, 1);
    Gpc().Failed("Time's Up Better Luck Next Time...");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].name, "Level_0Failed");
    EXPECT_EQ(Gpc().FailText->text, "Time's Up Better Luck Next Time...");
}

TEST_F(GamePlayControllerTest, CallToFailFailsThreeScaledSecondsLaterWithoutItsLogLine) {
    BootCampaign(9);
    const std::string msg = "Better Luck Next Time, Try Again...";
    size_t mark = run.Mark();
    Gpc().CallToFail(msg);
    // One frame short of three seconds. Up to here CallToFail must have no visible effect: no
    // panel, no ad call and a running clock.
    run.Engine().Frames(179);
    EXPECT_FALSE(run.Active(kFail));
    EXPECT_EQ(AdCalls(run.Since(mark)), Lines{});
    EXPECT_EQ(run.Engine().clock.TimeScale(), 1.0f);

    // Marked again so that the list holds only what the 180th frame prints.
    mark = run.Mark();
    run.Engine().Frame();
    // The interstitial requested at creation has had three seconds to load by now, so it is shown,
    // unlike in the immediate failure.
    Lines expected = FailAds(true);
    expected.push_back("[analytics] progression Fail Level_9Failed");
    EXPECT_EQ(AdCalls(run.Since(mark)), expected);
    EXPECT_TRUE(run.Active(kFail));
    EXPECT_EQ(Gpc().FailText->text, msg);
    EXPECT_FALSE(ListenerOn());
    EXPECT_EQ(run.Engine().clock.TimeScale(), 0.0f);
    // Counted over the whole run: the delayed failure does the same work as Failed but without the
    // log line that Failed prints first.
    EXPECT_EQ(run.Count("[log] in Fail"), 0u);
}

TEST_F(GamePlayControllerTest, CallToFailWaitsOnScaledTime) {
    BootCampaign(9);
    Gpc().CallToFail("x");
    run.Engine().Frames(60);
    run.Engine().clock.SetTimeScale(0);
    // Ten seconds of frames at time scale 0 must not count. Only 60 + 119 + 1 = 180 running frames
    // make up the three seconds.
    run.Engine().Frames(600);
    EXPECT_FALSE(run.Active(kFail));
    run.Engine().clock.SetTimeScale(1);
    run.Engine().Frames(119);
    EXPECT_FALSE(run.Active(kFail));
    run.Engine().Frame();
    EXPECT_TRUE(run.Active(kFail));
}

TEST_F(GamePlayControllerTest, DescribeListsTheDataModelAndOperations) {
    const engine::ClassInfo* cls = engine::TypeRegistry::Global().Find("GamePlayController");
    ASSERT_NE(cls, nullptr);
    Lines fields, configured, ops;
    for (const auto& f : cls->fields) {
        fields.push_back(f.name);
        // Configured fields are a subset of all fields. Those filled in while the mission runs,
        // such as lvlNo, Player and MissionReward, are listed but not configured.
        if (f.configured) configured.push_back(f.name);
    }
    for (const auto& o : cls->ops) ops.push_back(o.name);
    const Lines expectedFields{"enabled",  "lvlNo",        "unLockedLvl", "allPanels",    "levelObjects",
                               "FailText", "successtext",  "All_Players", "setLevelnbr",  "SetLevel",
                               "Player",   "GameCamera",   "Rewards",     "selectedtank", "DoubleCoinBtn",
                               "SkyDome",  "SnowParticle", "snowMesh",    "desertmesh",   "MissionReward"};
    const Lines expectedConfigured{"enabled",       "allPanels",   "levelObjects", "FailText",   "successtext",
                                   "All_Players",   "setLevelnbr", "SetLevel",     "GameCamera", "Rewards",
                                   "DoubleCoinBtn", "SkyDome",     "SnowParticle", "snowMesh",   "desertmesh"};
    const Lines expectedOps{"Starter", "OnLevel", "LevWin", "Failed", "CallToFail", "RewardBtnPRessed", "DoubleReward"};
    // Names and order are both compared, so adding, renaming or moving a field or operation in the
    // controller's description means updating these lists.
    EXPECT_EQ(fields, expectedFields);
    EXPECT_EQ(configured, expectedConfigured);
    EXPECT_EQ(ops, expectedOps);
    ASSERT_EQ(cls->statics.size(), 1u);
    EXPECT_EQ(cls->statics[0].name, "Instance");
}

}  // namespace
