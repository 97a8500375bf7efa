/*
 * Finds a key's row in the constant table by linear scan, and words the error for a spelling that
 * matches none.
 */
#include "platform/engine/KeyCodes.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator form compares lengths too; tolower needs the cast because a negative char
    // is undefined for it.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

const KeyIdentity* FindKeyIdentity(std::string_view nameOrCode) {
    for (const KeyIdentity& k : kKeyIdentities)
        if (k.name == nameOrCode) return &k;
    // Codes come second: "1" matches a name at once, while "49" reaches the same row here.
    for (const KeyIdentity& k : kKeyIdentities)
        if (std::to_string(k.code) == nameOrCode) return &k;
    return nullptr;
}

std::string UnknownKeyMessage(std::string_view spelling) {
    std::string message = "unknown key \"" + std::string(spelling) + "\"";
    for (const KeyIdentity& k : kKeyIdentities)
        if (SameIgnoringCase(k.name, spelling)) return message + "; did you mean \"" + std::string(k.name) + "\"?";
    return message + ": a key goes by its name in the key table (Space, Escape, W, ...) or by its code (27)";
}

}  // namespace engine
