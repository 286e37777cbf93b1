#pragma once

#include <string>
#include <vector>

#include "BakeConfig.h"
#include "BmFont.h"
#include "PngFile.h"

namespace fonts {

/// Draws text with a baked font the way a text field would (advances, offsets, kerning),
/// so that a person can look at a font and a test can check its layout.
class FontPreview {
public:
    /// Lines of UTF-8 text drawn at the font's own size over a background colour; characters the
    /// font lacks are skipped. Throws std::invalid_argument on malformed UTF-8.
    static Image draw(const BmFont& font, const std::vector<Image>& pages,
                      const std::vector<std::string>& lines, Colour background, int margin = 16);
    /// Pen advance of one line in pixels, kerning included.
    static int measure(const BmFont& font, const std::u32string& line);
};

}  // namespace fonts
