#include "engine/render/SubTexture.h"

#include "engine/render/ConcreteTexture.h"

namespace engine {

SubTexture::SubTexture(std::shared_ptr<Texture> parent, const Rectangle& region,
                       std::optional<Rectangle> frame)
    : _parent(std::move(parent)), _region(region) {
    setFrame(frame);
    // Compose this region's map with the parent's so drawing needs one multiply-add per coordinate.
    float pw = _parent->regionWidth(), ph = _parent->regionHeight();
    float su = pw > 0 ? region.width / pw : 0, sv = ph > 0 ? region.height / ph : 0;
    float ou = pw > 0 ? region.x / pw : 0, ov = ph > 0 ? region.y / ph : 0;
    _uvScaleU = su * _parent->_uvScaleU;
    _uvScaleV = sv * _parent->_uvScaleV;
    _uvOffsetU = _parent->_uvOffsetU + ou * _parent->_uvScaleU;
    _uvOffsetV = _parent->_uvOffsetV + ov * _parent->_uvScaleV;
}

}  // namespace engine
