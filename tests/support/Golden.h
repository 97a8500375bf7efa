#pragma once

// Golden images: a render compared with a PNG kept in tests/golden/, within a tolerance. A pixel
// differs when one of its channels is off by more than `channel`; the comparison fails when more
// than `share` of the pixels differ. A failed comparison leaves NAME.actual.png (the render) and
// NAME.diff.png (differing pixels in red over a dimmed render) beside the golden.
// To remake the goldens, run the tests with STEELDUNE_UPDATE_GOLDENS=1 in the environment:
//   STEELDUNE_UPDATE_GOLDENS=1 ctest --preset debug -R Golden

#include <filesystem>
#include <string>

#include "app/window/Png.h"

namespace golden {

struct Tolerance {
    int channel = 12;
    double share = 0.005;
};

struct Outcome {
    bool matches = false;
    std::string message;  // what differed, and where the render and the diff were written
};

// The image scaled to width × height by averaging the pixels each output pixel covers.
window::Pixels Downsized(const window::Pixels& image, int width, int height);

// Compares the render with DIR/NAME.png (DIR defaults to the source tree's tests/golden).
Outcome Compare(const window::Pixels& render, const std::string& name, Tolerance tolerance = {},
                const std::filesystem::path& dir = {});

}  // namespace golden
