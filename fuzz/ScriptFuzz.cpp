// Runner scripts: the parser must answer any text with a script or a ScriptError, nothing else.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Script.h"
#include "game/GameTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterGameTypes(engine::TypeRegistry::Global());
        engine::RegisterEngineTypes(engine::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        app::ParseScript(text, "Fuzz.script", engine::TypeRegistry::Global());
    } catch (const app::ScriptError&) {
    }
    return 0;
}
