/*
 * Measures whether two pictures can be told apart by lightness, outline or inner figure. Both are
 * brought to one size and passed through the colour vision simulation, then reduced to a mask of
 * opaque pixels with their lightness. The masks give the outline overlap, and the lightness
 * values, normalised per picture, give the share of differing figure. Distinctness then holds
 * these numbers against its limits.
 */
#include "PictureMeasure.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Image.h"

namespace cvd {

namespace {

// The opaque pixels of a picture and their lightness.
struct Lightness {
    // Both vectors run row by row, pixel (x, y) at y * width + x; a pixel that is not opaque keeps
    // the value 0 and must be skipped through `opaque`.
    std::vector<bool> opaque;
    std::vector<double> value;
    double mean = 0;
    /// Standard deviation of the opaque pixels' lightness (at least 1, so that a flat picture
    /// compares in plain L* units).
    double spread = 1;
};

Lightness lightnessOf(const atlas::Image& seen, const MeasureRules& rules, const char* which) {
    Lightness l;
    const size_t n = static_cast<size_t>(seen.width()) * seen.height();
    l.opaque.assign(n, false);
    l.value.assign(n, 0.0);
    double sum = 0;
    size_t count = 0;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const uint8_t* p = seen.pixel(x, y);
            if (p[3] < rules.opaqueAlpha) continue;
            const size_t i = static_cast<size_t>(y) * seen.width() + x;
            l.value[i] = lightness(Rgb{p[0], p[1], p[2]});
            l.opaque[i] = true;
            sum += l.value[i];
            ++count;
        }
    }
    // Also keeps the divisions by count below from dividing by zero.
    if (count == 0) throw std::invalid_argument(std::string("picture ") + which + " has no opaque pixel");
    l.mean = sum / static_cast<double>(count);
    double squares = 0;
    for (size_t i = 0; i < n; ++i)
        if (l.opaque[i]) squares += (l.value[i] - l.mean) * (l.value[i] - l.mean);
    // Without the floor, tiny noise would count as a figure: lightness 50 and 50.4 in equal parts
    // has a deviation of 0.2, and would score -1 and 1 instead of -0.2 and 0.2.
    l.spread = std::max(1.0, std::sqrt(squares / static_cast<double>(count)));
    return l;
}

// Intersection over union; two empty masks are the same.
double overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    // Both masks must have the same length, which measurePair ensures by bringing the pictures to
    // one size.
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

}  // namespace

double PairMeasure::lightnessDifference() const {
    return std::abs(lightnessA - lightnessB);
}

bool Distinctness::byLightness(const PairMeasure& m) const {
    return m.lightnessDifference() >= minLightnessDifference;
}

// Either sign is enough: with the default limits, outlines that overlap by 0.85 still pass when
// 0.12 of the common area differs.
bool Distinctness::byShape(const PairMeasure& m) const {
    return m.silhouetteOverlap <= maxOverlap || m.patternDifference >= minPatternDifference;
}

PairMeasure measurePair(const atlas::Image& a, const atlas::Image& b, Deficiency seenWith,
                        const MeasureRules& rules) {
    if (a.empty() || b.empty()) throw std::invalid_argument("an empty picture cannot be measured");
    // Width and height are chosen separately: 40 x 60 and 50 x 30 are both stretched to 50 x 60,
    // so proportions can change.
    const int w = std::max(a.width(), b.width()), h = std::max(a.height(), b.height());
    const auto common = [w, h](const atlas::Image& p) {
        return p.width() == w && p.height() == h ? p : resample(p, w, h);
    };
    const Lightness la = lightnessOf(simulate(seenWith, common(a)), rules, "A");
    const Lightness lb = lightnessOf(simulate(seenWith, common(b)), rules, "B");

    PairMeasure out;
    out.lightnessA = la.mean;
    out.lightnessB = lb.mean;
    out.silhouetteOverlap = overlap(la.opaque, lb.opaque);
    size_t shared = 0, different = 0;
    for (size_t i = 0; i < la.opaque.size(); ++i) {
        if (!la.opaque[i] || !lb.opaque[i]) continue;
        ++shared;
        // Lightness 80 in a picture of mean 50 and spread 20 scores 1.5; 30 against mean 40 and
        // spread 10 scores -1. They are 2.5 apart, a different figure under the default contrast
        // of 1.
        const double da = (la.value[i] - la.mean) / la.spread, db = (lb.value[i] - lb.mean) / lb.spread;
        different += std::abs(da - db) >= rules.patternContrast;
    }
    // With no shared pixel the figure says nothing, but the overlap is then 0 and tells the pair
    // apart by outline.
    out.patternDifference = shared == 0 ? 0.0 : static_cast<double>(different) / static_cast<double>(shared);
    return out;
}

atlas::Image resample(const atlas::Image& picture, int width, int height) {
    if (width <= 0 || height <= 0 || picture.empty())
        throw std::invalid_argument("resample to an empty size");
    atlas::Image out(width, height);
    const double sx = static_cast<double>(picture.width()) / width;
    const double sy = static_cast<double>(picture.height()) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres, not corners: from 4 rows to 2, row 0 reads at 0.5, halfway between
        // rows 0 and 1. When enlarging, the clamp holds the outer rows on the picture's edge.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, picture.height() - 1.0);
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, picture.height() - 1);
        const double ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, picture.width() - 1.0);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, picture.width() - 1);
            const double tx = fx - x0;
            double acc[4] = {0, 0, 0, 0};
            const auto add = [&](int px, int py, double weight) {
                const uint8_t* p = picture.pixel(px, py);
                const double a = p[3] / 255.0 * weight;
                acc[0] += p[0] * a;
                acc[1] += p[1] * a;
                acc[2] += p[2] * a;
                acc[3] += a;
            };
            // The four weights add up to 1, so acc[3] ends as the mean alpha, from 0 to 1.
            add(x0, y0, (1 - tx) * (1 - ty));
            add(x1, y0, tx * (1 - ty));
            add(x0, y1, (1 - tx) * ty);
            add(x1, y1, tx * ty);
            uint8_t* o = out.pixel(x, y);
            // Dividing by the alpha sum undoes the premultiplying, so clear pixels do not tint the
            // edges: red 200 opaque mixed equally with a clear pixel stays 200, at alpha 128. A
            // sum of 0 has no colour to recover.
            if (acc[3] > 0) {
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c] / acc[3]), 0L, 255L));
            }
            o[3] = static_cast<uint8_t>(std::clamp(std::lround(acc[3] * 255.0), 0L, 255L));
        }
    }
    return out;
}

}  // namespace cvd
