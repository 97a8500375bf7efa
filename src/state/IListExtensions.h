#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/engine/Random.h"

namespace IListExtensions {

// In place: each position i, from the first to the one before last, swaps with a uniform pick
// from [i, n). Lists of 0 or 1 items are left as they are.
template <class T>
void Shuffle(std::vector<T>& list, engine::Random& rng) {
    const size_t n = list.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t j = size_t(rng.Range(int(i), int(n)));
        using std::swap;
        swap(list[i], list[j]);
    }
}

}  // namespace IListExtensions
