#include "app/window/FrameStats.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A frame under a full-screen ad draws nothing, while the backend still holds the last drawn frame's
// render time: that time is not the covered frame's, so its logic time never comes out negative.
TEST(FrameStats, ACoveredFrameSpendsNothingOnDrawing) {
    std::ostringstream out;
    window::FrameStats stats(out, true);
    stats.Add(0.010, 0.004, true);
    stats.Add(0.0002, 0.004, false);
    stats.Add(0.0004, 0.004, false);
    stats.Report();
    EXPECT_EQ(
        out.str(),
        "[stats] 3 frames: engine and logic median 0.400 ms, max 6.000 ms; render median 4.000 ms, max 4.000 ms\n");
}

TEST(FrameStats, OnlyCoveredFramesHaveNoRenderTimes) {
    std::ostringstream out;
    window::FrameStats stats(out, true);
    stats.Add(0.0002, 0.004, false);
    stats.Report();
    EXPECT_EQ(out.str(), "[stats] 1 frames: engine and logic median 0.200 ms, max 0.200 ms; render none\n");
}

TEST(FrameStats, OffPrintsNothing) {
    std::ostringstream out;
    window::FrameStats stats(out, false);
    stats.Add(0.010, 0.004, true);
    stats.Report();
    EXPECT_EQ(out.str(), "");
}

}  // namespace
