/*
 * Formats strings through the JSON library and doubles through std::to_chars, independent of
 * locale.
 */
#include "platform/sdk/SdkText.h"

#include <charconv>

#include "platform/engine/Reflection.h"

namespace sdktext {

std::string Quoted(std::string_view text) {
    // Invalid UTF-8 becomes U+FFFD; the default handler would throw.
    return engine::json(std::string(text)).dump(-1, ' ', false, engine::json::error_handler_t::replace);
}

std::string Number(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace sdktext
