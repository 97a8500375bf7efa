#pragma once

#include <cstdint>
#include <vector>

namespace render {

// 8-bit RGBA pixels, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

}  // namespace render
