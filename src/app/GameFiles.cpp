/*
 * Reads a script and opens the scene library and the saved progress before a game starts. A failed
 * check writes its error lines to err and returns an empty optional, so the caller only has to
 * stop. The command argument serves just to name the command in messages.
 */
#include "app/GameFiles.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/engine/Escape.h"
#include "platform/engine/TypeRegistry.h"

namespace app {

void ErrorLine(std::ostream& err, const std::string& text) { err << engine::EscapeText(text) << '\n'; }

std::optional<std::string> ReadScriptFile(const std::string& file, std::string_view command, std::ostream& err) {
    // A directory opens as a stream that reads nothing: it would play as an empty script.
    std::error_code ec;
    // The error-code form does not throw; if the query fails, the open below reports the problem.
    if (std::filesystem::is_directory(file, ec)) {
        ErrorLine(err, "steeldune " + std::string(command) + ": --script " + file +
                           " is a directory, expected a script file");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ErrorLine(err, file + ":0: cannot read the script");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // An empty file gives an empty string, which is a valid result and differs from the empty
    // optional of a failure.
    return text.str();
}

std::optional<GameFiles> OpenGameFiles(const std::filesystem::path& scenes, const std::string& firstScene,
                                       const std::filesystem::path& data, std::string_view command, std::ostream& err) {
    GameFiles files;
    std::vector<engine::LoadError> errors;
    files.library = engine::SceneLibrary::Load(scenes, engine::TypeRegistry::Global(), errors);
    if (!errors.empty()) {
        for (const auto& e : errors) err << e.ToString() << '\n';  // already escaped
        return std::nullopt;
    }
    // An empty firstScene skips the check. The library is used only now, once loading has reported
    // no errors.
    if (!firstScene.empty() && files.library->IndexOf(firstScene) < 0) {
        ErrorLine(err, "steeldune " + std::string(command) + ": no scene named \"" + firstScene + "\" in " +
                           files.library->BuildFile());
        return std::nullopt;
    }
    try {
        // Opened last, so a problem with the scenes returns before the store is touched.
        files.prefs = store::PrefStore::Open(data, err);
    } catch (const store::StoreError& e) {
        ErrorLine(err, "steeldune " + std::string(command) + ": " + e.what());
        return std::nullopt;
    }
    return files;
}

}  // namespace app
