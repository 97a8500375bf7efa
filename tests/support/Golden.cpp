/*
 * Compares a rendered image with a stored PNG, or replaces that PNG when the environment asks for
 * it. Compare finds the file, rejects a missing golden or another size, then counts the pixels
 * that are too far off and builds a diff image in the same pass. The two result images are written
 * only when the share of such pixels is too high. Downsized is a separate helper that shrinks an
 * image by averaging.
 */
#include "tests/support/Golden.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace golden {

namespace {

// Only the exact value "1" turns updating on; unset, "0" or "true" all mean compare.
bool Updating() {
    const char* v = std::getenv("STEELDUNE_UPDATE_GOLDENS");
    return v && std::string_view(v) == "1";
}

}  // namespace

window::Pixels Downsized(const window::Pixels& image, int width, int height) {
    window::Pixels out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    // An empty source has nothing to average, so the result stays all zero at the requested size.
    if (image.width <= 0 || image.height <= 0) return out;
    for (int y = 0; y < height; ++y) {
        // Rows are split without gaps or overlap: 5 rows shrunk to 2 give 0 to 1 and 2 to 4. The
        // max keeps at least one row when the image is enlarged, so n below is never zero.
        int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
        for (int x = 0; x < width; ++x) {
            int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += image.rgba[(size_t(sy) * image.width + sx) * 4 + c];
            unsigned n = unsigned((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c) out.rgba[(size_t(y) * width + x) * 4 + c] = uint8_t(sum[c] / n);
        }
    }
    return out;
}

Outcome Compare(const window::Pixels& render, const std::string& name, Tolerance tolerance,
                const std::filesystem::path& dir) {
    const std::filesystem::path folder =
        dir.empty() ? std::filesystem::path(STEELDUNE_SOURCE_DIR) / "tests/golden" : dir;
    const std::filesystem::path file = folder / (name + ".png");
    std::string why;
    if (Updating()) {
        std::filesystem::create_directories(folder);
        if (!window::WritePng(file, render, why)) return {false, "cannot write " + file.string() + ": " + why};
        return {true, "updated " + file.string()};
    }
    window::Pixels want;
    if (!window::ReadPng(file, want, why))
        return {false, "no golden " + file.string() + " (" + why +
                           "); make it with STEELDUNE_UPDATE_GOLDENS=1 in the environment"};
    // The loop below uses the render's offsets to index the golden as well, so the sizes must
    // agree first.
    if (want.width != render.width || want.height != render.height)
        return {false, name + ": the render is " + std::to_string(render.width) + "×" + std::to_string(render.height) +
                           ", the golden " + std::to_string(want.width) + "×" + std::to_string(want.height)};
    window::Pixels diff = render;
    size_t differing = 0;
    for (size_t i = 0; i < render.rgba.size(); i += 4) {
        int worst = 0;
        // Alpha counts here too, although the diff image shows only the colours.
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(render.rgba[i + c]) - int(want.rgba[i + c])));
        bool off = worst > tolerance.channel;
        differing += off;
        for (int c = 0; c < 3; ++c) diff.rgba[i + c] = off ? (c == 0 ? 255 : 0) : uint8_t(render.rgba[i + c] / 4);
        // Opaque, so that a difference in a transparent pixel can still be seen.
        diff.rgba[i + 3] = 255;
    }
    size_t total = render.rgba.size() / 4;
    // An image without pixels has a share of 0 and avoids a division by zero.
    double share = total ? double(differing) / double(total) : 0;
    if (share <= tolerance.share) return {true, ""};
    std::filesystem::path actual = folder / (name + ".actual.png"), diffFile = folder / (name + ".diff.png");
    window::WritePng(actual, render, why);
    window::WritePng(diffFile, diff, why);
    return {false, name + ": " + std::to_string(differing) + " of " + std::to_string(total) +
                       " pixels differ by more than " + std::to_string(tolerance.channel) + " (allowed share " +
                       std::to_string(tolerance.share) + "); the render is " + actual.string() + ", the diff " +
                       diffFile.string()};
}

}  // namespace golden
