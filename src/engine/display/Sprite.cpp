/*
 * Adds flattening to a container: the subtree is drawn once into a cached texture, and later
 * frames draw that texture as a single quad. flatten() merely marks the cache as stale; the next
 * render() builds it. Changes to the children stay unseen until flatten() is called again, and
 * whenever no cache can be made the children are drawn directly.
 */
#include "engine/display/Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Redraw.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/ConcreteTexture.h"

namespace engine {

namespace {
constexpr int MAX_CACHE_PIXELS = 4096;
}

Sprite::~Sprite() = default;

void Sprite::flatten() {
    _flattenRequested = true;
    _flattenDirty = true;
    Redraw::request();
}

void Sprite::unflatten() {
    _flattenRequested = false;
    _flattenDirty = false;
    _cache.reset();
    Redraw::request();
}

void Sprite::render(RenderSupport& support) {
    // A renderer that yields no pixels could not fill the cache, so the children are drawn the
    // normal way.
    if (!_flattenRequested || !support.renderer().producesPixels()) {
        DisplayObjectContainer::render(support);
        return;
    }
    if (_flattenDirty || !_cache) {
        _flattenDirty = false;
        _cache.reset();
        Rectangle b = getBounds(this);
        // Uses the support's root scale, so the sprite's own scale and its parents' do not affect
        // the cache's resolution.
        float scale = support.rootScale();
        // Whole pixels, so the cache drawn at an integer position gives the very pixels of the subtree.
        float x0 = std::floor(b.x * scale) / scale, y0 = std::floor(b.y * scale) / scale;
        // At scale 2, a left edge of 1.3 moves out to 1.0 and a right edge of 4.1 to 4.5, giving
        // exactly 7 pixels.
        float x1 = std::ceil(b.right() * scale) / scale, y1 = std::ceil(b.bottom() * scale) / scale;
        b = {x0, y0, x1 - x0, y1 - y0};
        // The product is already whole apart from float error, which rounding removes; a ceil
        // could add a stray pixel.
        int pw = std::min(MAX_CACHE_PIXELS, static_cast<int>(std::lround(b.width * scale)));
        int ph = std::min(MAX_CACHE_PIXELS, static_cast<int>(std::lround(b.height * scale)));
        if (pw > 0 && ph > 0) {
            support.finishBatch();
            Matrix projection = Matrix::translation(-b.x, -b.y).then(Matrix::scaling(scale, scale));
            SurfacePtr pixels =
                RenderSupport::drawOffscreen(support.renderer(), pw, ph, projection,
                                             [this](RenderSupport& s) { DisplayObjectContainer::render(s); });
            if (pixels) {
                _cache = std::make_shared<ConcreteTexture>(
                    std::move(pixels), TextureOptions{.scale = scale, .smoothing = false});
                _cacheBounds = {b.x, b.y, pw / scale, ph / scale};
            }
        }
        // Reached for an empty subtree or a failed offscreen pass. The cache stays null, so the
        // next render tries again.
        if (!_cache) {
            DisplayObjectContainer::render(support);
            return;
        }
    }
    const Rectangle& r = _cacheBounds;
    Vertex q[4];
    q[0].x = r.x, q[0].y = r.y, q[0].u = 0, q[0].v = 0;
    q[1].x = r.right(), q[1].y = r.y, q[1].u = 1, q[1].v = 0;
    q[2].x = r.x, q[2].y = r.bottom(), q[2].u = 0, q[2].v = 1;
    q[3].x = r.right(), q[3].y = r.bottom(), q[3].u = 1, q[3].v = 1;
    support.batchQuad(q, _cache.get());
}

void Sprite::dispose() {
    _cache.reset();
    DisplayObjectContainer::dispose();
}

}  // namespace engine
