#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fonts {

/// An sRGB colour with straight alpha, 0..255 per channel.
struct Colour {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// Parses "#RRGGBB" or "#RRGGBBAA"; throws std::invalid_argument otherwise.
Colour parseColour(const std::string& text);

/// A closed range of code points.
struct CodeRange {
    char32_t first = 0;
    char32_t last = 0;
};

/// How one bitmap font looks. Lengths are pixels at texture scale 1.
struct FontSpec {
    std::string name;                          ///< face name written into the descriptor
    std::vector<std::filesystem::path> faces;  ///< tried in order for each character
    double size = 32;                          ///< em size in pixels
    double outline = 0;                        ///< outline width, 0 for none
    double spacing = 0;                        ///< extra advance after each glyph
    double shadowX = 0, shadowY = 0;           ///< offset of the flat shadow
    double shadowOpacity = 0;                  ///< 0 for no shadow
    Colour fillTop, fillBottom;                ///< vertical gradient of the letter body
    Colour outlineColour{0, 0, 0, 255};
    Colour shadowColour{0, 0, 0, 255};
    int padding = 2;  ///< empty pixels around each glyph on the page
    int maxPageSize = 2048;
    bool kerning = true;
};

/// The whole configuration: the character set every font must cover and the fonts.
struct BakeConfig {
    std::vector<CodeRange> required;  ///< a face must have these (spaces are synthesised if missing)
    std::vector<CodeRange> optional;  ///< baked when some face has them
    /// Text files (JSON, '*' allowed in the file name) whose every character is baked too, when
    /// some face has it: the translation tables, so that no text shows a hole.
    std::vector<std::filesystem::path> texts;
    std::vector<FontSpec> fonts;

    /// Loads the JSON configuration; face paths are made relative to the file's directory.
    /// Throws std::runtime_error naming the file on any problem.
    static BakeConfig load(const std::filesystem::path& file);
    /// The font of that name; throws std::runtime_error when there is none.
    const FontSpec& font(const std::string& name) const;
    /// Every required code point, sorted, without duplicates.
    std::vector<char32_t> requiredCodePoints() const;
    /// The optional characters (ranges of the configuration).
    std::vector<char32_t> optionalCodePoints() const;
    /// Every character of the text files' strings (not their keys), sorted; throws
    /// std::runtime_error naming a file that is not JSON.
    std::vector<char32_t> textCodePoints() const;
    /// The text files that exist now, with the patterns expanded, sorted.
    std::vector<std::filesystem::path> textFiles() const;
};

/// Decodes UTF-8; throws std::invalid_argument on malformed input.
std::u32string decodeUtf8(const std::string& text);

}  // namespace fonts
