/*
 * Shapes each ordered pair of the given characters and records how far the first glyph's advance
 * moves from its unkerned value. Nominal glyphs and advances are looked up once beforehand, and
 * one buffer serves all pairs. The cost grows with the square of the character count: 200
 * characters mean up to 40,000 shaping calls.
 */
#include "KerningExtractor.h"

#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <memory>

namespace fonts {

std::map<std::pair<char32_t, char32_t>, int> KerningExtractor::extract(FT_Face face,
                                                                       const std::vector<char32_t>& chars) {
    std::map<std::pair<char32_t, char32_t>, int> result;
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_ft_font_create_referenced(face),
                                                                hb_font_destroy);
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
    // Only spacing adjustments: ligatures or contextual swaps would hide the pair.
    hb_feature_t features[4];
    hb_feature_from_string("kern=1", -1, &features[0]);
    hb_feature_from_string("liga=0", -1, &features[1]);
    hb_feature_from_string("clig=0", -1, &features[2]);
    hb_feature_from_string("calt=0", -1, &features[3]);

    std::vector<hb_codepoint_t> glyphs(chars.size());
    std::vector<hb_position_t> advances(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        hb_font_get_nominal_glyph(font.get(), chars[i], &glyphs[i]);
        advances[i] = hb_font_get_glyph_h_advance(font.get(), glyphs[i]);
    }
    for (size_t a = 0; a < chars.size(); ++a) {
        // Glyph 0 means this face lacks the character, so a pair with it would measure the
        // placeholder glyph.
        if (glyphs[a] == 0) continue;
        for (size_t b = 0; b < chars.size(); ++b) {
            if (glyphs[b] == 0) continue;
            // Clearing also resets direction, script and language, which is why they are set again
            // for each pair.
            hb_buffer_clear_contents(buffer.get());
            uint32_t text[2] = {static_cast<uint32_t>(chars[a]), static_cast<uint32_t>(chars[b])};
            hb_buffer_add_utf32(buffer.get(), text, 2, 0, 2);
            hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer.get(), HB_SCRIPT_LATIN);
            hb_buffer_set_language(buffer.get(), hb_language_from_string("en", -1));
            hb_shape(font.get(), buffer.get(), features, 4);
            unsigned count = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
            // If shaping still merged or replaced a glyph, the advances no longer belong to this
            // pair.
            if (count != 2 || info[0].codepoint != glyphs[a] || info[1].codepoint != glyphs[b]) continue;
            // Positions are in 1/64 pixel: 560 against 640 is -80, or -1.25, stored as -1. Shifts
            // below half a pixel round to zero and are left out.
            int amount = static_cast<int>(std::lround((pos[0].x_advance - advances[a]) / 64.0));
            if (amount != 0) result[{chars[a], chars[b]}] = amount;
        }
    }
    return result;
}

}  // namespace fonts
