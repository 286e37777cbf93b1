#include "app/game/display/EarthMap.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"

#include "engine/display/RenderSupport.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace app {

EarthMap::EarthMap(Tiles tiles, float fallbackTileSize) : _tiles(std::move(tiles)) {
    const auto size = [&](int i, bool wide) {
        if (!_tiles[i]) return fallbackTileSize;
        return wide ? _tiles[i]->width() : _tiles[i]->height();
    };
    const float x1 = size(0, true) - TILE_OVERLAP;
    const float y1 = size(0, false) - TILE_OVERLAP;
    _rects[0] = {0, 0, size(0, true), size(0, false)};
    _rects[1] = {x1, 0, size(1, true), size(1, false)};
    _rects[2] = {0, y1, size(2, true), size(2, false)};
    _rects[3] = {x1, y1, size(3, true), size(3, false)};
    setName("earthMap");
}

EarthMap::Tiles EarthMap::tilesFromAssets() {
    Tiles tiles;
    if (const auto& assets = GameContext::assets())
        for (int i = 0; i < 4; ++i) tiles[i] = assets->getTexture(TILE_NAMES[i]);
    return tiles;
}

engine::Rectangle EarthMap::tileRect(int i) const {
    return _rects.at(i);
}

engine::Rectangle EarthMap::getBounds(const engine::DisplayObject* targetSpace) const {
    // The picture's whole square: the overlaps hide the seams, so the last TILE_OVERLAP units at the
    // right and bottom edges are simply not drawn.
    const engine::Rectangle local{0, 0, _rects[0].width + _rects[1].width,
                                  _rects[0].height + _rects[2].height};
    if (targetSpace == this) return local;
    return getTransformationMatrix(targetSpace).transformRect(local);
}

engine::DisplayObject* EarthMap::hitTest(engine::Point localPoint) {
    if (!hitTestable()) return nullptr;
    return getBounds(this).contains(localPoint) ? this : nullptr;
}

void EarthMap::render(engine::RenderSupport& support) {
    _lastDrawn = 0;
    const engine::Matrix& m = support.modelViewMatrix();
    engine::Renderer& renderer = support.renderer();
    const bool toOutput = renderer.renderTarget() == nullptr;
    // The part of the picture the output shows, in local units. Tiles are cut to it: a zoomed tile
    // would otherwise reach thousands of pixels off screen, more than renderers map textures exactly for.
    // One pixel more on every side: a renderer leaves out the last row and column of a quad that ends
    // exactly on the output's edge.
    const engine::Rectangle view =
        m.inverted().transformRect({-1, -1, static_cast<float>(renderer.outputWidth()) + 2,
                                    static_cast<float>(renderer.outputHeight()) + 2});
    const float pixel = view.width / (static_cast<float>(renderer.outputWidth()) + 2);
    if (toOutput) drawSea(support, view, pixel);
    for (int i = 0; i < 4; ++i) {
        if (!_tiles[i]) continue;
        const engine::Rectangle& r = _rects[i];
        engine::Rectangle part = r;
        if (toOutput) {
            const float left = std::max(r.x, view.x), top = std::max(r.y, view.y);
            const float right = std::min(r.right(), view.right()),
                        bottom = std::min(r.bottom(), view.bottom());
            if (right <= left || bottom <= top) continue;
            part = {left, top, right - left, bottom - top};
        }
        const float u0 = (part.x - r.x) / r.width, u1 = (part.right() - r.x) / r.width;
        const float v0 = (part.y - r.y) / r.height, v1 = (part.bottom() - r.y) / r.height;
        // A tile right of or below another starts one output pixel early: at small scales the
        // overlap is less than a pixel, and rounding would leave a seam between them.
        engine::Rectangle quad = part;
        if (toOutput && r.x > 0 && part.x == r.x) {
            quad.x -= pixel;
            quad.width += pixel;
        }
        if (toOutput && r.y > 0 && part.y == r.y) {
            quad.y -= pixel;
            quad.height += pixel;
        }
        engine::Vertex q[4];
        q[0].x = q[2].x = quad.x;
        q[1].x = q[3].x = quad.right();
        q[0].y = q[1].y = quad.y;
        q[2].y = q[3].y = quad.bottom();
        q[0].u = q[2].u = u0;
        q[1].u = q[3].u = u1;
        q[0].v = q[1].v = v0;
        q[2].v = q[3].v = v1;
        support.batchQuad(q, _tiles[i].get());
        ++_lastDrawn;
    }
}

void EarthMap::drawSea(engine::RenderSupport& support, const engine::Rectangle& view, float pixel) const {
    // The sea reaches a pixel under the picture's edges, so no seam is left between them.
    engine::Rectangle picture = getBounds(this);
    picture = {picture.x + pixel, picture.y + pixel, picture.width - 2 * pixel, picture.height - 2 * pixel};
    const auto strip = [&](float left, float top, float right, float bottom) {
        if (right <= left || bottom <= top) return;
        engine::Vertex q[4];
        for (engine::Vertex& v : q) {
            v.r = (SEA_COLOUR >> 16) & 0xff;
            v.g = (SEA_COLOUR >> 8) & 0xff;
            v.b = SEA_COLOUR & 0xff;
        }
        q[0].x = q[2].x = left;
        q[1].x = q[3].x = right;
        q[0].y = q[1].y = top;
        q[2].y = q[3].y = bottom;
        support.batchQuad(q, nullptr);
    };
    // Around the picture only: left and right across the whole view, above and below it in between.
    strip(view.x, view.y, picture.x, view.bottom());
    strip(picture.right(), view.y, view.right(), view.bottom());
    const float left = std::max(view.x, picture.x), right = std::min(view.right(), picture.right());
    strip(left, view.y, right, picture.y);
    strip(left, picture.bottom(), right, view.bottom());
}

void EarthMap::dispose() {
    // The tiles belong to the asset store, which unloads them with the screen.
    _tiles = {};
    engine::DisplayObject::dispose();
}

}  // namespace app
