#pragma once

#include <cstdint>

#include "ColourVision.h"

namespace atlas {
class Image;
}

namespace cvd {

/// What counts as the picture and as a different figure on it.
struct MeasureRules {
    /// A pixel belongs to the picture from this alpha on.
    uint8_t opaqueAlpha = 128;
    /// Where both pictures are opaque, a pixel shows a different figure when its lightness, measured
    /// in standard deviations from its own picture's mean, differs by at least this much between the
    /// two: the Cream tick on one badge where the other has its body. So one design drawn in two
    /// colours, or in a lighter and a darker tint, keeps the same figure.
    double patternContrast = 1.0;
};

/// How two pictures that a player must tell apart compare, for one kind of colour vision. Both are
/// brought to a common size first.
struct PairMeasure {
    /// Mean CIE L* of each picture's opaque pixels, as the viewer sees them.
    double lightnessA = 0, lightnessB = 0;
    /// Intersection over union of the opaque pixels (1: the same outline).
    double silhouetteOverlap = 1;
    /// Share of the pixels opaque in both that show a different figure (0: the same light and dark
    /// places, as in one design drawn in two colours).
    double patternDifference = 0;

    double lightnessDifference() const;
};

/// When a pair reads apart: by lightness, or by shape (its outline or the figure drawn on it).
struct Distinctness {
    /// Least difference of mean L*.
    double minLightnessDifference = 20;
    /// Greatest overlap of the outlines.
    double maxOverlap = 0.7;
    /// Least share of the common area showing a different figure.
    double minPatternDifference = 0.1;

    bool byLightness(const PairMeasure& m) const;
    bool byShape(const PairMeasure& m) const;
    bool distinct(const PairMeasure& m) const { return byLightness(m) || byShape(m); }
};

/// Measures a pair as a viewer with `seenWith` sees it. Throws std::invalid_argument when a
/// picture has no opaque pixel (a missing picture never passes for a different one).
PairMeasure measurePair(const atlas::Image& a, const atlas::Image& b, Deficiency seenWith,
                        const MeasureRules& rules = {});

/// The picture resampled to `width` x `height` (bilinear, on premultiplied colours).
atlas::Image resample(const atlas::Image& picture, int width, int height);

}  // namespace cvd
