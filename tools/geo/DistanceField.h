#pragma once

#include <cstdint>
#include <vector>

namespace geo {

/// Exact Euclidean distance transform of a binary grid (Felzenszwalb and Huttenlocher): for each
/// cell, the distance in cells to the nearest cell whose mask value differs from `inside`.
class DistanceField {
public:
    /// mask holds width x height bytes, non-zero for "inside". Cells that are inside get the
    /// distance to the nearest outside cell, the others 0.
    static std::vector<float> compute(const std::vector<std::uint8_t>& mask, int width, int height,
                                      bool inside);
};

}  // namespace geo
