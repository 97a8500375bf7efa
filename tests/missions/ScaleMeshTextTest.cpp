/*
 * A label's text, size and facing are checked against its distance from the tank. The text is that
 * distance less 5, rounded, and the scale is the starting scale times the distance over 7. Label()
 * builds the label and its Health node and runs two frames, after which the tests read the result
 * or move the tank and run another.
 */
#include "missions/ScaleMeshText.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/GameRun.h"
#include "platform/engine/Widgets.h"

namespace {

// A label over a target at some distance from the player's tank, which stands at the origin.
class ScaleMeshTextTest : public ::testing::Test {
   protected:
    ScaleMeshTextTest() {
        run.Prefs().SetInt("LevelNo", 1);
        run.Boot("Mission");
    }
    engine::Node& Label(float x) {
        engine::Node& label = run.Engine().CreateNode("Label");
        label.SetLocalPosition({x, 0, 0});
        // Three different factors show that each axis keeps its own starting scale.
        label.SetLocalScale({1, 2, 3});
        label.AddComponent<engine::Text>();
        engine::Node& health = run.Engine().CreateNode("Health");
        health.SetLocalPosition({x, 1, 0});
        label.AddComponent<ScaleMeshText>().Health = health;
        run.Engine().Frames(2);
        return label;
    }
    GameRun run;
};

TEST_F(ScaleMeshTextTest, AtTwelveUnitsItReadsSevenMetresAtTwelveSevenths) {
    engine::Node& label = Label(12);
    EXPECT_EQ(label.GetComponent<engine::Text>()->text, "[7M]");
    const float k = 12.0f / 7.0f;
    EXPECT_NEAR(label.LocalScale().x, 1 * k, 1e-5);
    EXPECT_NEAR(label.LocalScale().y, 2 * k, 1e-5);
    EXPECT_NEAR(label.LocalScale().z, 3 * k, 1e-5);
    EXPECT_NEAR(engine::Dot(label.Forward(), {-1, 0, 0}), 1, 1e-5) << "it faces the tank";
    const engine::Node& health = run.At("Health");
    EXPECT_NEAR(engine::Dot(health.Forward(), engine::Normalized(engine::Vec3{-12, -1, 0})), 1, 1e-5);
}

TEST_F(ScaleMeshTextTest, MetresAreRoundedAndNothingIsShownForZero) {
    struct Case {
        float distance;
        const char* text;
    };
    // Less 5 and rounded: 5.4 and 4.6 give 0.4 and -0.4, both 0, so the number is left out; 5.5
    // gives 0.5, which rounds to 1; 3 gives -2.
    for (Case c : {Case{7, "[2M]"}, Case{5.4f, "[M]"}, Case{4.6f, "[M]"}, Case{5.5f, "[1M]"}, Case{3, "[-2M]"},
                   Case{1005.2f, "[1000M]"}}) {
        engine::Node& label = Label(c.distance);
        EXPECT_EQ(label.GetComponent<engine::Text>()->text, c.text) << c.distance;
        label.Destroy();
        run.At("Health").Destroy();
        run.Engine().Frame();
    }
}

TEST_F(ScaleMeshTextTest, TheLabelFollowsTheTank) {
    engine::Node& label = Label(12);
    run.At("Players/Tank_0").SetWorldPosition({12, 0, 20});
    run.Engine().Frame();
    EXPECT_EQ(label.GetComponent<engine::Text>()->text, "[15M]");
    // The factor 20/7 applies to the starting scale of 1, not to the 12/7 of the earlier frames,
    // so rescaling does not build up.
    EXPECT_NEAR(label.LocalScale().x, 20.0f / 7.0f, 1e-5);
}

}  // namespace
