#pragma once

#include <string>
#include <string_view>

namespace engine {

// A text on one output line: a newline as \n, a backslash as \\.
std::string EscapeText(std::string_view text);
std::string EscapePointerToken(std::string_view token);

}  // namespace engine
