/*
 * Places rectangles on a page by keeping a list of the free rectangles left, which may overlap one
 * another. An insertion takes the tightest free rectangle, cuts the used area out of the ones it
 * touches and then drops those that lie inside another. The static packing method tries candidate
 * pages in order of area, with a fresh packer for each, until all the sizes fit.
 */
#include "MaxRectsPacker.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

namespace atlas {

MaxRectsPacker::MaxRectsPacker(int pageWidth, int pageHeight, int gap) : _gap(gap) {
    // Each rectangle is grown by the gap on its right and bottom; the page loses the gap on its
    // left and top, so every picture also keeps the gap from the page's edges.
    _free.push_back({gap, gap, pageWidth - gap, pageHeight - gap});
}

// Scores each free rectangle by its smaller leftover side, then by the larger one. With gap 2, a
// 38x48 picture needs 40x50; in a free 100x60 area it leaves 60 and 10, so the score is 10, then
// 60. On equal scores the earlier entry stays.
std::optional<PackRect> MaxRectsPacker::insert(int width, int height) {
    const int w = width + _gap, h = height + _gap;
    int bestShort = INT_MAX, bestLong = INT_MAX;
    std::optional<PackRect> best;
    for (const PackRect& f : _free) {
        if (f.width >= w && f.height >= h) {
            const int dw = f.width - w, dh = f.height - h;
            const int s = std::min(dw, dh), l = std::max(dw, dh);
            if (s < bestShort || (s == bestShort && l < bestLong)) {
                bestShort = s;
                bestLong = l;
                best = PackRect{f.x, f.y, w, h};
            }
        }
    }
    if (!best) return std::nullopt;
    _split(*best);
    _prune();
    // The reserved area includes the gap, but the caller gets the picture's own size back.
    return PackRect{best->x, best->y, width, height};
}

// Replaces each overlapped free rectangle with up to four full-length strips around the used area.
// Using 40x30 at the corner of a free 100x100 leaves a 60x100 strip on the right and a 100x70 one
// below; they share a 60x70 corner, so either can take a large picture.
void MaxRectsPacker::_split(const PackRect& u) {
    std::vector<PackRect> next;
    for (const PackRect& f : _free) {
        const bool overlaps =
            u.x < f.x + f.width && u.x + u.width > f.x && u.y < f.y + f.height && u.y + u.height > f.y;
        // Rectangles that merely touch along an edge do not count as overlapping and are kept
        // whole.
        if (!overlaps) {
            next.push_back(f);
            continue;
        }
        if (u.x > f.x) next.push_back({f.x, f.y, u.x - f.x, f.height});
        if (u.x + u.width < f.x + f.width)
            next.push_back({u.x + u.width, f.y, f.x + f.width - u.x - u.width, f.height});
        if (u.y > f.y) next.push_back({f.x, f.y, f.width, u.y - f.y});
        if (u.y + u.height < f.y + f.height)
            next.push_back({f.x, u.y + u.height, f.width, f.y + f.height - u.y - u.height});
    }
    _free = std::move(next);
}

void MaxRectsPacker::_prune() {
    auto contains = [](const PackRect& a, const PackRect& b) {
        return b.x >= a.x && b.y >= a.y && b.x + b.width <= a.x + a.width && b.y + b.height <= a.y + a.height;
    };
    std::vector<bool> dead(_free.size(), false);
    for (size_t i = 0; i < _free.size(); ++i) {
        if (dead[i]) continue;
        for (size_t j = 0; j < _free.size(); ++j) {
            // Skipping dead entries matters for duplicates: the first of two equal rectangles is
            // removed, and the second then survives because its twin no longer counts.
            if (i == j || dead[j]) continue;
            if (contains(_free[j], _free[i])) {
                dead[i] = true;
                break;
            }
        }
    }
    std::vector<PackRect> kept;
    for (size_t i = 0; i < _free.size(); ++i)
        if (!dead[i]) kept.push_back(_free[i]);
    _free = std::move(kept);
}

bool MaxRectsPacker::packAll(const std::vector<PackRect>& sizes, int maxSize, int gap, int& pageWidth,
                             int& pageHeight, std::vector<PackRect>& placed) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Works on indices so that `sizes` keeps its order; equal sides stay in the caller's order,
    // which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::max(sizes[a].width, sizes[a].height) > std::max(sizes[b].width, sizes[b].height);
    });
    long long area = 0;
    for (const auto& s : sizes) area += static_cast<long long>(s.width + gap) * (s.height + gap);

    // Sides double from 64, so maxSize 256 gives nine candidates from 64x64 to 256x256. Below 64
    // there are none and the result is false.
    std::vector<std::pair<int, int>> pages;
    for (int w = 64; w <= maxSize; w *= 2)
        for (int h = 64; h <= maxSize; h *= 2) pages.emplace_back(w, h);
    std::stable_sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) {
        const long long aa = static_cast<long long>(a.first) * a.second,
                        bb = static_cast<long long>(b.first) * b.second;
        if (aa != bb) return aa < bb;
        // Among equal areas the squarer page: it reads better on a contact sheet.
        return std::max(a.first, a.second) < std::max(b.first, b.second);
    });
    for (const auto& [w, h] : pages) {
        // The sum of the grown areas is a lower bound, so smaller pages are skipped without a
        // trial.
        if (static_cast<long long>(w) * h < area) continue;
        MaxRectsPacker packer(w, h, gap);
        std::vector<PackRect> result(sizes.size());
        bool ok = true;
        for (size_t i : order) {
            auto r = packer.insert(sizes[i].width, sizes[i].height);
            if (!r) {
                ok = false;
                break;
            }
            result[i] = *r;
        }
        // The output arguments are written only on success; after a failure they keep what the
        // caller had in them.
        if (ok) {
            pageWidth = w;
            pageHeight = h;
            placed = std::move(result);
            return true;
        }
    }
    return false;
}

}  // namespace atlas
