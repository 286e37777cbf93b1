/*
 * Turns a parsed descriptor and its page textures into glyphs measured in stage units, and keeps a
 * process-wide table of fonts by name. The constructor converts the glyphs once, so later glyph
 * lookups only read a map, while kerning is divided by the page scale on each call. The table
 * shares ownership, so a font fetched from it outlives its removal.
 */
#include "engine/text/BitmapFont.h"

#include <stdexcept>

#include "engine/render/SubTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<BitmapFont>>& registry() {
    static std::map<std::string, std::shared_ptr<BitmapFont>> fonts;
    return fonts;
}

}  // namespace

BitmapFont::BitmapFont(BitmapFontData data, std::vector<std::shared_ptr<Texture>> pages)
    : _data(std::move(data)), _pages(std::move(pages)) {
    if (_pages.size() < _data.pages.size())
        throw std::invalid_argument(_data.face + ": a font page is missing");
    for (const auto& p : _pages)
        if (!p) throw std::invalid_argument(_data.face + ": a font page is missing");
    // The first page's scale serves for all pages: a 64 pixel size at scale 2 becomes 32 units.
    _scale = _pages.empty() ? 1.0f : _pages[0]->scale();
    if (!(_scale > 0)) _scale = 1;
    _size = _data.size / _scale;
    _lineHeight = _data.lineHeight / _scale;
    _base = _data.base / _scale;
    for (const auto& [id, g] : _data.glyphs) {
        Glyph out;
        out.xOffset = g.xOffset / _scale;
        out.yOffset = g.yOffset / _scale;
        out.xAdvance = g.xAdvance / _scale;
        if (g.width > 0 && g.height > 0) {
            // For parsed data finish() has checked g.page against data.pages, and _pages is at
            // least that long.
            const auto& page = _pages[g.page];
            if (g.x + g.width <= page->nativeWidth() && g.y + g.height <= page->nativeHeight()) {
                out.texture = std::make_shared<SubTexture>(
                    page, Rectangle{g.x / _scale, g.y / _scale, g.width / _scale, g.height / _scale});
            }
        }
        // A glyph without a picture is stored too, so it still advances the pen.
        _glyphs[id] = std::move(out);
    }
}

const BitmapFont::Glyph* BitmapFont::glyph(std::uint32_t codePoint) const {
    auto it = _glyphs.find(codePoint);
    return it == _glyphs.end() ? nullptr : &it->second;
}

float BitmapFont::kerning(std::uint32_t first, std::uint32_t second) const {
    return _data.kerning(first, second) / _scale;
}

void BitmapFont::registerFont(const std::string& name, std::shared_ptr<BitmapFont> font) {
    if (font) registry()[name] = std::move(font);
}

void BitmapFont::unregisterFont(const std::string& name) {
    registry().erase(name);
}

std::shared_ptr<BitmapFont> BitmapFont::registered(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

}  // namespace engine
