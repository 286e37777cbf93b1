#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

/// One glyph of a bitmap font descriptor, in pixels of its page.
struct BitmapGlyph {
    std::uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

/// A parsed AngelCode BMFont descriptor (the text format, or the XML one).
struct BitmapFontData {
    std::string face;
    float size = 0;  ///< the size the font was baked at (pixels; may be negative in files: made positive)
    float lineHeight = 0;
    float base = 0;
    std::vector<std::string> pages;  ///< page picture file names by page id
    std::map<std::uint32_t, BitmapGlyph> glyphs;
    std::map<std::uint64_t, int> kernings;  ///< (first << 32 | second) -> amount
    /// Empty, or why the descriptor holds fewer glyphs or kerning pairs than its own "chars count" /
    /// "kernings count" lines announce (a file cut at a line's end parses, with letters missing).
    std::string incomplete;

    int kerning(std::uint32_t first, std::uint32_t second) const;
    /// Parses either format; throws std::runtime_error naming `fileName` (and the line) on bad input:
    /// no face, no common line, no page, a non-numeric field.
    static BitmapFontData parse(const std::string& text, const std::string& fileName);
};

}  // namespace engine
