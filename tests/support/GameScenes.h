#pragma once

// The game's real scene files, loaded once for every test that plays them; a load error throws.

#include <memory>
#include <stdexcept>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"

namespace testsupport {

inline const engine::SceneLibrary& GameScenes() {
    static std::unique_ptr<engine::SceneLibrary> library = [] {
        RegisterGameTypes(engine::TypeRegistry::Global());
        std::vector<engine::LoadError> errors;
        auto lib = engine::SceneLibrary::Load(STEELDUNE_SOURCE_DIR "/scenes", engine::TypeRegistry::Global(), errors);
        if (!errors.empty()) throw std::runtime_error(errors.front().ToString());
        return lib;
    }();
    return *library;
}

}  // namespace testsupport
