/*
 * Runs the scene check in process and reads its exit code and printed text. One test feeds it a
 * throwaway two-scene project for each of four ad classes and expects a refusal. The other feeds
 * it the shipped scenes and expects a pass.
 */
#include "ads/BootOnly.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/Runner.h"
#include "tests/app/RunHarness.h"

namespace {

TEST(BootOnlyTest, CheckRefusesTheRunLongAdClassesOutsideTheBootScene) {
    for (const char* type : {"RewardedHandler", "CoinPanel", "AdsController", "AdsPluginScript"}) {
        TempDir dir;
        dir.Write("build.json", R"({"boot": "Boot.json", "scenes": ["A"]})");
        dir.Write("Boot.json", R"({"nodes": []})");
        dir.Write(
            "A.json",
            std::string(R"({"nodes": [{"name": "Menu", "children": [{"name": "Extra", "components": [{"type": ")") +
                type + R"("}]}]}]})");
        std::ostringstream out, err;
        EXPECT_EQ(app::CheckCommand(dir.path, out, err), 1) << type;
        // The path counts from zero: first root node Menu, its first child Extra, that child's
        // first component, then the type field.
        const std::string expected = std::string("A.json: /nodes/0/children/0/components/0/type: expected ") + type +
                                     " only in the boot scene (Boot.json), found one here";
        EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
    }
}

TEST(BootOnlyTest, TheShippedScenesKeepThemInTheBootSceneOnly) {
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckCommand(STEELDUNE_SOURCE_DIR "/scenes", out, err), 0) << out.str() << err.str();
}

}  // namespace
