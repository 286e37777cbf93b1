// Font descriptors (fonts/*.fnt, text or XML form).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "engine/text/BitmapFontData.h"

// Refusal by std::runtime_error is a normal end; the checks apply only to fonts that parse
// accepts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto font = engine::BitmapFontData::parse(text, "fuzz.fnt");
        fuzz::check(std::isfinite(font.size) && font.size >= 0, "a font size that is negative or not finite");
        // These two need only be finite; unlike the size, they may be negative.
        fuzz::check(std::isfinite(font.lineHeight) && std::isfinite(font.base),
                    "a line height that is not finite");
        for (const auto& [id, glyph] : font.glyphs) {
            // The map key and the glyph's own id must agree. The kerning lookup is run only to
            // exercise it, its result being ignored.
            fuzz::check(id == glyph.id, "a glyph filed under another id");
            (void)font.kerning(id, id);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
