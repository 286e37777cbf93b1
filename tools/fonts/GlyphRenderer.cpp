/*
 * Turns a character into an RGBA picture with FreeType. The first face that has it supplies the
 * contour, which is rasterised as the fill and, when an outline is configured, again as a grown
 * shape; shadow, outline and fill are then composited pixel by pixel. The constructor opens and
 * sizes the faces and stores the metrics that rendering and the getters read later. Loading a
 * glyph overwrites a slot inside the face, so render changes shared state although it is const,
 * and calls on one renderer must not overlap.
 */
#include "GlyphRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace fonts {

namespace {

// A coverage bitmap placed relative to the pen position (left) and the baseline (top, upwards).
struct Coverage {
    int left = 0, top = 0, width = 0, height = 0;
    // One byte per pixel, top row first, without padding between rows.
    std::vector<uint8_t> alpha;

    float at(int x, int y) const {  // x, y in canvas coordinates relative to (left, top)
        // Reading outside the bitmap gives zero coverage, so render can sample fill, outline and
        // shadow over one canvas although their boxes differ.
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.f;
        return alpha[static_cast<size_t>(y) * width + x] / 255.f;
    }
};

Coverage toCoverage(FT_Glyph glyph) {
    // The last argument of 0 keeps the caller's glyph alive and puts a new bitmap glyph into copy.
    // Only that new one is released here; the caller still owns the original.
    FT_Glyph copy = glyph;
    if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 0) != 0)
        throw std::runtime_error("cannot rasterise a glyph");
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(copy);
    Coverage c;
    c.left = bg->left;
    c.top = bg->top;
    c.width = static_cast<int>(bg->bitmap.width);
    c.height = static_cast<int>(bg->bitmap.rows);
    c.alpha.resize(static_cast<size_t>(c.width) * c.height);
    // Rows are addressed through pitch because FreeType may pad them, while alpha is packed
    // tightly.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            c.alpha[static_cast<size_t>(y) * c.width + x] = bg->bitmap.buffer[y * bg->bitmap.pitch + x];
    FT_Done_Glyph(copy);
    return c;
}

// Blanks that faces often lack, as fractions of the normal space.
double blankWidth(char32_t c) {
    // A result of 0 is a real width, whereas -1 means the character cannot be synthesised, which
    // render turns into nullopt.
    switch (c) {
        case 0x00A0:
            return 1.0;  // no-break space
        case 0x2002:
            return 2.0;  // en space (about half an em)
        case 0x2003:
            return 4.0;  // em space
        case 0x2007:
            return 2.2;  // figure space
        case 0x2009:
            return 0.6;  // thin space
        case 0x200A:
            return 0.3;  // hair space
        case 0x202F:
            return 0.6;  // narrow no-break space, before French ; : ! ?
        case 0x200B:
            return 0.0;  // zero width space
        case 0x00AD:
            return 0.0;  // soft hyphen: only shown where a line breaks, which we never do
        default:
            return -1.0;
    }
}

// Colour already multiplied by its alpha, in the range 0 to 1, so layers can be added without
// dividing until the end.
struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
};

// Puts a layer on top of what dst holds, so calls must go from back to front. An opaque colour at
// coverage 0.5 over an alpha of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
void over(Premul& dst, const Colour& c, float coverage) {
    float a = coverage * c.a / 255.f;
    float k = 1.f - a;
    dst.r = c.r / 255.f * a + dst.r * k;
    dst.g = c.g / 255.f * a + dst.g * k;
    dst.b = c.b / 255.f * a + dst.b * k;
    dst.a = a + dst.a * k;
}

}  // namespace

struct GlyphRenderer::Impl {
    FontSpec spec;
    double scale = 1;
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    FT_Stroker stroker = nullptr;
    int pixelSize = 0;
    int ascender = 0;
    int lineHeight = 0;
    int spacing = 0;
    int outline = 0;  // in 1/64 pixel
    int shadowX = 0, shadowY = 0;

    // Released here rather than in ~GlyphRenderer, so a constructor that throws half-way
    // (an unreadable face) still frees what it had opened.
    ~Impl() {
        // The stroker and the faces belong to the library, so they must go before it.
        if (stroker) FT_Stroker_Done(stroker);
        for (FT_Face f : faces) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }
};

