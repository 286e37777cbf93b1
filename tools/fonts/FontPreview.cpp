/*
 * Walks a pen along each decoded line and blends the glyph rectangles from the font's pages onto a
 * canvas of one opaque colour. The lines are measured first, because the widest one sizes the
 * canvas before anything is drawn. Measuring and drawing therefore have to agree on kerning and on
 * characters the font lacks.
 */
#include "FontPreview.h"

#include <algorithm>

namespace fonts {

int FontPreview::measure(const BmFont& font, const std::u32string& line) {
    int x = 0;
    char32_t prev = 0;
    for (char32_t c : line) {
        // A character the font lacks leaves prev as it was, so kerning applies between the glyphs
        // on either side of it. Advances 10 and 12 with a kerning of -2 give 10 - 2 + 12 = 20.
        auto it = font.chars.find(c);
        if (it == font.chars.end()) continue;
        if (prev) {
            auto k = font.kernings.find({prev, c});
            if (k != font.kernings.end()) x += k->second;
        }
        x += it->second.xadvance;
        prev = c;
    }
    return x;
}

Image FontPreview::draw(const BmFont& font, const std::vector<Image>& pages,
                        const std::vector<std::string>& lines, Colour background, int margin) {
    std::vector<std::u32string> decoded;
    int width = 0;
    for (const auto& l : lines) {
        decoded.push_back(decodeUtf8(l));
        width = std::max(width, measure(font, decoded.back()));
    }
    Image out(width + 2 * margin, static_cast<int>(lines.size()) * font.lineHeight + 2 * margin);
    for (size_t i = 0; i < out.pixels.size(); i += 4) {
        out.pixels[i] = background.r, out.pixels[i + 1] = background.g, out.pixels[i + 2] = background.b;
        out.pixels[i + 3] = 255;
    }
    for (size_t li = 0; li < decoded.size(); ++li) {
        int penX = margin, top = margin + static_cast<int>(li) * font.lineHeight;
        char32_t prev = 0;
        for (char32_t c : decoded[li]) {
            auto it = font.chars.find(c);
            if (it == font.chars.end()) continue;
            const BmChar& g = it->second;
            if (g.page < 0 || static_cast<size_t>(g.page) >= pages.size()) continue;
            const Image& page = pages[static_cast<size_t>(g.page)];
            if (prev) {
                auto k = font.kernings.find({prev, c});
                if (k != font.kernings.end()) penX += k->second;
            }
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    int dx = penX + g.xoffset + x, dy = top + g.yoffset + y;
                    int sx = g.x + x, sy = g.y + y;
                    // Offsets can be negative and effects can reach past the advance, so pixels
                    // outside the canvas are dropped instead of written out of bounds.
                    if (dx < 0 || dy < 0 || dx >= out.width || dy >= out.height) continue;
                    if (sx < 0 || sy < 0 || sx >= page.width || sy >= page.height) continue;
                    const uint8_t* s = page.at(sx, sy);
                    uint8_t* d = out.at(dx, dy);
                    // The canvas stays opaque, so only colour is blended: 200 at alpha 128 over
                    // 100 gives (200 * 128 + 100 * 127) / 255 = 150.
                    int a = s[3];
                    for (int ch = 0; ch < 3; ++ch)
                        d[ch] = static_cast<uint8_t>((s[ch] * a + d[ch] * (255 - a)) / 255);
                }
            }
            penX += g.xadvance;
            prev = c;
        }
    }
    return out;
}

}  // namespace fonts
