#include "app/display/StretchPanel.h"

#include "engine/display/Image.h"
#include "engine/render/SubTexture.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace app {

StretchPanel::StretchPanel(std::shared_ptr<engine::Texture> texture, float cap)
    : _texture(std::move(texture)) {
    setTouchable(true);
    _width = _texture ? _texture->width() : 0;
    _textureHeight = _texture ? _texture->height() : 0;
    _cap = std::clamp(cap, 0.0f, _textureHeight / 2);
    _top = band(0, _cap);
    _middle = band(_cap, _textureHeight - _cap);
    _bottom = band(_textureHeight - _cap, _textureHeight);
    for (const auto& image : {_top, _middle, _bottom})
        if (image) addChild(image);
    setPanelHeight(_textureHeight);
}

StretchPanel::~StretchPanel() = default;

std::shared_ptr<engine::Image> StretchPanel::band(float top, float bottom) {
    if (!_texture || bottom <= top) return nullptr;
    // Bands are cut from the untrimmed picture: a trimmed atlas entry starts further in.
    const auto& frame = _texture->frame();
    const float fx = frame ? -frame->x : 0, fy = frame ? -frame->y : 0;
    const float regionTop = std::clamp(top - fy, 0.0f, _texture->regionHeight());
    const float regionBottom = std::clamp(bottom - fy, 0.0f, _texture->regionHeight());
    if (regionBottom <= regionTop) return nullptr;
    auto sub = std::make_shared<engine::SubTexture>(
        _texture, engine::Rectangle{0, regionTop, _texture->regionWidth(), regionBottom - regionTop});
    auto image = std::make_shared<engine::Image>(sub);
    image->setX(fx);
    image->setTouchable(true);
    return image;
}

void StretchPanel::setPanelHeight(float height) {
    // Whole units, so that the bands meet on a pixel edge.
    _height = std::round(std::max(height, 2 * _cap));
    const auto& frame = _texture ? _texture->frame() : std::nullopt;
    const float fy = frame ? -frame->y : 0;
    const float stretch = _height - 2 * _cap;
    const float middle = _textureHeight - 2 * _cap;
    // Each band keeps its place relative to its end of the untrimmed picture.
    if (_top) _top->setY(std::max(fy, 0.0f));
    if (_middle) {
        _middle->setVisible(stretch > 0);
        // One unit under each neighbour, so no seam shows between the bands.
        _middle->setY(_cap - 1);
        if (middle > 0) _middle->setHeight(stretch > 0 ? stretch + 2 : 0.0f);
    }
    if (_bottom) _bottom->setY(_cap + stretch + std::max(fy - (_textureHeight - _cap), 0.0f));
}

}  // namespace app
