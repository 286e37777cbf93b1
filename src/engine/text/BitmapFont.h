#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/BitmapFontData.h"

namespace engine {

class Texture;

/// A bitmap font: a BMFont descriptor and its page textures, with one sub-texture per glyph.
/// Fonts registered by name are what text fields find when their font name is not a system font.
class BitmapFont {
public:
    /// `pages` in page-id order; throws std::invalid_argument when one is missing.
    BitmapFont(BitmapFontData data, std::vector<std::shared_ptr<Texture>> pages);

    const std::string& name() const { return _data.face; }
    /// The size the glyphs were baked at, in stage units (descriptor pixels divided by the page scale).
    float size() const { return _size; }
    float lineHeight() const { return _lineHeight; }
    float baseline() const { return _base; }

    struct Glyph {
        std::shared_ptr<Texture> texture;              ///< nullptr for an empty glyph (a space)
        float xOffset = 0, yOffset = 0, xAdvance = 0;  ///< stage units at the baked size
    };
    /// The glyph of a code point, or nullptr when the font lacks it.
    const Glyph* glyph(std::uint32_t codePoint) const;
    bool hasGlyph(std::uint32_t codePoint) const { return glyph(codePoint) != nullptr; }
    /// Kerning between two code points, stage units at the baked size.
    float kerning(std::uint32_t first, std::uint32_t second) const;

    const std::vector<std::shared_ptr<Texture>>& pages() const { return _pages; }

    /// Fonts by name, for text fields. Registering a name again replaces the font.
    static void registerFont(const std::string& name, std::shared_ptr<BitmapFont> font);
    static void unregisterFont(const std::string& name);
    static std::shared_ptr<BitmapFont> registered(const std::string& name);

private:
    BitmapFontData _data;
    std::vector<std::shared_ptr<Texture>> _pages;
    std::map<std::uint32_t, Glyph> _glyphs;
    float _scale = 1;
    float _size = 0, _lineHeight = 0, _base = 0;
};

}  // namespace engine
