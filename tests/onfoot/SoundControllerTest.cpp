/*
 * Checks that a soldier's sound calls each play their clip through the AudioSource on the same
 * node, print nothing for a clip that is not set, and raise an error without a source. Each test
 * opens a one-node scene from the component JSON it passes, calls the component and reads the
 * printed lines.
 */
#include "onfoot/SoundController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/missions/helpers/SceneFixture.h"

namespace {

using Lines = std::vector<std::string>;

class SoundControllerTest : public SceneFixture {
   protected:
    void Open(const std::string& components) {
        AddScene("S", R"({"nodes": [{"name": "Soldier", "components": [)" + components + "]}]}");
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [this](const std::string& l) {
                                      printed.push_back(l);
                                  }});
        // Clips are registered before the scene boots, so the names in its JSON have something to
        // refer to.
        eng->assets.AddClip("Step", 0.1f);
        eng->assets.AddClip("Thud", 0.5f);
        eng->Boot("S");
        Take("");
    }
    SoundController& Sounds() { return *NodeAt("Soldier").GetComponent<SoundController>(); }
};

TEST_F(SoundControllerTest, EachCallPlaysItsClipOnceOnTheSoldiersSource) {
    Open(R"({"type": "AudioSource"}, {"type": "SoundController", "FootStep": "Step", "Falling": "Thud"})");
    Sounds().PlayFootStep();
    Sounds().PlayFootStep();
    Sounds().PlayFalling();
    EXPECT_EQ(Take("[audio]"), (Lines{"[audio] Step", "[audio] Step", "[audio] Thud"}));
}

TEST_F(SoundControllerTest, AMissingClipPlaysNothing) {
    Open(R"({"type": "AudioSource"}, {"type": "SoundController", "FootStep": "Step"})");
    Sounds().PlayFalling();
    EXPECT_EQ(Take("[audio]"), Lines{});
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(SoundControllerTest, WithoutAnAudioSourceTheCallIsReported) {
    Open(R"({"type": "SoundController", "FootStep": "Step"})");
    // Guard turns the failure into an error line that starts with the two names given here.
    eng->Guard("SoundController", "PlayFootStep", [&] { Sounds().PlayFootStep(); });
    EXPECT_EQ(Errors(), (Lines{"[error] SoundController.PlayFootStep: \"Soldier\" has no AudioSource"}));
}

}  // namespace
