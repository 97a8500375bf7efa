// Scene files as a person may get them wrong: parsed, then every scene and template built the way
// `steeldune check` builds them. Any input must end in errors or a scene, never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterGameTypes(engine::TypeRegistry::Global());
        engine::RegisterEngineTypes(engine::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::LoadError> errors;
    auto desc = engine::ParseSceneJson(text, "Fuzz.json", "Fuzz", engine::TypeRegistry::Global(), errors);
    if (desc) {
        engine::SceneLibrary library;
        library.Add(std::move(desc));
        engine::Engine eng({.scenes = &library, .output = [](const std::string&) {}});
        eng.CheckScenes(errors);
    }
    // Every error must print as one line.
    for (const auto& e : errors)
        if (e.ToString().find('\n') != std::string::npos) __builtin_trap();
    return 0;
}
