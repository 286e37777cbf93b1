#pragma once

#include <optional>
#include <vector>

namespace atlas {

struct PackRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Packs rectangles into one page with the MaxRects algorithm (best short side fit), without
/// rotation. `gap` empty pixels are kept between neighbours and along the page's edges, so that
/// linear filtering never bleeds one picture into another.
class MaxRectsPacker {
public:
    MaxRectsPacker(int pageWidth, int pageHeight, int gap);

    /// Place of a rectangle of the given size, or none when it does not fit any more.
    std::optional<PackRect> insert(int width, int height);

    /// Packs all sizes (in the order of the largest side first for a tight fit) into the smallest
    /// power-of-two page of at most maxSize x maxSize; the result is in the order of `sizes`.
    /// Returns false when they do not fit even in the largest page.
    static bool packAll(const std::vector<PackRect>& sizes, int maxSize, int gap, int& pageWidth,
                        int& pageHeight, std::vector<PackRect>& placed);

private:
    void _split(const PackRect& used);
    void _prune();

    int _gap;
    std::vector<PackRect> _free;
};

}  // namespace atlas
