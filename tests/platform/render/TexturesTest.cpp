#include "platform/render/Textures.h"

#include <gtest/gtest.h>

namespace {

// Noise lies between its two colours, varies, wraps at its edges, and is the same for the same seed.
TEST(NoiseImageTest, SeededNoiseBetweenItsColoursThatWraps) {
    engine::Texture::Noise noise{{0.2f, 0.4f, 0.6f, 1}, {0.6f, 0.8f, 1, 1}, 8, 3};
    render::Image a = render::NoiseImage(noise, 64), b = render::NoiseImage(noise, 64);
    ASSERT_EQ(a.width, 64);
    ASSERT_EQ(a.rgba.size(), 64u * 64 * 4);
    EXPECT_EQ(a.rgba, b.rgba);
    int lowest = 255, highest = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        lowest = std::min<int>(lowest, a.rgba[i]);
        highest = std::max<int>(highest, a.rgba[i]);
        EXPECT_GE(a.rgba[i], 50);
        EXPECT_LE(a.rgba[i], 154);
    }
    EXPECT_GT(highest - lowest, 30) << "noise varies";
    // The last column runs on into the first: neighbours across the seam differ as little as inside.
    auto red = [&](int x, int y) { return int(a.rgba[(size_t(y) * 64 + x) * 4]); };
    for (int y = 0; y < 64; y += 8) EXPECT_LE(std::abs(red(63, y) - red(0, y)), 12) << "row " << y;
    noise.seed = 4;
    EXPECT_NE(render::NoiseImage(noise, 64).rgba, a.rgba) << "another seed, other noise";
}

}  // namespace
