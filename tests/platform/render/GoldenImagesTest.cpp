// The game's screens as drawn through GL, compared with the PNGs in tests/golden/: each scene is
// played from a fixed seed for a fixed number of frames, drawn at 1280×720 and downsized to 640×360.
// To remake the goldens after a deliberate change to what is drawn:
//   STEELDUNE_UPDATE_GOLDENS=1 ctest --preset debug -R Golden

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/window/Window.h"
#include "app/window/WindowRenderer.h"
#include "missions/EnemyBlastEffect.h"
#include "tests/app/RunHarness.h"
#include "tests/missions/helpers/GameRun.h"
#include "tests/support/Golden.h"

namespace {

// A pixel differs when a channel is off by more than 12 of 255, and a screen may have 0.2 % of its
// 640×360 pixels (460) differ. Renders here are identical run to run; the slack is for another GL
// driver's rounding at edges. The smallest thing on these screens worth catching, a menu button,
// covers well over 460 pixels at this size, and a wrong colour is off by far more than 12.
constexpr golden::Tolerance kTolerance{12, 0.002};

struct Screen {
    const char* name;
    std::function<void(GameRun&)> play;  // brings the run to the screen, in a fixed number of frames
};

void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

// Played from the boot scene, as the game starts: the splash hands over to the main menu.
void ToMainMenu(GameRun& run) {
    run.Prefs().SetInt("TermsShown", 1);
    run.Prefs().SetInt("userConsent", 1);
    run.Boot("");
    ASSERT_GT(run.FramesUntil([&] { return run.Engine().scenes.ActiveSceneName() == "Main_Menu"; }, 60 * 20), 0);
    run.Engine().Frames(60);
}

// Level 1 two seconds after its intro, the hints already done, so play runs on.
void ToLevelOne(GameRun& run, int mode) {
    run.Prefs().SetInt("LevelNo", 1);
    run.Prefs().SetInt("GP_Tutorial", 1);
    run.Prefs().SetInt("Mode", mode);
    run.Boot("Mission");
    // The intro plays out by itself (the helicopter, the drop, the fade) and then goes off.
    ASSERT_GT(run.FramesUntil([&] { return !run.At("CutScene").ActiveSelf(); }, 60 * 90), 0);
    run.Engine().Frames(60 * 2);
    ASSERT_TRUE(run.At("Canvas/Dashboard").ActiveInHierarchy());
}

// A unit of level 1 blown up in front of the player's tank: the fireball at its height, smoke rising
// and the scorch on the sand, half a second after the blast.
void ToExplosion(GameRun& run) {
    ToLevelOne(run, 0);
    engine::Node& tank = run.At("Players/Tank_0");
    engine::Node& unit = run.At("Levels/Level 1/Enemy 1");
    unit.SetWorldPosition(tank.WorldPosition() + tank.Forward() * 16 + tank.WorldRotation().Rotate({5, 0, 0}));
    auto* effect = unit.GetComponent<EnemyBlastEffect>();
    ASSERT_NE(effect, nullptr);
    effect->Blast();
    run.Engine().Frames(30);
    ASSERT_TRUE(unit.ActiveSelf()) << "still there, not yet replaced by its drop";
}

const Screen kScreens[] = {
    {"main_menu", ToMainMenu},
    {"garage",
     [](GameRun& run) {
         run.Boot("TankSelection");
         run.Engine().Frames(60);
     }},
    {"level_1", [](GameRun& run) { ToLevelOne(run, 0); }},
    {"snow_theatre", [](GameRun& run) { ToLevelOne(run, 1); }},
    {"explosion", ToExplosion},
    {"success_panel",
     [](GameRun& run) {
         ToLevelOne(run, 0);
         run.Controller().LevWin();
         EXPECT_TRUE(adcontrols::Close()) << "the end-of-level interstitial";
         run.Engine().Frames(60);
         EXPECT_TRUE(run.At("Canvas/Panels/Success").ActiveInHierarchy());
     }},
    {"offer_panel",
     [](GameRun& run) {
         ToMainMenu(run);
         run.RewardedReady(true);
         ASSERT_TRUE(run.Tap("Canvas/MainPanel/CoinsBtn"));
         ASSERT_TRUE(run.Tap("CoinPanel/StorePanel/FreeCoinsBtn"));
         run.Engine().Frames(30);
         EXPECT_TRUE(run.At("RewardedVideo/RewardedPanel").ActiveInHierarchy());
     }},
};

// A fresh run of the game brought to the screen (then changed, if asked), drawn in a fresh window.
window::Pixels Render(const Screen& screen, const std::function<void(GameRun&)>& change = {}) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    window::Window win({1280, 720, false, true});
    std::ostringstream said;
    auto renderer = window::MakeRenderer(win, STEELDUNE_SOURCE_DIR "/assets", said);
    GameRun run;
    screen.play(run);
    if (change) change(run);
    renderer->Draw(run.Engine());
    EXPECT_EQ(renderer->FrameErrors(), "") << screen.name;
    EXPECT_EQ(said.str(), "") << screen.name;
    window::Pixels pixels;
    std::string why;
    EXPECT_TRUE(renderer->ReadPixels(pixels, why)) << why;
    return golden::Downsized(pixels, 640, 360);
}

class GoldenImagesTest : public ::testing::TestWithParam<Screen> {};

int PixelsApart(const window::Pixels& a, const window::Pixels& b) {
    if (a.rgba.size() != b.rgba.size()) return -1;
    int apart = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (a.rgba[i + c] != b.rgba[i + c]) {
                ++apart;
                break;
            }
    return apart;
}

TEST_P(GoldenImagesTest, TheScreenMatchesItsGoldenAndDrawsTheSameTwice) {
    const Screen& screen = GetParam();
    window::Pixels first = Render(screen);
    golden::Outcome outcome = golden::Compare(first, screen.name, kTolerance);
    EXPECT_TRUE(outcome.matches) << outcome.message;
    EXPECT_EQ(PixelsApart(first, Render(screen)), 0) << screen.name << " drew differently the second time";
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenImagesTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// The tolerance is tight enough to see one button of the menu gone, or the menu's panel tinted.
TEST(GoldenImagesToleranceTest, AMissingButtonOrAWrongColourFailsTheComparison) {
    const std::filesystem::path golden = std::filesystem::path(STEELDUNE_SOURCE_DIR) / "tests/golden/main_menu.png";
    if (const char* remaking = std::getenv("STEELDUNE_UPDATE_GOLDENS"); remaking && std::string(remaking) == "1")
        GTEST_SKIP() << "remaking the goldens: every comparison writes its render and passes";
    ASSERT_TRUE(std::filesystem::exists(golden)) << "make the goldens first";
    TempDir dir;
    std::filesystem::copy_file(golden, dir.path / "main_menu.png");
    struct Fault {
        const char* what;
        std::function<void(GameRun&)> change;
    };
    const Fault faults[] = {
        {"the coins button hidden", [](GameRun& run) { run.At("Canvas/MainPanel/CoinsBtn").SetActive(false); }},
        {"the play button tinted",
         [](GameRun& run) {
             auto* image = run.At("Canvas/MainPanel/PlayBtn").GetComponent<engine::Image>();
             ASSERT_NE(image, nullptr);
             image->color = {0.2f, 1.0f, 0.2f, 1.0f};
         }},
    };
    for (const Fault& fault : faults) {
        golden::Outcome outcome =
            golden::Compare(Render({"main_menu", ToMainMenu}, fault.change), "main_menu", kTolerance, dir.path);
        EXPECT_FALSE(outcome.matches) << fault.what << " passes as the golden";
    }
}

}  // namespace
