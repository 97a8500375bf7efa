/*
 * Walks the node trees of each parsed scene and of that scene's templates, depth first, and
 * appends a load error for each component whose class name is in a fixed list. Errors gather in
 * the caller's vector, so one run reports every match instead of stopping at the first.
 */
#include "ads/BootOnly.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/SceneFile.h"

namespace {

constexpr std::array<std::string_view, 4> kBootOnly{"RewardedHandler", "CoinPanel", "AdsController", "AdsPluginScript"};

void CheckNode(const engine::NodeDesc& node, const std::string& file, const std::string& bootFile,
               std::vector<engine::LoadError>& errors) {
    for (const auto& c : node.components) {
        // A component without a class has no name to compare, so it is passed over here.
        if (!c.cls) continue;
        for (std::string_view name : kBootOnly)
            if (c.cls->name == name)
                errors.push_back({file, c.pointer + "/type",
                                  "expected " + std::string(name) + " only in the boot scene (" + bootFile +
                                      "), found one here: it survives every load and the boot scene has it already"});
    }
    for (const auto& child : node.children) CheckNode(child, file, bootFile, errors);
}

}  // namespace

void CheckBootOnlyAds(const engine::SceneLibrary& library, std::vector<engine::LoadError>& errors) {
    // Used only in the message text: without a boot scene it reads "(none is named)" and the check
    // still runs.
    std::string bootFile =
        library.Boot() ? std::filesystem::path(library.Boot()->file).filename().string() : std::string("none is named");
    for (int i = 0; i < library.Count(); ++i) {
        const engine::SceneDesc* scene = library.Parsed(i);
        if (!scene) continue;
        for (const auto& root : scene->roots) CheckNode(root, scene->file, bootFile, errors);
        // A template reports its own file, not that of the scene that uses it.
        for (const auto& t : scene->templates) CheckNode(t->root, t->file, bootFile, errors);
    }
}
