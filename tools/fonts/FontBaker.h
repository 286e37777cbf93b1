#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "BakeConfig.h"
#include "BmFont.h"
#include "PngFile.h"

namespace fonts {

/// A baked font: its descriptor and its single page.
struct BakedFont {
    BmFont descriptor;
    Image page;
    std::vector<char32_t> skippedOptional;  ///< optional characters no face has
    std::map<char32_t, int> faceOfChar;     ///< which face each glyph came from (-1: synthesised blank)
};

/// Bakes one font of the configuration at one texture scale.
class FontBaker {
public:
    /// Throws std::runtime_error when a required character is in none of the faces or the
    /// glyphs do not fit one page of the font's largest allowed size.
    static BakedFont bake(const BakeConfig& config, const FontSpec& spec, double scale);
    /// Writes <name>.fnt and its page into the directory (created if needed).
    static void write(const BakedFont& font, const std::filesystem::path& directory);
    /// Page file name of a font.
    static std::string pageName(const std::string& fontName) { return fontName + "_0.png"; }
};

}  // namespace fonts
