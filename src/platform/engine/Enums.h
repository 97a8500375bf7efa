#pragma once

// Enumerations that scene files and the runner name by member: a specialisation of EnumTraits lists
// each member's name and value once.

#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/engine/fwd.h"

namespace engine {

template <class E>
concept Enumeration = std::is_enum_v<E> && requires {
    EnumTraits<E>::members;
};

template <Enumeration E>
std::string_view EnumName(E value) {
    for (const auto& [name, v] : EnumTraits<E>::members)
        if (v == value) return name;
    return {};
}

template <Enumeration E>
std::optional<E> EnumParse(std::string_view name) {
    for (const auto& [n, v] : EnumTraits<E>::members)
        if (n == name) return v;
    return std::nullopt;
}

}  // namespace engine
