// Every label of every scene fits the box it is drawn in, as the renderer lays it out: a word wider
// than its box runs into its neighbour, and lines wrapped past its height spill over its backing.
// Read once each scene has started, so the texts its components set at their start are the ones
// measured; panels not shown yet are measured with the text they hold.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helpers/GameRun.h"
#include "platform/engine/Layout.h"
#include "platform/render/GlyphAtlas.h"

namespace {

void ExpectLabelsFit(engine::Node& node, render::TextLayout& layout, const std::string& scene) {
    const auto* text = node.GetComponent<engine::Text>();
    const engine::Canvas* canvas = engine::CanvasOf(node);
    if (text && !text->text.empty() && canvas && !canvas->worldSpace)
        if (std::optional<engine::UiRect> rect = engine::RectOf(node)) {
            render::LayOut(render::GlyphAtlas::Default(), text->text, float(text->fontSize), *rect, text->alignment,
                           layout);
            EXPECT_LE(layout.bounds.Width(), rect->Width() + 0.5f)
                << scene << ": " << node.Path() << ": \"" << text->text << "\" is wider than its box";
            EXPECT_LE(layout.bounds.Height(), rect->Height() + 0.5f)
                << scene << ": " << node.Path() << ": \"" << text->text << "\" in " << layout.lines
                << " lines is taller than its box";
        }
    for (const auto& child : node.Children()) ExpectLabelsFit(*child, layout, scene);
}

TEST(ScreenLabelsTest, EveryLabelFitsItsBox) {
    // A level of two digits and the first base mission ("Mission_1").
    for (const char* scene : {"Consent", "Main_Menu", "TankSelection", "Mission", "DeserScene 1", "Tutorial",
                              "ThirdPersonScene", "DeserScene", "AdTest"}) {
        GameRun run;
        run.Prefs().SetInt("LevelNo", 12);
        run.Boot(scene);
        run.Engine().Frames(30);
        render::TextLayout layout;
        for (const auto& root : run.Engine().Roots()) ExpectLabelsFit(*root, layout, scene);
    }
}

}  // namespace
