#pragma once

#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/core/Rng.h"

namespace app {

/// The game's random pick among n candidates: the nearest integer to r x (n - 1), halves going up,
/// with r uniform in [0, 1). The first and last candidates are half as likely as the others.
/// Nothing for an empty list.
inline std::optional<std::size_t> randomPickIndex(std::size_t n) {
    if (n == 0) return std::nullopt;
    const double r = engine::Rng::random();
    const auto index = static_cast<std::size_t>(std::floor(r * static_cast<double>(n - 1) + 0.5));
    return index < n ? index : n - 1;
}

}  // namespace app
