#pragma once

// PNG files for screenshots and texture assets, through zlib: 8-bit RGBA rows, written with no
// filter; read in every 8-bit colour type without interlacing, which is what image tools write.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Image.h"

namespace window {

using Pixels = render::Image;

// False, with the reason in why, when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const Pixels& image, std::string& why);
// False, with the reason in why, when the file cannot be read or is a PNG we do not read.
bool ReadPng(const std::filesystem::path& file, Pixels& image, std::string& why);

}  // namespace window
