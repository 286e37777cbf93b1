#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class Image;
class Texture;
}  // namespace engine

namespace app {

/// A panel picture stretched to any height without distorting its rounded ends: the picture's top
/// `cap` units and bottom `cap` units are drawn as they are, the band between them is stretched. The
/// picture's middle band must look the same along its height (a flat fill, the sides' outline).
class StretchPanel : public engine::Sprite {
public:
    StretchPanel(std::shared_ptr<engine::Texture> texture, float cap);
    ~StretchPanel() override;

    /// The panel's height; never less than the two ends.
    void setPanelHeight(float height);
    float panelHeight() const { return _height; }
    float panelWidth() const { return _width; }

private:
    std::shared_ptr<engine::Image> band(float top, float bottom);

    std::shared_ptr<engine::Texture> _texture;
    float _cap;
    float _width = 0;
    float _height = 0;
    float _textureHeight = 0;
    std::shared_ptr<engine::Image> _top, _middle, _bottom;
};

}  // namespace app
