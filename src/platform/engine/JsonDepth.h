#pragma once

// The JSON library parses and prints nested values recursively, so text nested deeper than the
// stack holds would overflow it. Files and scripts are checked with this before they are parsed.

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// Far deeper than any scene or script needs, far shallower than the stack holds.
inline constexpr size_t kMaxJsonDepth = 256;

// The offset of the first bracket that opens a value nested deeper than maxDepth, if any.
// Brackets inside strings do not count; malformed text is left for the parser to report.
inline std::optional<size_t> FindTooDeepJson(std::string_view text, size_t maxDepth = kMaxJsonDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace engine
