/*
 * The component is inert: ten frames with it leave the output, the node's position and its
 * children as they were, and a setting given to it is a load error.
 */
#include "missions/ObjectSpawner.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "tests/ads/AdCalls.h"

namespace {

class ObjectSpawnerTest : public SceneFixture {};

TEST_F(ObjectSpawnerTest, APlaceholderThatTakesNoSettingsAndChangesNothing) {
    AddScene("Field",
             R"({"nodes": [{"name": "Spawn", "position": [1, 2, 3], "components": [{"type": "ObjectSpawner"}]}]})");
    Boot("Field");
    // Marks the end of the boot output, so that only lines from the ten frames are compared.
    size_t before = printed.size();
    eng->Frames(10);
    // The ad SDKs' own start-up events aside.
    EXPECT_EQ(adcalls::Of(std::vector<std::string>(printed.begin() + long(before), printed.end())),
              std::vector<std::string>{});
    EXPECT_EQ(At("Spawn").WorldPosition(), (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(At("Spawn").ChildCount(), 0u);

    std::vector<engine::LoadError> errors;
    // Parsed without booting, so the load error lands in a local list and its pointer can be
    // checked.
    engine::ParseSceneJson(R"({"nodes": [{"name": "S", "components": [{"type": "ObjectSpawner", "count": 3}]}]})",
                           "Bad.json", "Bad", engine::TypeRegistry::Global(), errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].pointer, "/nodes/0/components/0/count");
}

}  // namespace
