#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// An installed font found by family name through fontconfig and drawn with SDL_ttf. Families of
/// other platforms that are not installed here are mapped to an installed equivalent: the Chinese
/// UI families ("Heiti SC Medium", "PingFang SC"...) to the installed CJK sans-serif face, Medium
/// (Noto Sans CJK SC Medium), else Bold, else Regular with a warning.
class SystemFont {
public:
    /// The font for a family (cached); nullptr only when fontconfig finds no font at all.
    static std::shared_ptr<SystemFont> get(const std::string& family, bool bold = false);

    /// Looks only in these font files from now on (tests); empty: the system's fonts again. Forgets
    /// every font found so far.
    static void useFontFiles(const std::vector<std::string>& files);

    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    const std::string& family() const { return _family; }
    /// The file fontconfig chose.
    const std::string& path() const { return _path; }
    bool hasGlyph(char32_t codePoint) const;
    /// Metrics in pixels at `pixelSize`.
    float advance(char32_t codePoint, int pixelSize) const;
    float kerning(char32_t first, char32_t second, int pixelSize) const;
    float lineSkip(int pixelSize) const;
    /// Renders one line, white with straight alpha (RGBA32); nullptr for an empty line.
    SurfacePtr render(const std::string& utf8, int pixelSize) const;

    SystemFont(TTF_Font* font, std::string family, std::string path, bool syntheticBold);

private:
    void _size(int pixelSize) const;
    TTF_Font* _font;
    std::string _family;
    std::string _path;
    mutable int _pixelSize = 0;
};

}  // namespace engine
