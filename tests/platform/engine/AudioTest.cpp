/*
 * Checks that an AudioSource prints a line when a game call changes its enabled state or volume,
 * and stays silent when the call repeats the current value. The lines are filtered from the
 * fixture's printed output.
 */
#include "platform/engine/Audio.h"

#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace {

class AudioTest : public enginetest::EngineFixture {
   protected:
    std::vector<std::string> AudioLines() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        for (const auto& line : printed)
            if (line.rfind("[audio] ", 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(AudioTest, TheGamesSwitchesPrintOnlyWhatChanged) {
    AddScene("Menu", R"({"nodes": [{"name": "Sound", "children": [{"name": "Music", "components": [
        {"type": "AudioSource", "volume": 0.5}]}]}]})");
    engine::Engine& e = Boot();
    auto& music = *e.Roots()[0]->Child(0).GetComponent<engine::AudioSource>();
    EXPECT_TRUE(AudioLines().empty()) << "a scene load switches nothing";
    music.Enable(true);
    music.SetVolume(0.5f);
    EXPECT_TRUE(AudioLines().empty());
    music.Enable(false);
    music.Enable(false);
    EXPECT_FALSE(music.IsEnabled());
    // A volume change is printed even while the source is disabled.
    music.SetVolume(0.1f);
    music.Enable(true);
    // AudioLines does not clear anything, so this list covers the whole run: the second
    // Enable(false) added no line.
    EXPECT_EQ(AudioLines(), (std::vector<std::string>{"[audio] Sound/Music disabled", "[audio] Sound/Music volume 0.1",
                                                      "[audio] Sound/Music enabled"}));
    EXPECT_EQ(music.volume, 0.1f);
}

}  // namespace
