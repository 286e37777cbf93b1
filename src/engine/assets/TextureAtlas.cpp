/*
 * Cuts one page picture into named textures, following the regions listed in a TextureAtlasData.
 * An atlas is built either from decoded pixels through create() or over an existing texture
 * through the constructor, and both run addRegions(), which checks regions against the page in
 * pixels and fills the name map that the lookups read. Upright regions become SubTextures sharing
 * the page texture, while rotated ones are copied pixel by pixel into textures of their own. That
 * copy needs the page surface, so it has to happen before create() moves the surface into the page
 * texture.
 */
#include "engine/assets/TextureAtlas.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/TextureAtlasData.h"
#include "engine/core/Log.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/SubTexture.h"

namespace engine {

namespace {

// Turns a region stored 90 degrees clockwise back upright: pixel (ox, oy) of the picture is pixel
// (w - 1 - oy, ox) of the stored region.
std::shared_ptr<ConcreteTexture> uprightCopy(SDL_Surface* page, const SDL_Rect& r,
                                             const TextureOptions& options) {
    // Width and height swap: a region stored 30 wide and 50 tall becomes a picture 50 wide and 30
    // tall.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, r.h, r.w, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_LockSurface(page);
    SDL_LockSurface(out);
    for (int oy = 0; oy < r.w; ++oy) {
        auto* dst = static_cast<std::uint8_t*>(out->pixels) + oy * out->pitch;
        for (int ox = 0; ox < r.h; ++ox) {
            // For a stored region at (100, 200), 30 wide and 50 tall, picture pixel (0, 0) comes
            // from (129, 200), the stored top right corner, and (0, 29) from (100, 200).
            const int sx = r.x + r.w - 1 - oy, sy = r.y + ox;
            const auto* src = static_cast<const std::uint8_t*>(page->pixels) + sy * page->pitch + sx * 4;
            std::memcpy(dst + ox * 4, src, 4);
        }
    }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(page);
    auto texture = Texture::fromSurface(out, options);
    SDL_FreeSurface(out);
    return texture;
}

}  // namespace

std::shared_ptr<TextureAtlas> TextureAtlas::create(SurfacePtr page, const TextureAtlasData& data,
                                                   const TextureOptions& options) {
    if (!page) return nullptr;
    // uprightCopy() moves pixels as 4-byte units, so any other format is converted first. The old
    // surface lives until the conversion has read it, because reset() gets its argument already
    // evaluated.
    if (page->format->format != SDL_PIXELFORMAT_RGBA32) {
        page.reset(SDL_ConvertSurfaceFormat(page.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!page) return nullptr;
    }
    std::shared_ptr<TextureAtlas> atlas(new TextureAtlas());
    const int w = page->w, h = page->h;
    // Widening before the multiplication keeps the product out of int range limits; a 2048 x 1024
    // page counts 8388608 bytes.
    atlas->_bytes = static_cast<std::size_t>(w) * h * 4;
    // Upright copies of rotated regions are cut before the page's pixels go to the GPU.
    atlas->addRegions(data, page.get(), options, w, h);
    auto texture = std::make_shared<ConcreteTexture>(std::move(page), options);
    atlas->_page = texture;
    const float scale = options.scale > 0 ? options.scale : 1.0f;
    for (const auto& r : data.regions) {
        // Rotated regions already have their own texture, and a name absent from the map was
        // rejected by addRegions(). The rest hold null placeholders, replaced here now that the
        // page texture exists.
        if (r.rotated || !atlas->_regions.count(r.name)) continue;
        // Descriptor values are in pixels and SubTexture gets them divided by the scale: 64 pixels
        // at scale 2 become 32.
        Rectangle region{r.region.x / scale, r.region.y / scale, r.region.width / scale,
                         r.region.height / scale};
        std::optional<Rectangle> frame;
        if (r.frame)
            frame = Rectangle{r.frame->x / scale, r.frame->y / scale, r.frame->width / scale,
                              r.frame->height / scale};
        atlas->_regions[r.name] = std::make_shared<SubTexture>(texture, region, frame);
    }
    return atlas;
}

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> page, const TextureAtlasData& data)
    : _page(std::move(page)) {
    if (!_page) return;
    _bytes = static_cast<std::size_t>(_page->nativeWidth()) * _page->nativeHeight() * 4;
    // No surface is passed, so rotated regions are skipped with a warning on this path.
    addRegions(data, nullptr, TextureOptions{.scale = _page->scale()}, _page->nativeWidth(),
               _page->nativeHeight());
}

// Fills _regions in descriptor order, so a later region of the same name replaces an earlier one.
// A region that cannot be made is left out and the others still go in.
void TextureAtlas::addRegions(const TextureAtlasData& data, SDL_Surface* page, const TextureOptions& options,
                              int pageW, int pageH) {
    const float scale = options.scale > 0 ? options.scale : 1.0f;
    // A descriptor that does not fit its picture is said once, naming it and the first regions.
    std::vector<std::string> outside;
    for (const auto& r : data.regions) {
        SDL_Rect px{static_cast<int>(r.region.x), static_cast<int>(r.region.y),
                    static_cast<int>(r.region.width), static_cast<int>(r.region.height)};
        // Touching the edge is allowed: on a page 256 wide, x 200 with width 56 fits and width 57
        // does not.
        if (px.x + px.w > pageW || px.y + px.h > pageH) {
            outside.push_back(r.name);
            continue;
        }
        std::optional<Rectangle> frame;
        if (r.frame)
            frame = Rectangle{r.frame->x / scale, r.frame->y / scale, r.frame->width / scale,
                              r.frame->height / scale};
        std::shared_ptr<Texture> texture;
        if (r.rotated) {
            if (!page) {
                Log::warning("TextureAtlas: rotated region \"" + r.name + "\" of " + data.fileName +
                             " needs the page pixels; skipped");
                continue;
            }
            auto upright = uprightCopy(page, px, options);
            if (!upright) continue;
            // The copy takes memory on top of the page, which still contains the stored region.
            _bytes += static_cast<std::size_t>(px.w) * px.h * 4;
            upright->setFrame(frame);
            texture = upright;
        } else if (_page) {
            Rectangle region{r.region.x / scale, r.region.y / scale, r.region.width / scale,
                             r.region.height / scale};
            texture = std::make_shared<SubTexture>(_page, region, frame);
        }
        // Without the page yet (create), a placeholder entry marks the region valid.
        _regions[r.name] = std::move(texture);
    }
    if (outside.empty()) return;
    std::string list;
    // At most five names are listed; with seven rejected regions the message gives the count 7,
    // five names and an ellipsis.
    for (std::size_t i = 0; i < outside.size() && i < 5; ++i) list += (i ? ", \"" : "\"") + outside[i] + "\"";
    if (outside.size() > 5) list += ", ...";
    Log::warning("TextureAtlas: " + std::to_string(outside.size()) + " region(s) of " +
                 (data.fileName.empty() ? std::string("an atlas") : data.fileName) + " lie outside its " +
                 std::to_string(pageW) + "x" + std::to_string(pageH) + " page and are skipped: " + list);
}

std::shared_ptr<Texture> TextureAtlas::getTexture(const std::string& name) const {
    auto it = _regions.find(name);
    return it == _regions.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::getTextures(const std::string& prefix) const {
    std::vector<std::shared_ptr<Texture>> out;
    // Names sharing a prefix are adjacent in the sorted map, so the walk starts at the first name
    // not below the prefix and stops at the first mismatch. An empty prefix matches every name.
    for (auto it = _regions.lower_bound(prefix); it != _regions.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->second);
    return out;
}

std::vector<std::string> TextureAtlas::getNames(const std::string& prefix) const {
    std::vector<std::string> out;
    // Same walk as getTextures(), so for one prefix and an unchanged atlas both lists line up
    // index by index.
    for (auto it = _regions.lower_bound(prefix); it != _regions.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->first);
    return out;
}

}  // namespace engine
