#pragma once

#include <string>

#include "Image.h"
#include "ImageFile.h"

namespace atlas {

/// Renders SVG documents with librsvg. The document's own width and height are its logical size;
/// `scale` multiplies them (1 for 1x, 0.5 for 0.5x), and the pixel size is rounded to the nearest
/// integer.
class SvgRenderer {
public:
    /// Throws std::runtime_error starting with `origin` when the SVG does not parse or has no size.
    static Image render(const std::string& svgText, double scale, const std::string& origin);
    /// The document's logical size, rounded.
    static ImageSize logicalSize(const std::string& svgText, const std::string& origin);
};

}  // namespace atlas
