// The tank scenes' screens as a player sees them on the 1280x720 canvas: every control (a button or
// the on-screen stick) on screen, none under the ad banner across the top or the ad rectangle in the
// top-right corner, no two controls of one screen on top of each other, and every control on show
// takes a finger at its centre, while an overlay or a panel that holds the game takes every tap
// itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "helpers/GameRun.h"
#include "platform/engine/Layout.h"
#include "platform/kits/InputKit.h"
#include "platform/sdk/AdControls.h"

namespace {

const engine::UiRect kBanner{0, 0, 1280, 90};
const engine::UiRect kRectangle{960, 0, 1280, 270};

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct Control {
    engine::Node* node;
    std::string path;
    engine::UiRect rect;
};

void CollectControls(engine::Node& node, std::vector<Control>& out) {
    if (node.GetComponent<engine::Button>() || node.GetComponent<InputKit::VirtualStick>())
        if (const engine::Canvas* canvas = engine::CanvasOf(node); canvas && !canvas->worldSpace)
            if (auto rect = engine::RectOf(node)) out.push_back({&node, node.Path(), *rect});
    for (const auto& child : node.Children()) CollectControls(*child, out);
}

std::vector<Control> Controls(GameRun& run) {
    std::vector<Control> controls;
    for (const auto& root : run.Engine().Roots()) CollectControls(*root, controls);
    return controls;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// What is shown at one time: the dashboard, one hint, one panel (the extra card rides on the
// success panel), the briefing, the intro.
std::string ScreenOf(const std::string& path) {
    if (StartsWith(path, "Canvas/Panels/Extra")) return "Canvas/Panels/Success";
    for (const char* screen :
         {"Canvas/Hints/ShootHint", "Canvas/Hints/ZoomHint", "Canvas/Hints/ChangeGunHint", "Canvas/Panels/Success",
          "Canvas/Panels/Fail", "Canvas/Panels/Pause", "Canvas/Briefing", "Canvas/Dashboard", "CutScene/IntroCanvas"})
        if (StartsWith(path, screen)) return screen;
    return path;
}

// The zoom button and its way back stand in one place and are never shown together.
bool Alternatives(const std::string& a, const std::string& b) {
    return (a.ends_with("/ZoomBtn") && b.ends_with("/UnzoomBtn")) ||
           (a.ends_with("/UnzoomBtn") && b.ends_with("/ZoomBtn"));
}

class MissionScreenLayoutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MissionScreenLayoutTest, ControlsStayOnScreenClearOfTheAdsAndOfEachOther) {
    GameRun run;
    run.Prefs().SetInt("LevelNo", 1);
    run.Boot(GetParam());
    std::vector<Control> controls = Controls(run);
    ASSERT_GT(controls.size(), 20u);
    EXPECT_EQ(std::count_if(controls.begin(), controls.end(),
                            [](const Control& c) { return c.path == "Canvas/Dashboard/Controls/Stick"; }),
              1)
        << "the dashboard has its stick";
    for (const Control& c : controls) {
        const engine::UiRect& r = c.rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1280 && r.bottom <= 720 && r.Width() >= 40 &&
                    r.Height() >= 40)
            << c.path << " is off screen or too small for a finger";
        EXPECT_FALSE(Overlap(r, kBanner)) << c.path << " is under the banner";
        EXPECT_FALSE(Overlap(r, kRectangle)) << c.path << " is under the ad rectangle";
    }
    // The mini-map stands beside the dashboard's controls, where the ads leave it in sight.
    std::optional<engine::UiRect> map = engine::RectOf(run.At("MiniMap/Map"));
    ASSERT_TRUE(map.has_value());
    EXPECT_FALSE(Overlap(*map, kBanner) || Overlap(*map, kRectangle)) << "the mini-map is under an ad";
    for (const Control& c : controls)
        if (ScreenOf(c.path) == "Canvas/Dashboard") {
            EXPECT_FALSE(Overlap(*map, c.rect)) << c.path << " covers the map";
        }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control &a = controls[i], &b = controls[j];
            if (ScreenOf(a.path) != ScreenOf(b.path) || Alternatives(a.path, b.path)) continue;
            EXPECT_FALSE(Overlap(a.rect, b.rect)) << a.path << " and " << b.path << " overlap";
        }
}

INSTANTIATE_TEST_SUITE_P(TankScenes, MissionScreenLayoutTest, ::testing::Values("Mission", "DeserScene 1"),
                         [](const auto& info) {
                             return std::string(info.param) == "Mission" ? "Mission" : "BaseMissions";
                         });

