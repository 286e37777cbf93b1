/*
 * Keeps the border of the used area as a list of segments from left to right and places each
 * rectangle where it rests at the smallest y. The search changes nothing, so after a failed insert
 * smaller rectangles can still be tried. The segments cover the whole width without gaps, and both
 * the search and the update depend on that.
 */
#include "SkylinePacker.h"

#include <algorithm>
#include <limits>

namespace fonts {

SkylinePacker::SkylinePacker(int width, int height)
    : _width(width), _height(height), _skyline{{0, 0, width}} {}

std::optional<SkylinePacker::Position> SkylinePacker::insert(int w, int h) {
    if (w <= 0 || h <= 0) return Position{0, 0};
    int bestY = std::numeric_limits<int>::max(), bestWaste = std::numeric_limits<int>::max();
    size_t bestIndex = _skyline.size();
    for (size_t i = 0; i < _skyline.size(); ++i) {
        int x = _skyline[i].x;
        // Segments are sorted by x, so later ones would stick out even further.
        if (x + w > _width) break;
        // The rectangle rests on the highest segment it spans.
        int y = 0, covered = 0;
        size_t j = i;
        while (covered < w) {
            y = std::max(y, _skyline[j].y);
            covered += _skyline[j].width;
            ++j;
        }
        if (y + h > _height) continue;
        // Waste is the area sealed beneath the rectangle. Width 8 over segments of width 4 at y 0
        // and width 6 at y 3 rests at 3 and wastes 3 * 4 = 12.
        int waste = 0;
        for (size_t k = i, rem = static_cast<size_t>(w); k < j; ++k) {
            int span = std::min<int>(_skyline[k].width, static_cast<int>(rem));
            waste += (y - _skyline[k].y) * span;
            rem -= static_cast<size_t>(span);
        }
        // Strict comparisons leave the leftmost candidate in place on a full tie.
        if (y < bestY || (y == bestY && waste < bestWaste)) {
            bestY = y;
            bestWaste = waste;
            bestIndex = i;
        }
    }
    if (bestIndex == _skyline.size()) return std::nullopt;

    Position pos{_skyline[bestIndex].x, bestY};
    Segment added{pos.x, bestY + h, w};
    // Shrink or drop the segments now under the new one.
    size_t i = bestIndex;
    int end = pos.x + w;
    while (i < _skyline.size() && _skyline[i].x < end) {
        int segEnd = _skyline[i].x + _skyline[i].width;
        if (segEnd <= end) {
            // Erasing moves the next segment to index i, so i does not advance.
            _skyline.erase(_skyline.begin() + static_cast<long>(i));
        } else {
            _skyline[i].width = segEnd - end;
            _skyline[i].x = end;
            break;
        }
    }
    _skyline.insert(_skyline.begin() + static_cast<long>(bestIndex), added);
    // Merge neighbours of equal height.
    for (size_t k = 0; k + 1 < _skyline.size();) {
        if (_skyline[k].y == _skyline[k + 1].y) {
            _skyline[k].width += _skyline[k + 1].width;
            _skyline.erase(_skyline.begin() + static_cast<long>(k) + 1);
        } else {
            ++k;
        }
    }
    return pos;
}

}  // namespace fonts
