#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "BakeConfig.h"
#include "BmFont.h"
#include "PngFile.h"

namespace fonts {

/// A baked font: its descriptor and its pages, each as small as its glyphs allow.
struct BakedFont {
    BmFont descriptor;
    std::vector<Image> pages;
    std::vector<char32_t> skippedOptional;  ///< optional characters no face has
    /// Characters of the texts that no face has (Chinese, drawn with a system font).
    std::size_t skippedTextCharacters = 0;
    std::map<char32_t, int> faceOfChar;     ///< which face each glyph came from (-1: synthesised blank)
};

/// Bakes one font of the configuration at one texture scale.
class FontBaker {
public:
    /// The glyphs are packed tightly: a page is the narrowest-area rectangle that holds them, and
    /// glyphs that do not fit one page of the font's largest allowed size go on further pages.
    /// Throws std::runtime_error when a required character is in none of the faces or a glyph is
    /// larger than a page.
    static BakedFont bake(const BakeConfig& config, const FontSpec& spec, double scale);
    /// Writes <name>.fnt and its pages into the directory (created if needed), and removes pages of
    /// an earlier bake beyond the new count.
    static void write(const BakedFont& font, const std::filesystem::path& directory);
    /// File name of a font's page.
    static std::string pageName(const std::string& fontName, int page = 0) {
        return fontName + "_" + std::to_string(page) + ".png";
    }
};

}  // namespace fonts
