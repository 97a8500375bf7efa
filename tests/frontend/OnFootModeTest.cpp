/*
 * Covers the on-foot choice on the mode panel and where it leads. Choosing it stores OnFoot as 1
 * beside Mode 0, and choosing another mode sets OnFoot back to 0. The level panel is shared with
 * the desert campaign, and the stored flag decides whether its start button loads Mission or the
 * garage.
 */
#include "frontend/OnFootMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneLoader.h"
#include "platform/engine/Widgets.h"
#include "tests/missions/helpers/GameRun.h"

namespace {

// A failed ASSERT here returns from this helper only, and the calling test carries on.
void OpenModes(GameRun& run) {
    run.Prefs().SetInt("TermsShown", 1);
    run.Boot("Main_Menu");
    run.Engine().Frame();
    ASSERT_TRUE(run.Tap("Canvas/MainPanel/PlayBtn"));
}

TEST(OnFootModeTest, OnFootIsStoredAndShownChosenAndAnotherModeClearsIt) {
    GameRun run;
    auto Interactable = [&](const std::string& mode) {
        return run.At("Canvas/ModePanel/Modes/" + mode).GetComponent<engine::Button>()->interactable;
    };
    OpenModes(run);
    ASSERT_TRUE(run.Tap("Canvas/ModePanel/Modes/OnFoot"));
    // The default of -1 tells a stored 0 from a key that was never written, which matters for the
    // Mode check below.
    EXPECT_EQ(run.Prefs().GetInt("OnFoot", -1), 1);
    EXPECT_EQ(run.Prefs().GetInt("Mode", -1), 0);
    EXPECT_FALSE(Interactable("OnFoot"));
    for (const char* other : {"Desert", "Snow", "BaseAssault"}) EXPECT_TRUE(Interactable(other)) << other;
    ASSERT_TRUE(run.Tap("Canvas/ModePanel/Modes/Snow"));
    EXPECT_EQ(run.Prefs().GetInt("OnFoot", -1), 0);
    EXPECT_EQ(run.Prefs().GetInt("Mode", -1), 1);
    EXPECT_TRUE(Interactable("OnFoot"));
    EXPECT_FALSE(Interactable("Snow"));
}

TEST(OnFootModeTest, OnFootTheLevelPanelLeadsToMissionAndOtherwiseToTheGarage) {
    for (bool onFoot : {true, false}) {
        SCOPED_TRACE(onFoot ? "on foot" : "desert");
        // A new run for each route keeps the stored OnFoot of the first pass out of the second.
        GameRun run;
        auto Scene = [&] { return run.Engine().scenes.ActiveSceneName(); };
        run.Prefs().SetInt("LevelOpen", 4);
        OpenModes(run);
        ASSERT_TRUE(run.Tap(onFoot ? "Canvas/ModePanel/Modes/OnFoot" : "Canvas/ModePanel/Modes/Desert"));
        ASSERT_TRUE(run.Tap("Canvas/ModePanel/NextBtn"));
        run.Engine().Frame();
        ASSERT_TRUE(run.Tap("Canvas/LevelPanel/Levels/Level 3"));
        ASSERT_TRUE(run.Tap("Canvas/LevelPanel/NextBtn"));
        EXPECT_EQ(run.Prefs().GetInt("LevelNo", 0), 3);
        int frames = run.FramesUntil([&] { return Scene() != "Main_Menu"; }, 4 * 60);
        EXPECT_EQ(Scene(), onFoot ? "Mission" : "TankSelection");
        // At 60 frames a second the on-foot route takes 2.5 seconds and the garage route 3, give
        // or take two frames. The search above gives up after 240 frames.
        EXPECT_NEAR(frames, onFoot ? 150 : 180, 2);
        if (onFoot) EXPECT_TRUE(run.Active("OnFoot/Levels"));
    }
}

}  // namespace
