#pragma once

#include <string>

#include "platform/engine/Reflection.h"

namespace app {

// Shortest text that reads back as the same float ("1" for 1.0f, "0.1" for 0.1f).
std::string FormatFloat(float v);
std::string FormatDouble(double v);
// Compact JSON with numbers in the shortest form above.
std::string CompactJson(const engine::json& value);
// Whether two values are equal, numbers within tolerance.
bool JsonNear(const engine::json& a, const engine::json& b, double tolerance = 1e-4);

}  // namespace app
