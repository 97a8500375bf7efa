/*
 * Checks that a shown node switches itself off after its configured time, that showing it again
 * restarts the full wait, and that a stopped clock does not use the wait up.
 */
#include "missions/AutoOff.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"

namespace {

class AutoOffTest : public SceneFixture {
   protected:
    AutoOffTest() {
        AddScene("Field", R"({"nodes": [{"name": "Warning", "components": [{"type": "AutoOff", "time": 1.5}]}]})");
        Boot("Field");
    }
    bool On() { return At("Warning").ActiveSelf(); }
};

TEST_F(AutoOffTest, SwitchesOffAfterItsTimeEachTimeItIsShown) {
    // 1.5 s at 60 fps are 90 frames, so the node is still on after 89.
    eng->Frames(89);
    EXPECT_TRUE(On());
    eng->Frame();
    EXPECT_FALSE(On());
    At("Warning").SetActive(true);
    eng->Frames(89);
    EXPECT_TRUE(On());
    eng->Frame();
    EXPECT_FALSE(On());
}

TEST_F(AutoOffTest, CountsOnlyTimeInPlay) {
    eng->Frames(30);
    eng->clock.SetTimeScale(0);
    eng->Frames(600);
    EXPECT_TRUE(On());
    eng->clock.SetTimeScale(1);
    // The 600 frames at scale 0 add nothing: 30 before the stop plus 59 and 1 after it make the
    // 90.
    eng->Frames(59);
    EXPECT_TRUE(On());
    eng->Frame();
    EXPECT_FALSE(On());
}

}  // namespace
