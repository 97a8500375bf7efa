#pragma once

// Configured lists are indexed with numbers that come from saved progress and scene files, so an
// index out of range is a fault in a callback, reported like any other, never undefined behaviour.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// index as a position in a list of count entries; throws std::out_of_range naming the list.
inline size_t CheckedIndex(int64_t index, size_t count, std::string_view list) {
    if (index < 0 || uint64_t(index) >= count)
        throw std::out_of_range(std::string(list) + " has no entry " + std::to_string(index) + " (it has " +
                                std::to_string(count) + ")");
    return size_t(index);
}

// The one checked way into a configured list. Take the index as int64_t, so "level - 1" of any
// saved int is computed without overflow.
template <class List>
decltype(auto) At(List& list, int64_t index, std::string_view name) {
    return list[CheckedIndex(index, list.size(), name)];
}

// Room for extra more entries without a reallocation, grown at least twofold, so that making room
// for each spawn in turn stays amortised.
template <class Vector>
void MakeRoom(Vector& v, size_t extra) {
    if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
}

}  // namespace engine
