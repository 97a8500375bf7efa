#pragma once

// What `run` and `play` both open before a game starts, with the same checks and error lines.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/SceneFile.h"
#include "platform/store/PrefStore.h"

namespace app {

// Names in errors (files, scenes, nodes, keys) may hold newlines; escaped as in [log] lines, each
// error stays on its one line.
void ErrorLine(std::ostream& err, const std::string& text);

// The text of a script file; none (its error on err) for a directory or a file that cannot be read.
std::optional<std::string> ReadScriptFile(const std::string& file, std::string_view command, std::ostream& err);

struct GameFiles {
    std::unique_ptr<engine::SceneLibrary> library;
    std::unique_ptr<store::PrefStore> prefs;
};
// The scene list (with the first scene checked by name when one is given) and the saved progress;
// none, with the errors on err, when either cannot be opened.
std::optional<GameFiles> OpenGameFiles(const std::filesystem::path& scenes, const std::string& firstScene,
                                       const std::filesystem::path& data, std::string_view command, std::ostream& err);

}  // namespace app
