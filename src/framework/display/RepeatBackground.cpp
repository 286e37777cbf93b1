/*
 * Works out how many overlapping tiles cover the stage, adds them left to right and flattens the
 * result. The row is built once, in the constructor; a missing texture or one of zero height
 * leaves it empty. Subclasses may add tiles afterwards but have to flatten again.
 */
#include "framework/display/RepeatBackground.h"

#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"

#include <cmath>

namespace framework {

int RepeatBackground::tileCount(double stageWidth, double scaledTileWidth) {
    if (stageWidth <= 0 || scaledTileWidth <= 0) return 0;
    const double whole = std::floor(stageWidth / scaledTileWidth);
    // A 250 stage with tiles of 100 gives 2 + 1 = 3. A 300 stage gives 3, but those reach only 3 *
    // 99 + 1 = 298, so the loop below makes it 4.
    int count = static_cast<int>(whole) + (stageWidth / scaledTileWidth > whole ? 1 : 0);
    // Each copy after the first starts one unit early; without this an exact
    // division would leave a strip of the stage uncovered at the right.
    while (count * (scaledTileWidth - 1) + 1 < stageWidth && scaledTileWidth > 1) ++count;
    return count;
}

RepeatBackground::RepeatBackground(std::shared_ptr<engine::Texture> trunkTexture, double stageWidth,
                                   double stageHeight, bool opaque)
    : _texture(std::move(trunkTexture)), _opaque(opaque) {
    if (_texture && _texture->height() > 0) {
        _scale = static_cast<float>(stageHeight / _texture->height());
        _tileWidth = _texture->width() * _scale;
        const int count = tileCount(stageWidth, _tileWidth);
        for (int i = 0; i < count; ++i) addTile(static_cast<float>(i) * (_tileWidth - 1));
    }
    setTouchable(false);
    flatten();
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE, [this](engine::Event&) { dispose(); }, lifetime());
}

RepeatBackground::~RepeatBackground() = default;

void RepeatBackground::addTile(float x) {
    if (!_texture) return;
    auto tile = std::make_shared<engine::Image>(_texture);
    tile->setScale(_scale);
    tile->setX(x);
    if (_opaque) tile->setBlendMode(engine::BlendMode::None);
    addChild(tile);
    // Keeps the furthest right edge, so a tile added at the left does not change the row width.
    if (x + _tileWidth > _rowWidth) _rowWidth = x + _tileWidth;
}

}  // namespace framework
