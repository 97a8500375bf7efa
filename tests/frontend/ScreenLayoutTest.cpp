// The front-end screens as a player sees them on the 1280x720 canvas: every control on screen, none
// under the ad banner across the top or the ad rectangle in the top-right corner, and no two
// controls of one screen on top of each other.

#include <gtest/gtest.h>

#include "helpers/FrontRun.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layout.h"

namespace {

// The banner strip and the medium rectangle, in canvas pixels.
const engine::UiRect kBanner{0, 0, 1280, 90};
const engine::UiRect kRectangle{960, 0, 1280, 270};

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct Control {
    std::string path;
    engine::UiRect rect;
};

void CollectButtons(const engine::Node& node, std::vector<Control>& out) {
    if (node.GetComponent<engine::Button>())
        if (auto rect = engine::RectOf(node)) out.push_back({node.Path(), *rect});
    for (const auto& child : node.Children()) CollectButtons(*child, out);
}

// Controls that stand in one place by design, and are never shown together.
bool Alternatives(const std::string& a, const std::string& b) {
    auto either = [&](const char* x, const char* y) {
        return (a.find(x) != std::string::npos && b.find(y) != std::string::npos) ||
               (a.find(y) != std::string::npos && b.find(x) != std::string::npos);
    };
    return either("/BuyBtn", "/SelectBtn") || either("/SkinPanels/Panel_", "/SkinPanels/Panel_");
}

// Panels that cover the screen: what lies under them is hidden while they are open.
std::string ScreenOf(const std::string& path) {
    for (const char* panel : {"/ModePanel", "/LevelPanel", "/BaseMissionPanel", "/FlagShop/Panel/OutOfCash",
                              "/FlagShop/Panel", "/ExitPanel", "/OutOfCashPanel", "/TermsPanel"}) {
        size_t at = path.find(panel);
        if (at != std::string::npos) return path.substr(0, at + std::string(panel).size());
    }
    return "";
}

class ScreenLayoutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenLayoutTest, ControlsStayOnScreenClearOfTheAdsAndOfEachOther) {
    FrontRun run;
    run.Start(GetParam());
    std::vector<Control> controls;
    for (const auto& root : run.Engine().Roots()) CollectButtons(*root, controls);
    ASSERT_FALSE(controls.empty());
    for (const Control& c : controls) {
        const engine::UiRect& r = c.rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1280 && r.bottom <= 720 && r.Width() > 0 && r.Height() > 0)
            << c.path;
        EXPECT_FALSE(Overlap(r, kBanner)) << c.path << " is under the banner";
        EXPECT_FALSE(Overlap(r, kRectangle)) << c.path << " is under the ad rectangle";
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control &a = controls[i], &b = controls[j];
            if (ScreenOf(a.path) != ScreenOf(b.path) || Alternatives(a.path, b.path)) continue;
            EXPECT_FALSE(Overlap(a.rect, b.rect)) << a.path << " and " << b.path << " overlap";
        }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScreenLayoutTest, ::testing::Values("Consent", "Main_Menu", "TankSelection"));

// Every button on show takes a finger at its centre: nothing drawn over it swallows the tap. With
// a question open on top (modal), the buttons under it take none.
void ExpectEveryShownButtonTakesTaps(FrontRun& run, const std::string& state, const std::string& modal = "") {
    std::vector<Control> controls;
    for (const auto& root : run.Engine().Roots()) CollectButtons(*root, controls);
    int shown = 0;
    for (const Control& c : controls) {
        engine::Node& node = run.At(c.path);
        if (!node.ActiveInHierarchy()) continue;
        float x = (c.rect.left + c.rect.right) / 2, y = (c.rect.top + c.rect.bottom) / 2;
        engine::UiHit hit = run.Engine().ui.HitTest(run.Engine(), x, y);
        std::string landed = hit.node ? hit.node->Path() : std::string("nothing");
        if (modal.empty() || c.path.rfind(modal, 0) == 0) {
            ++shown;
            EXPECT_EQ(hit.node, &node) << state << ": a tap on " << c.path << " lands on " << landed;
        } else {
            EXPECT_NE(hit.node, &node) << state << ": " << c.path << " takes taps through " << modal;
        }
    }
    EXPECT_GT(shown, 0) << state;
}

