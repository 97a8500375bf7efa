/*
 * Boots a small engine with a toast service and checks that a toast prints a line and is
 * remembered.
 */
#include "platform/sdk/ToastService.h"

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ToastServiceTest, EachToastPrintsOneLine) {
    // The parser resolves "ToastService" through the registry, so the types have to be registered
    // before any scene is parsed.
    RegisterGameTypes(engine::TypeRegistry::Global());
    engine::SceneLibrary library;
    std::vector<engine::LoadError> errors;
    library.SetBoot(
        engine::ParseSceneJson(R"({"nodes": [{"name": "Toast", "components": [{"type": "ToastService"}]}]})",
                               "Boot.json", "Boot", engine::TypeRegistry::Global(), errors));
    // An empty scene gives the boot something to enter; it accounts for the "[scene] A" line.
    library.Add(engine::ParseSceneJson(R"({"nodes": []})", "A.json", "A", engine::TypeRegistry::Global(), errors));
    ASSERT_EQ(errors.size(), 0u);
    Lines printed;
    auto prefs = store::PrefStore::OpenInMemory();
    engine::Engine eng(
        {.scenes = &library, .prefs = prefs.get(), .output = [&](const std::string& l) { printed.push_back(l); }});
    eng.Boot();
    ToastService::Show("Sorry!\nno video", ToastService::Length::Long);
    ToastService::Show("again", ToastService::Length::Short);
    // A line break in the text is printed as a backslash and an n, which keeps the toast on one
    // line, while Shown returns the text unchanged.
    EXPECT_EQ(printed, (Lines{"[scene] A", "[toast] Sorry!\\nno video", "[toast] again"}));
    EXPECT_EQ(ToastService::Instance->Shown(),
              (std::vector<ToastService::Toast>{{"Sorry!\nno video", ToastService::Length::Long},
                                                {"again", ToastService::Length::Short}}));
}

}  // namespace
