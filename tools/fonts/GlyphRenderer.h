#pragma once

#include <memory>
#include <optional>

#include "BakeConfig.h"
#include "PngFile.h"

typedef struct FT_FaceRec_* FT_Face;

namespace fonts {

/// A glyph drawn with its effects. Offsets are pixels: xoffset from the pen position to the
/// image's left edge, top the height of the image's top edge above the baseline.
struct RenderedGlyph {
    char32_t id = 0;
    Image image;  ///< empty for blanks
    int xoffset = 0;
    int top = 0;
    int xadvance = 0;
    int face = -1;  ///< index of the face it came from, -1 for a synthesised blank
};

/// Draws the glyphs of one configured font at one texture scale, taking each character from the
/// first of the font's faces that has it.
class GlyphRenderer {
public:
    /// Opens every face; throws std::runtime_error naming the file that cannot be read.
    GlyphRenderer(const FontSpec& spec, double scale);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    /// Index of the first face holding the character, or -1.
    int faceOf(char32_t c) const;
    /// The glyph with its effects; nullopt when no face has it and it is not a blank we can make.
    std::optional<RenderedGlyph> render(char32_t c) const;
    /// Line metrics of the first face, in pixels at this scale.
    int lineHeight() const;
    int ascender() const;
    /// Pixel em size at this scale (the descriptor's size).
    int pixelSize() const;
    /// Extra advance per glyph at this scale, already included in xadvance.
    int spacing() const;
    int faceCount() const;
    FT_Face face(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace fonts
