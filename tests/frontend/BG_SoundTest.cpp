/*
 * Checks how the stored music choice reaches the menu's audio source, its two switch buttons and
 * the garage's music, by running the real scenes through FrontRun. A test stores its preferences
 * first and starts a scene, then compares the source's state and the button flags with what was
 * stored. The printed audio lines serve as a second witness, since they also show changes that
 * were made needlessly. The parameterized suites share the fixture and differ only in the stored
 * values.
 */
#include "frontend/BG_Sound.h"

#include <gtest/gtest.h>

#include "helpers/FrontRun.h"
#include "platform/engine/Audio.h"

namespace {

const std::string kSwitch = "Canvas/MainPanel/MusicSwitch";
const std::string kOn = kSwitch + "/MusicOn", kOff = kSwitch + "/MusicOff";

class BG_SoundTest : public ::testing::Test {
   protected:
    engine::AudioSource& Music() { return run.Get<engine::AudioSource>("Music"); }
    // Reads the interactable flag, not visibility: the button for the state already in force is
    // expected to be disabled, the other one enabled.
    bool Usable(const std::string& path) { return run.Get<engine::Button>(path).interactable; }
    FrontRun run;
};

TEST_F(BG_SoundTest, NeverSetMusicPlaysAsConfiguredAtFullVolume) {
    run.Start("Main_Menu");
    EXPECT_TRUE(Music().IsEnabled());
    EXPECT_EQ(Music().volume, 1.0f);
    EXPECT_FALSE(Usable(kOn));
    EXPECT_TRUE(Usable(kOff));
    EXPECT_EQ(run.Since(0, "[audio] Music"), std::vector<std::string>{}) << "nothing changed";
    // Starting on defaults must not write them back, so a missing key still means that no choice
    // was ever stored.
    EXPECT_FALSE(run.Prefs().HasKey("GameMusic"));
    EXPECT_FALSE(run.Prefs().HasKey("Volume"));
}

// `line` is the audio line expected after the volume line. An empty string means none; it must not
// be null, because the test dereferences it.
struct StoredMusic {
    int gameMusic;
    bool enabled;
    const char* line;
};

class BG_SoundStoredTest : public BG_SoundTest, public ::testing::WithParamInterface<StoredMusic> {};

TEST_P(BG_SoundStoredTest, TheStoredChoiceSetsTheSourceAndTheButtons) {
    run.Prefs().SetInt("GameMusic", GetParam().gameMusic);
    run.Prefs().SetFloat("Volume", 0.25f);
    run.Start("Main_Menu");
    EXPECT_EQ(Music().IsEnabled(), GetParam().enabled);
    EXPECT_EQ(Usable(kOn), !GetParam().enabled);
    EXPECT_EQ(Usable(kOff), GetParam().enabled);
    EXPECT_EQ(Music().volume, 0.25f);
    std::vector<std::string> expected{"[audio] Music volume 0.25"};
    if (*GetParam().line) expected.push_back(GetParam().line);
    EXPECT_EQ(run.Since(0, "[audio] Music"), expected);
}

// Of these values only 2 silences the music. 7, which neither button stores, counts as on, so just
// the volume line is expected.
INSTANTIATE_TEST_SUITE_P(Stored, BG_SoundStoredTest,
                         ::testing::Values(StoredMusic{1, true, ""}, StoredMusic{2, false, "[audio] Music disabled"},
                                           StoredMusic{7, true, ""}));

TEST_F(BG_SoundTest, TheButtonsSwitchTheMusicAndRememberIt) {
    run.Start("Main_Menu");
    // Marked after the start, so the comparison below sees only the lines that the two taps
    // caused.
    size_t mark = run.Mark();
    run.Tap(kOff);
    EXPECT_FALSE(Music().IsEnabled());
    EXPECT_TRUE(Usable(kOn));
    EXPECT_FALSE(Usable(kOff));
    EXPECT_EQ(run.Prefs().GetInt("GameMusic"), 2);
    run.Tap(kOn);
    EXPECT_TRUE(Music().IsEnabled());
    EXPECT_EQ(run.Prefs().GetInt("GameMusic"), 1);
    EXPECT_EQ(run.Since(mark, "[audio] Music"),
              (std::vector<std::string>{"[audio] Music disabled", "[audio] Music enabled"}));
    EXPECT_EQ(run.Count("[analytics] design MainMenu_MusicOff"), 1u);
}

struct GarageMusic {
    int gameMusic;
    bool enabled;
};

class GarageMusicTest : public BG_SoundTest, public ::testing::WithParamInterface<GarageMusic> {};

TEST_P(GarageMusicTest, TheGarageHonoursTheMenuChoice) {
    // 0 stands for a key that was never stored: the write is skipped and the garage music is
    // expected to play.
    if (GetParam().gameMusic) run.Prefs().SetInt("GameMusic", GetParam().gameMusic);
    run.Start("TankSelection");
    EXPECT_EQ(run.Get<engine::AudioSource>("GarageMusic").IsEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Stored, GarageMusicTest,
                         ::testing::Values(GarageMusic{0, true}, GarageMusic{1, true}, GarageMusic{2, false}));

}  // namespace
