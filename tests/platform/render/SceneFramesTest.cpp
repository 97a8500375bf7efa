/*
 * Boots each scene of the game in modes 0 and 1 and draws three frames of it, expecting no GL
 * error and no message from the renderer. One window and renderer serve the whole run, while the
 * engine and its preferences are new for every scene. The mission scene is also checked for a
 * camera, an environment and a limit on draw calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/window/Window.h"
#include "app/window/WindowRenderer.h"
#include "platform/engine/Presentation.h"
#include "platform/store/PrefStore.h"
#include "tests/support/GameScenes.h"

namespace {

// Every scene of the game draws a few frames through GL with no GL error, in both theatres.
TEST(SceneFramesTest, EverySceneDrawsFramesWithoutAGlError) {
    // Set before the window is made, because SDL picks its drivers when it starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    window::Window win({640, 360, false, true});
    std::ostringstream said;
    auto renderer = window::MakeRenderer(win, STEELDUNE_SOURCE_DIR "/assets", said);
    const engine::SceneLibrary& scenes = testsupport::GameScenes();
    for (int mode : {0, 1})
        for (int i = 0; i < scenes.Count(); ++i) {
            const std::string name = scenes.At(i).name;
            auto prefs = store::PrefStore::OpenInMemory();
            prefs->SetInt("Mode", mode);
            prefs->SetInt("LevelNo", 1);
            engine::Engine eng({.scenes = &scenes, .prefs = prefs.get(), .output = [](const std::string&) {}});
            eng.Boot(name);
            for (int frame = 0; frame < 3; ++frame) {
                eng.Frame();
                renderer->Draw(eng);
                EXPECT_EQ(renderer->FrameErrors(), "") << name << " in mode " << mode << ", frame " << frame;
            }
            // The stream is shared by all boots and not emptied, so one message also fails the
            // scenes after it.
            EXPECT_EQ(said.str(), "") << name;
            if (name == "Mission") {
                EXPECT_NE(engine::Camera::Main(eng), nullptr) << "the mission has its main camera";
                EXPECT_NE(engine::Environment::Active(eng), nullptr) << "the theatre lights the mission";
                EXPECT_LE(renderer->LastCounts().drawCalls, 100u) << "draw calls of level 1";
            }
        }
}

}  // namespace
