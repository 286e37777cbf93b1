#pragma once

#include "engine/core/Rng.h"

#include <cstddef>
#include <utility>

namespace framework {

/// Shuffles a random-access container in place (Fisher-Yates on the game's one
/// source of randomness): element i is exchanged with one at i or after it, so
/// every order is equally likely.
template <class Container>
void arrayShuffle(Container& vect) {
    const std::size_t n = vect.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto offset = static_cast<std::size_t>(engine::Rng::random() * static_cast<double>(n - i));
        if (offset >= n - i) offset = n - i - 1;  // guards a random() that reached 1
        using std::swap;
        swap(vect[i], vect[i + offset]);
    }
}

}  // namespace framework
