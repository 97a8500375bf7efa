/*
 * Checks that the saved "OnFoot" key decides which half of the "Mission" scene runs. The first
 * test boots the real game scene once per key value and looks at which roots are active and which
 * single instances exist. The others use a tiny scene whose probe components log when they wake
 * and start, which shows that the content left out did not run at all, not merely that it ended up
 * inactive.
 */
#include "onfoot/OnFootSwitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missions/GamePlayController.h"
#include "missions/TimeController.h"
#include "onfoot/ShootingHandler.h"
#include "platform/kits/FirstPersonKit.h"
#include "tests/missions/helpers/GameRun.h"
#include "tests/missions/helpers/SceneFixture.h"

namespace {

// "Mission" as the game has it: the tank campaign unless "OnFoot" is 1, and never both.
TEST(OnFootSwitchTest, MissionIsTheTankCampaignUnlessTheKeyAsksForTheShootingLevel) {
    // -1 stands for a key that was not saved at all; 0 and 2 show that only the exact value 1
    // selects the shooting level.
    for (int key : {-1, 0, 2, 1}) {
        SCOPED_TRACE("OnFoot " + std::to_string(key));
        GameRun run;
        if (key >= 0) run.Prefs().SetInt("OnFoot", key);
        run.Boot("Mission");
        const bool onFoot = key == 1;
        EXPECT_EQ(run.Active("OnFoot"), onFoot);
        for (const char* tankRoot : {"GameController", "ShootingHandler", "Players", "Canvas", "Environment"})
            EXPECT_EQ(run.Active(tankRoot), !onFoot) << tankRoot;
        EXPECT_EQ(bool(GamePlayController::Instance), !onFoot);
        EXPECT_EQ(bool(FirstPersonKit::Player::Current), onFoot);
        // Both halves contain a ShootingHandler, so its path tells which one is registered. The
        // ASSERT guards the dereference that follows.
        ASSERT_TRUE(ShootingHandler::Instance);
        EXPECT_EQ(ShootingHandler::Instance->GetNode().Path(), onFoot ? "OnFoot/ShootingHandler" : "ShootingHandler");
        // The shooting level's timer waits for the level to open; the campaign's runs.
        EXPECT_EQ(bool(TimeController::Instance), !onFoot);
        EXPECT_EQ(run.Since(0, "[error]"), std::vector<std::string>{});
    }
}

class OnFootSwitchProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<OnFootSwitchProbe>&) {}
    void Awake() override { Log("awake " + GetNode().Name()); }
    void Start() override { Log("start " + GetNode().Name()); }
};

class OnFootSwitchFixture : public SceneFixture {
   protected:
    // The probe type is registered before the scene that names it is added. The switch is told
    // only about "Foot", so "Tank" and "Effects" stand for roots it has no field for.
    OnFootSwitchFixture() {
        engine::TypeRegistry::Global().Register<OnFootSwitchProbe>("OnFootSwitchProbe");
        AddScene("Mission", R"({"nodes": [
          {"name": "Switch", "components": [{"type": "OnFootSwitch", "OnFootRoot": "Foot"}]},
          {"name": "Tank", "components": [{"type": "OnFootSwitchProbe"}]},
          {"name": "Effects", "components": [{"type": "OnFootSwitchProbe"}]},
          {"name": "Foot", "active": false, "components": [{"type": "OnFootSwitchProbe"}]}]})");
    }
    // What the probes said, in order.
    std::vector<std::string> Probes() {
        // Keeps only the probes' own lines, so other components may log without upsetting the
        // comparison.
        std::vector<std::string> said;
        for (const std::string& line : TakeLogs())
            if (line.rfind("awake ", 0) == 0 || line.rfind("start ", 0) == 0) said.push_back(line);
        return said;
    }
};

// The tank campaign's components never wake in the shooting level, whatever roots it has.
TEST_F(OnFootSwitchFixture, TheContentNotChosenNeverWakes) {
    // The key is read while the scene boots, so it must be saved first.
    prefs->SetInt("OnFoot", 1);
    Boot("Mission");
    // Comparing the full list also proves that neither "Tank" nor "Effects" logged anything.
    EXPECT_EQ(Probes(), (std::vector<std::string>{"awake Foot", "start Foot"}));
    EXPECT_FALSE(At("Tank").ActiveSelf());
    EXPECT_FALSE(At("Effects").ActiveSelf());
}

TEST_F(OnFootSwitchFixture, WithoutTheKeyTheSceneWakesAsItsFileHasIt) {
    Boot("Mission");
    // Both probes wake, in file order, before either starts.
    EXPECT_EQ(Probes(), (std::vector<std::string>{"awake Tank", "awake Effects", "start Tank", "start Effects"}));
    EXPECT_FALSE(At("Foot").ActiveSelf());
}

}  // namespace
