#pragma once

#include <string>
#include <string_view>

// How the SDK stand-ins write their arguments on their "[sdk] ..." lines.
namespace sdktext {

// A string as a JSON string: quotes, backslashes and newlines escaped, so a line stays one line.
std::string Quoted(std::string_view text);
// The shortest decimal that reads back as the same double: 10, 0.5.
std::string Number(double value);
inline std::string Bool(bool value) { return value ? "true" : "false"; }

}  // namespace sdktext
