#pragma once

#include "framework/utils/SingleInstance.h"

#include <string>

namespace framework {

/// The font manager: Chinese texts use the system font, the other languages the
/// game's bitmap fonts.
class FM : public SingleInstance<FM> {
public:
    static constexpr const char* SYSTEM_FONT_ZH = "Heiti SC Medium";

    /// Constructing it other than through `instance()` throws.
    FM();

    /// The font for a text that would be drawn in the bitmap font `fontName`.
    std::string getFont(const std::string& fontName) const;
    /// The language of T.
    std::string getLanguage() const;
};

}  // namespace framework