GlyphRenderer::GlyphRenderer(const FontSpec& spec, double scale) : _impl(std::make_unique<Impl>()) {
    auto& m = *_impl;
    m.spec = spec;
    m.scale = scale;
    if (FT_Init_FreeType(&m.library) != 0) throw std::runtime_error("FreeType cannot start");
    // Clamped to 1 so that a tiny scale still gives a valid size; size 30 at scale 0.5 gives 15.
    m.pixelSize = std::max(1, static_cast<int>(std::lround(spec.size * scale)));
    for (const auto& path : spec.faces) {
        FT_Face face = nullptr;
        if (FT_New_Face(m.library, path.c_str(), 0, &face) != 0)
            throw std::runtime_error(path.string() + ": not a readable font face");
        // Stored before it is sized, so that Impl's destructor closes it if the next call fails.
        m.faces.push_back(face);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m.pixelSize)) != 0)
            throw std::runtime_error(path.string() + ": cannot be scaled to " + std::to_string(m.pixelSize) +
                                     " px");
    }
    // FreeType metrics are in 1/64 pixel: an ascender of 1450 becomes 22.66, rounded to 23. The
    // first face sets the line for the whole font, so glyphs from fallback faces share its
    // baseline.
    const auto& metrics = m.faces[0]->size->metrics;
    m.ascender = static_cast<int>(std::lround(metrics.ascender / 64.0));
    m.lineHeight = static_cast<int>(std::lround(metrics.height / 64.0));
    m.spacing = static_cast<int>(std::lround(spec.spacing * scale));
    // Kept in 1/64 pixel so that thin outlines survive scaling: 1.5 pixels at scale 0.5 is 48
    // units, or 0.75 pixel.
    m.outline = static_cast<int>(std::lround(spec.outline * scale * 64.0));
    m.shadowX = static_cast<int>(std::lround(spec.shadowX * scale));
    m.shadowY = static_cast<int>(std::lround(spec.shadowY * scale));
    // The stroker exists only for a positive outline, and render tests the pointer to decide
    // whether to draw one.
    if (m.outline > 0) {
        if (FT_Stroker_New(m.library, &m.stroker) != 0) throw std::runtime_error("FreeType stroker failed");
        FT_Stroker_Set(m.stroker, m.outline, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
}

GlyphRenderer::~GlyphRenderer() = default;

int GlyphRenderer::faceOf(char32_t c) const {
    // FreeType returns glyph index 0 for a character the face lacks, so the order of the faces is
    // their priority.
    for (size_t i = 0; i < _impl->faces.size(); ++i)
        if (FT_Get_Char_Index(_impl->faces[i], c) != 0) return static_cast<int>(i);
    return -1;
}

std::optional<RenderedGlyph> GlyphRenderer::render(char32_t c) const {
    auto& m = *_impl;
    RenderedGlyph out;
    out.id = c;
    int faceIndex = faceOf(c);
    if (faceIndex < 0) {
        double w = blankWidth(c);
        if (w < 0) return std::nullopt;
        // This recursion ends after one step: the normal space is not in the blankWidth table, so
        // if no face has it the inner call returns nullopt.
        auto space = render(U' ');
        if (!space) return std::nullopt;
        // Spacing is taken off before scaling and added back once. With a space of 10 that
        // includes spacing 2, a thin space is 8 * 0.6 = 4.8, rounded to 5, plus 2 = 7. Zero-width
        // blanks get no spacing, so they stay at zero.
        out.xadvance =
            static_cast<int>(std::lround((space->xadvance - m.spacing) * w)) + (w > 0 ? m.spacing : 0);
        return out;
    }
    FT_Face face = m.faces[static_cast<size_t>(faceIndex)];
    out.face = faceIndex;
    // Embedded bitmaps are refused because the stroker needs a vector contour.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
        throw std::runtime_error(m.spec.faces[static_cast<size_t>(faceIndex)].string() +
                                 ": cannot load glyph U+" + std::to_string(static_cast<uint32_t>(c)));
    // The outline and the shadow do not widen the advance; they may overlap the neighbouring
    // glyphs.
    out.xadvance = static_cast<int>(std::lround(face->glyph->advance.x / 64.0)) + m.spacing;
    if (face->glyph->outline.n_points == 0) return out;  // a blank

    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) throw std::runtime_error("cannot copy a glyph");
    Coverage fill = toCoverage(glyph);
    Coverage shape = fill;
    if (m.stroker) {
        FT_Glyph stroked = glyph;
        // Only the outside border is taken, so the result is the letter grown outwards and the
        // fill later covers its middle. The stroke call replaces the copy and frees the old one,
        // which leaves glyph untouched.
        if (FT_Glyph_Copy(glyph, &stroked) != 0 || FT_Glyph_StrokeBorder(&stroked, m.stroker, 0, 1) != 0)
            throw std::runtime_error("cannot stroke a glyph");
        shape = toCoverage(stroked);
        FT_Done_Glyph(stroked);
    }
    FT_Done_Glyph(glyph);

    bool shadow = m.spec.shadowOpacity > 0 && (m.shadowX != 0 || m.shadowY != 0);
    // Canvas bounds in pen/baseline coordinates (y upwards).
    int left = std::min(shape.left, fill.left), top = std::max(shape.top, fill.top);
    int right = std::max(shape.left + shape.width, fill.left + fill.width);
    int bottom = std::min(shape.top - shape.height, fill.top - fill.height);
    // A positive shadowY moves the shadow down, hence the subtraction in upward coordinates. A
    // shape with top 20 and height 25 ends at -5; shadowY 3 lowers the bottom to -8 and the canvas
    // becomes 28 high.
    if (shadow) {
        left = std::min(left, shape.left + m.shadowX);
        right = std::max(right, shape.left + shape.width + m.shadowX);
        top = std::max(top, shape.top - m.shadowY);
        bottom = std::min(bottom, shape.top - shape.height - m.shadowY);
    }
    int w = right - left, h = top - bottom;
    out.xoffset = left;
    out.top = top;
    out.image = Image(w, h);
    const Colour& ink = m.spec.outlineColour;
    for (int y = 0; y < h; ++y) {
        int above = top - y;  // pixel row's height above the baseline
        // The body gradient follows the line, not the glyph, so that all letters share it.
        float t = std::clamp(1.f - static_cast<float>(above) / std::max(1, m.ascender), 0.f, 1.f);
        // t is 0 at the ascender and 1 at the baseline and below. With ascender 20, the row at 15
        // has t = 0.25, so red going from 200 to 100 is 175 there.
        Colour body{static_cast<uint8_t>(
                        std::lround(m.spec.fillTop.r + (m.spec.fillBottom.r - m.spec.fillTop.r) * t)),
                    static_cast<uint8_t>(
                        std::lround(m.spec.fillTop.g + (m.spec.fillBottom.g - m.spec.fillTop.g) * t)),
                    static_cast<uint8_t>(
                        std::lround(m.spec.fillTop.b + (m.spec.fillBottom.b - m.spec.fillTop.b) * t)),
                    static_cast<uint8_t>(
                        std::lround(m.spec.fillTop.a + (m.spec.fillBottom.a - m.spec.fillTop.a) * t))};
        for (int x = 0; x < w; ++x) {
            int px = left + x;
            Premul p;
            // The shadow is the shape looked up at the position shifted back by the offset, and it
            // comes first because it lies at the very back.
            if (shadow)
                over(p, m.spec.shadowColour,
                     static_cast<float>(m.spec.shadowOpacity) *
                         shape.at(px - m.shadowX - shape.left, shape.top - (above + m.shadowY)));
            // Taking the larger coverage keeps the ink at least as dense as the fill, so the
            // fill's soft edges have ink beneath them.
            if (m.stroker)
                over(p, ink,
                     std::max(shape.at(px - shape.left, shape.top - above),
                              fill.at(px - fill.left, fill.top - above)));
            over(p, body, fill.at(px - fill.left, fill.top - above));
            uint8_t* d = out.image.at(x, y);
            if (p.a <= 0.f) {
                // Invisible pixels carry the edge colour, so filtering never pulls in black.
                const Colour& edge = m.stroker ? ink : body;
                d[0] = edge.r, d[1] = edge.g, d[2] = edge.b, d[3] = 0;
                continue;
            }
            // Image holds straight alpha, so the colour is divided by alpha again: red 0.25 at
            // alpha 0.5 is stored as 128.
            d[0] = static_cast<uint8_t>(std::lround(std::clamp(p.r / p.a, 0.f, 1.f) * 255.f));
            d[1] = static_cast<uint8_t>(std::lround(std::clamp(p.g / p.a, 0.f, 1.f) * 255.f));
            d[2] = static_cast<uint8_t>(std::lround(std::clamp(p.b / p.a, 0.f, 1.f) * 255.f));
            d[3] = static_cast<uint8_t>(std::lround(std::clamp(p.a, 0.f, 1.f) * 255.f));
        }
    }
    return out;
}

int GlyphRenderer::lineHeight() const {
    return _impl->lineHeight;
}
int GlyphRenderer::ascender() const {
    return _impl->ascender;
}
int GlyphRenderer::pixelSize() const {
    return _impl->pixelSize;
}
int GlyphRenderer::spacing() const {
    return _impl->spacing;
}
int GlyphRenderer::faceCount() const {
    return static_cast<int>(_impl->faces.size());
}
FT_Face GlyphRenderer::face(int index) const {
    // The renderer keeps ownership, so the face is valid only while the renderer lives. An index
    // out of range throws std::out_of_range.
    return _impl->faces.at(static_cast<size_t>(index));
}

}  // namespace fonts
