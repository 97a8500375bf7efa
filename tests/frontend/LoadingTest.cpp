/*
 * Checks that the loading screen takes its picture from the stored Mode, and that a mode without a
 * picture falls back to the first one with a single warning. The run tests store the mode, start a
 * scene, switch the loading node on and then read the sprite. The check test covers the other
 * side, a scene whose picture list is too short for the three modes, which CheckScene refuses.
 */
#include "frontend/Loading.h"

#include <gtest/gtest.h>

#include "helpers/CheckScene.h"
#include "helpers/FrontRun.h"

namespace {

const std::string kLoading = "Canvas/Loading";

class LoadingModeTest : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(LoadingModeTest, ShowsThePictureOfTheStoredMode) {
    FrontRun run;
    run.Prefs().SetInt("Mode", GetParam().first);
    for (const char* scene : {"Main_Menu", "TankSelection"}) {
        run.Start(scene);
        // The node is switched on before the sprite is read, the same state the level panel and
        // the garage put it in when they start a load.
        run.At(kLoading).SetActive(true);
        EXPECT_EQ(run.Get<engine::Image>(kLoading).sprite.Name(), GetParam().second) << scene;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadingModeTest,
                         ::testing::Values(std::pair{0, "Loading_Desert"}, std::pair{1, "Loading_Snow"},
                                           std::pair{2, "Loading_Base"}));

// A store edited by hand: a mode with no picture reads as the desert, with one warning.
TEST(LoadingTest, AModeWithoutAPictureReadsAsTheDesert) {
    FrontRun run;
    // The list has entries 0 to 2, so 3 is the first value outside it.
    run.Prefs().SetInt("Mode", 3);
    run.Start("TankSelection");
    run.At(kLoading).SetActive(true);
    EXPECT_EQ(run.Errors(), std::vector<std::string>{});
    EXPECT_EQ(run.Since(0, "[warning]"),
              std::vector<std::string>{"[warning] saved \"Mode\" is 3, outside LoadingBgs (3 entries): read as 0"});
    EXPECT_EQ(run.Get<engine::Image>(kLoading).sprite.Name(), "Loading_Desert");
    EXPECT_TRUE(run.At(kLoading).ActiveInHierarchy());
    // Leaving by the back button shows that the scene still responds after the fallback.
    run.Tap("Canvas/BackBtn");
    EXPECT_EQ(run.Scene(), "Main_Menu");
}

TEST(LoadingCheckTest, OnePicturePerModeIsExpected) {
    // The argument is pasted straight after the LoadingImg value, so it has to bring its own
    // leading comma. An empty argument leaves the LoadingBgs key out altogether, which is reported
    // as found 0.
    auto scene = [](const std::string& pictures) {
        return R"({"nodes": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Loading",
            "components": [{"type": "Image"}, {"type": "Loading", "LoadingImg": "Canvas/Loading")" +
               pictures + "}]}]}]}";
    };
    const std::string where = "Probe.json: /nodes/0/children/0/components/1/LoadingBgs: ";
    CheckResult two = CheckScene(scene(R"(, "LoadingBgs": ["Loading_Desert", "Loading_Snow"])"));
    EXPECT_EQ(two.code, 1);
    EXPECT_NE(two.out.find(where + "expected at least 3 pictures, one per mode (0 desert, 1 snow, 2 base missions), "
                                   "found 2"),
              std::string::npos)
        << two.out;
    CheckResult none = CheckScene(scene(""));
    EXPECT_NE(none.out.find(where + "expected at least 3 pictures, one per mode (0 desert, 1 snow, 2 base missions), "
                                    "found 0"),
              std::string::npos)
        << none.out;
    // The same scene with three pictures passes, so the two failures above come from the list and
    // not from the rest of the scene.
    EXPECT_EQ(CheckScene(scene(R"(, "LoadingBgs": ["Loading_Desert", "Loading_Snow", "Loading_Base"])")).code, 0);
}

}  // namespace
