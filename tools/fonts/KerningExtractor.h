#pragma once

#include <map>
#include <utility>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace fonts {

/// Reads pair kerning from a face's layout tables (GPOS or the old kern table) by shaping
/// every pair of characters with HarfBuzz and comparing with the glyphs' own advances.
class KerningExtractor {
public:
    /// The face must already be sized; amounts are whole pixels at that size, zeros left out.
    static std::map<std::pair<char32_t, char32_t>, int> extract(FT_Face face,
                                                                const std::vector<char32_t>& chars);
};

}  // namespace fonts
