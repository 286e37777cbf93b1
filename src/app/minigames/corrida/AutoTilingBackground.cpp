/*
 * Covers an endless view with six tiles by moving the whole block in steps of one tile, never by a
 * fraction. update() turns the container's position into a whole number of tiles on each axis, and
 * the row reached decides whether the bottom tiles show ground or sky.
 */
#include "app/minigames/corrida/AutoTilingBackground.h"

#include "app/display/UiTexture.h"

#include "engine/display/Image.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Whole tiles from the origin to the view's edge, truncated towards zero.
double wholeTiles(double origin, float tile) {
    // For tiles 1000 wide, an origin of -2500 gives 2.5, cut to 2, so the block goes to x 2000. A
    // result that is not finite counts as 0.
    const double tiles = -origin / tile;
    return std::isfinite(tiles) ? std::trunc(tiles) : 0.0;
}

}  // namespace

AutoTilingBackground::AutoTilingBackground() {
    setTouchable(false);
    for (int i = 0; i < COLUMNS; ++i) {
        _bottom[i] = std::make_shared<engine::Image>(uiTexture(GROUND));
        if (i == 0) {
            // The first ground tile sets the size for all six; the minimum of 1 keeps wholeTiles()
            // from dividing by zero.
            _tileWidth = std::max(1.0f, _bottom[0]->width());
            _tileHeight = std::max(1.0f, _bottom[0]->height());
        }
        _bottom[i]->setPosition(i * _tileWidth, 0);
        addChild(_bottom[i]);
    }
    for (int i = 0; i < COLUMNS; ++i) {
        _top[i] = std::make_shared<engine::Image>(uiTexture(SKY));
        _top[i]->setWidth(_tileWidth);
        _top[i]->setHeight(_tileHeight);
        _top[i]->setPosition(i * _tileWidth, -_tileHeight);
        addChild(_top[i]);
    }
}

void AutoTilingBackground::update(double originPosX, double originPosY) {
    setX(static_cast<float>(wholeTiles(originPosX, _tileWidth) * _tileWidth));
    setY(static_cast<float>(wholeTiles(originPosY, _tileHeight) * _tileHeight));
    _showGround(y() == 0);
}

void AutoTilingBackground::_showGround(bool ground) {
    // Textures are changed when the state flips, not at each update.
    if (ground == _groundShown) return;
    _groundShown = ground;
    for (auto& tile : _bottom) {
        tile->setTexture(uiTexture(ground ? GROUND : SKY));
        tile->setWidth(_tileWidth);
        tile->setHeight(_tileHeight);
    }
}

}  // namespace app
