#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fonts {

/// One glyph of an AngelCode BMFont descriptor; coordinates are pixels of its page.
struct BmChar {
    char32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

/// The contents of an AngelCode BMFont descriptor in its text form (.fnt).
struct BmFont {
    std::string face;
    int size = 0;
    int outline = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::vector<std::string> pages;  ///< page file names, by page id
    std::map<char32_t, BmChar> chars;
    std::map<std::pair<char32_t, char32_t>, int> kernings;

    /// The descriptor text.
    std::string toText() const;
    /// Parses a descriptor; throws std::runtime_error with the line number on malformed input.
    static BmFont parse(const std::string& text);
    /// Reads and parses a file; errors name the file.
    static BmFont load(const std::filesystem::path& file);
};

}  // namespace fonts