TEST(ScreenTapTest, EveryShownButtonTakesTapsOnEveryScreen) {
    FrontRun run;
    run.Start();
    run.Frames(1);
    ExpectEveryShownButtonTakesTaps(run, "consent");
    run.Prefs().SetInt("OpenedMission", 4);
    run.Prefs().SetInt("LevelOpen", 20);
    run.Start("Main_Menu");
    ExpectEveryShownButtonTakesTaps(run, "main menu");
    run.Tap("Canvas/MainPanel/FlagShopBtn");
    run.Tap("Canvas/FlagShop/Panel/Content/Flag_Wolf");
    ExpectEveryShownButtonTakesTaps(run, "flag shop", "Canvas/FlagShop/Panel");
    run.Tap("Canvas/FlagShop/Panel/CloseBtn");
    run.Tap("Canvas/MainPanel/PlayBtn");
    run.Frames(1);
    ExpectEveryShownButtonTakesTaps(run, "mode panel");
    run.Tap("Canvas/ModePanel/Modes/BaseAssault");
    run.Tap("Canvas/ModePanel/NextBtn");
    run.Frames(1);
    run.Tap("Canvas/BaseMissionPanel/Missions/Mission 2");
    ExpectEveryShownButtonTakesTaps(run, "base missions");
    run.Tap("Canvas/BaseMissionPanel/BackBtn");
    run.Tap("Canvas/ModePanel/Modes/Desert");
    run.Tap("Canvas/ModePanel/NextBtn");
    run.Frames(2);
    ExpectEveryShownButtonTakesTaps(run, "levels");
    run.Engine().input.QueueKeyPress(engine::kBackKey);
    run.Frames(2);
    ExpectEveryShownButtonTakesTaps(run, "exit question", "Canvas/ExitPanel");
    run.Start("TankSelection");
    run.Frames(1);
    ExpectEveryShownButtonTakesTaps(run, "garage");
    run.Tap("Canvas/TankList/Tank_3");
    run.Tap("Canvas/SkinPanels/Panel_3/Skin_1");
    ExpectEveryShownButtonTakesTaps(run, "garage, a skin previewed");
}

// Chosen things look chosen: the chosen one of each group wears a tint, shown, that none of the
// others wears; before the player chooses a mode, no mode looks chosen.
TEST(ChosenLookTest, TheChosenModeTankSkinAndMusicStateWearATintOfTheirOwn) {
    FrontRun run;
    auto tint = [&](const std::string& path) { return run.At(path).GetComponent<engine::Button>()->Tint(); };
    auto expectChosen = [&](const std::string& chosen, const std::vector<std::string>& group, const char* state) {
        for (const std::string& other : group) {
            if (other == chosen) continue;
            EXPECT_FALSE(tint(other) == tint(chosen)) << state << ": " << other << " looks chosen";
        }
        EXPECT_GT(tint(chosen).a, 0.9f) << state << ": " << chosen;
    };
    const std::string music = "Canvas/MainPanel/MusicSwitch/";
    const std::vector<std::string> switches{music + "MusicOn", music + "MusicOff"};
    const std::string modes = "Canvas/ModePanel/Modes/";
    const std::vector<std::string> modeButtons{modes + "Desert", modes + "Snow", modes + "BaseAssault"};

    run.Start("Main_Menu");
    run.Frames(1);
    expectChosen(switches[0], switches, "music as it starts");
    run.Tap(switches[1]);
    expectChosen(switches[1], switches, "music switched off");
    run.Tap("Canvas/MainPanel/PlayBtn");
    run.Frames(1);
    for (const std::string& mode : modeButtons) EXPECT_TRUE(tint(mode) == tint(modeButtons[0])) << mode;
    run.Tap(modeButtons[1]);
    expectChosen(modeButtons[1], modeButtons, "snow chosen");
    run.Tap(modeButtons[2]);
    expectChosen(modeButtons[2], modeButtons, "base assault chosen");

    run.Start("TankSelection");
    run.Frames(1);
    std::vector<std::string> tanks, skins;
    for (int i = 0; i < 5; ++i) tanks.push_back("Canvas/TankList/Tank_" + std::to_string(i));
    for (int i = 0; i < 3; ++i) skins.push_back("Canvas/SkinPanels/Panel_3/Skin_" + std::to_string(i));
    expectChosen(tanks[0], tanks, "the garage as it opens");
    run.Tap(tanks[3]);
    expectChosen(tanks[3], tanks, "the fourth tank on show");
    run.Tap(skins[1]);
    expectChosen(skins[1], skins, "a skin previewed");
}

}  // namespace
