#pragma once

// The keys the game knows, each with its two spellings: its name on a desktop keyboard and its key
// code. Input holds a key by its identity, so a reader asking for "Escape" and one asking for "27"
// read the same key, whichever spelling queued it. The window's key map (app/KeyMap.cpp) refers to
// these rows for what each key does there.

#include <array>
#include <string>
#include <string_view>

namespace engine {

struct KeyIdentity {
    std::string_view name;  // as SDL names the key: "W", "Space", "Escape", "Left Shift"
    int code;               // letters their lower-case ASCII code, digits theirs, the back key 27
};

inline constexpr std::array<KeyIdentity, 25> kKeyIdentities{{
    {"W", 119},          {"Up", 273}, {"S", 115},  {"Down", 274}, {"A", 97},  {"Left", 276}, {"D", 100},
    {"Right", 275},      {"Q", 113},  {"E", 101},  {"Space", 32}, {"1", 49},  {"2", 50},     {"3", 51},
    {"4", 52},           {"5", 53},   {"Tab", 9},  {"F", 102},    {"Z", 122}, {"P", 112},    {"Escape", 27},
    {"Left Shift", 304}, {"M", 109},  {"F8", 289}, {"F9", 290},
}};

// The key spelled either way ("Escape" or "27"); nullptr for none. Names match exactly, case too,
// and codes in plain decimal; no name is another key's code, so a spelling names one key.
const KeyIdentity* FindKeyIdentity(std::string_view nameOrCode);

// The row of a key by its name, for tables built at compile time: a name not in the list does not
// compile.
consteval const KeyIdentity* KeyNamed(std::string_view name) {
    for (const KeyIdentity& k : kKeyIdentities)
        if (k.name == name) return &k;
    throw "no such key in kKeyIdentities";
}

// Why a key spelled so is unknown, naming the spelling that differs only in case when there is one.
std::string UnknownKeyMessage(std::string_view spelling);

}  // namespace engine
