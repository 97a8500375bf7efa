/*
 * Tests the golden comparison on small images made in code, with the PNG files kept in a temporary
 * directory. One golden is written first, and the later comparisons change the render, the
 * tolerance or the name against it. The averaging is checked separately on a 4 × 2 image.
 */
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include "tests/app/RunHarness.h"

namespace {

window::Pixels Flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    window::Pixels p{w, h, {}};
    for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
    return p;
}

// Sets only the red channel, at four bytes per pixel.
void Paint(window::Pixels& p, int x, int y, uint8_t r) { p.rgba[(size_t(y) * p.width + x) * 4] = r; }

TEST(GoldenTest, ARenderWithinTheToleranceMatchesAndOneBeyondItLeavesTheRenderAndADiff) {
    TempDir dir;
    std::string why;
    ASSERT_TRUE(window::WritePng(dir.path / "flat.png", Flat(20, 10, 100, 100, 100), why)) << why;

    window::Pixels close = Flat(20, 10, 108, 100, 100);  // every pixel 8 off: within the channel threshold
    EXPECT_TRUE(golden::Compare(close, "flat", {}, dir.path).matches);

    window::Pixels spotted = Flat(20, 10, 100, 100, 100);
    Paint(spotted, 3, 4, 255);  // one pixel in 200: within a share of 1 %
    EXPECT_TRUE(golden::Compare(spotted, "flat", {12, 0.01}, dir.path).matches);
    // 1 / 200 is 0.005, above the allowed 0.001. This failure is what writes the diff and actual
    // files read below, so it has to come before them.
    golden::Outcome off = golden::Compare(spotted, "flat", {12, 0.001}, dir.path);
    EXPECT_FALSE(off.matches);
    EXPECT_NE(off.message.find("1 of 200 pixels"), std::string::npos) << off.message;
    window::Pixels diff;
    ASSERT_TRUE(window::ReadPng(dir.path / "flat.diff.png", diff, why)) << why;
    EXPECT_EQ(diff.rgba[(4 * 20 + 3) * 4], 255) << "the differing pixel is red";
    // 100 / 4 = 25, the dimming used for pixels within the tolerance.
    EXPECT_EQ(diff.rgba[0], 25) << "the others are the dimmed render";
    EXPECT_TRUE(std::filesystem::exists(dir.path / "flat.actual.png"));

    EXPECT_FALSE(golden::Compare(Flat(10, 10, 100, 100, 100), "flat", {}, dir.path).matches) << "another size";
    golden::Outcome missing = golden::Compare(close, "nothing", {}, dir.path);
    EXPECT_FALSE(missing.matches);
    EXPECT_NE(missing.message.find("STEELDUNE_UPDATE_GOLDENS=1"), std::string::npos) << missing.message;
}

TEST(GoldenTest, DownsizingAveragesTheCoveredPixels) {
    window::Pixels big = Flat(4, 2, 0, 0, 0);
    Paint(big, 0, 0, 200);
    Paint(big, 1, 1, 100);
    // Each output pixel covers a 2 × 2 block; both painted pixels fall in the left one.
    window::Pixels small = golden::Downsized(big, 2, 1);
    ASSERT_EQ(small.rgba.size(), 8u);
    EXPECT_EQ(small.rgba[0], 75);  // (200 + 0 + 0 + 100) / 4
    EXPECT_EQ(small.rgba[4], 0);
}

}  // namespace
