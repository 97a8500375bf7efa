#pragma once

// A game booted into a scene at level 20, past its intro and opening (600 frames), with no hints
// and no output: what the frame benches measure on.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"

namespace benchsupport {

struct PlayingGame {
    PlayingGame(const std::string& scenes, const std::string& scene) {
        RegisterGameTypes(engine::TypeRegistry::Global());
        std::vector<engine::LoadError> errors;
        library = engine::SceneLibrary::Load(scenes, engine::TypeRegistry::Global(), errors);
        if (!errors.empty()) throw std::runtime_error(errors.front().ToString());
        prefs = store::PrefStore::OpenInMemory();
        prefs->SetInt("LevelNo", 20);
        prefs->SetInt("LevelOpen", 20);
        prefs->SetInt("GP_Tutorial", 1);  // no hints pausing the level
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = library.get(), .prefs = prefs.get(), .output = [](const std::string&) {}});
        eng->Boot(scene);
        eng->Frames(600);
    }
    std::unique_ptr<engine::SceneLibrary> library;
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<engine::Engine> eng;
};

}  // namespace benchsupport