// Every shown control takes a tap at its centre; with an overlay or a panel up (the modal
// prefixes), only its own controls do.
void ExpectShownControlsTakeTaps(GameRun& run, const std::string& state, const std::vector<std::string>& modal = {}) {
    int shown = 0;
    for (const Control& c : Controls(run)) {
        if (!c.node->ActiveInHierarchy()) continue;
        float x = (c.rect.left + c.rect.right) / 2, y = (c.rect.top + c.rect.bottom) / 2;
        engine::UiHit hit = run.Engine().ui.HitTest(run.Engine(), x, y);
        std::string landed = hit.node ? hit.node->Path() : std::string("nothing");
        bool inModal = modal.empty();
        for (const std::string& m : modal) inModal = inModal || StartsWith(c.path, m);
        if (inModal) {
            ++shown;
            EXPECT_EQ(hit.node, c.node) << state << ": a tap on " << c.path << " lands on " << landed;
        } else {
            EXPECT_NE(hit.node, c.node) << state << ": " << c.path << " takes taps through the overlay";
        }
    }
    EXPECT_GT(shown, 0) << state;
}

void FramesUntilActive(GameRun& run, const std::string& path) {
    ASSERT_GT(run.FramesUntil([&] { return run.At(path).ActiveInHierarchy(); }, 60 * 20), 0) << path;
}

TEST(MissionScreenTapTest, EveryShownControlTakesTapsInEveryStateOfALevel) {
    GameRun run;
    run.Prefs().SetInt("LevelNo", 2);
    run.Prefs().SetInt("LevelOpen", 2);
    run.Boot("Mission");
    run.Engine().Frame();
    ExpectShownControlsTakeTaps(run, "intro");
    for (const char* hint : {"Canvas/Hints/ShootHint", "Canvas/Hints/ZoomHint", "Canvas/Hints/ChangeGunHint"}) {
        FramesUntilActive(run, hint);
        ExpectShownControlsTakeTaps(run, hint, {hint});
        ASSERT_TRUE(run.Tap(hint));
    }
    ExpectShownControlsTakeTaps(run, "dashboard");
    run.At("Canvas/Dashboard/Controls/PickPanel").SetActive(true);
    run.At("Canvas/Dashboard/Controls/RefillPanel").SetActive(true);
    ExpectShownControlsTakeTaps(run, "dashboard with an offer and a refill prompt");
    ASSERT_TRUE(run.Tap("Canvas/Dashboard/Controls/ZoomBtn"));
    EXPECT_TRUE(run.Active("Canvas/Scope"));
    ExpectShownControlsTakeTaps(run, "zoomed in");
    ASSERT_TRUE(run.Tap("Canvas/Dashboard/Controls/UnzoomBtn"));
    EXPECT_FALSE(run.Active("Canvas/Scope"));
    ASSERT_TRUE(run.Tap("Canvas/Dashboard/PauseBtn"));
    adcontrols::Close();  // the pause's interstitial
    ExpectShownControlsTakeTaps(run, "paused", {"Canvas/Panels/Pause"});
    ASSERT_TRUE(run.Tap("Canvas/Panels/Pause/ResumeBtn"));
    run.Controller().LevWin();
    // The end-of-level interstitial takes every tap until the player closes it.
    adcontrols::Close();
    ExpectShownControlsTakeTaps(run, "won, with the extra card", {"Canvas/Panels/Success", "Canvas/Panels/Extra"});
    run.Controller().allPanels->Child(0).SetActive(false);
    run.Controller().allPanels->Child(3).SetActive(false);
    run.Controller().Failed("Time's Up Better Luck Next Time...");
    adcontrols::Close();
    ExpectShownControlsTakeTaps(run, "failed", {"Canvas/Panels/Fail"});
}

TEST(MissionScreenTapTest, TheBriefingTakesEveryTapUntilItsOk) {
    GameRun run;
    run.Boot("DeserScene 1");
    run.Engine().Frame();
    ExpectShownControlsTakeTaps(run, "briefing", {"Canvas/Briefing"});
    ASSERT_TRUE(run.Tap("Canvas/Briefing/OkBtn"));
    EXPECT_FALSE(run.Active("Canvas/Briefing"));
    EXPECT_EQ(run.TimeScale(), 1.0f);
    FramesUntilActive(run, "Canvas/Hints/ShootHint");
    ExpectShownControlsTakeTaps(run, "fire hint", {"Canvas/Hints/ShootHint"});
}

}  // namespace
