#pragma once

#include "engine/display/Sprite.h"

#include <array>
#include <memory>

namespace engine {
class Image;
}

namespace app {

/// The endless scenery behind the corrida's flight: two rows of three tiles, ground below and sky
/// above, moved by whole tile sizes so that the block always covers the view. High up, the bottom row
/// turns to sky too.
class AutoTilingBackground : public engine::Sprite {
public:
    static constexpr const char* GROUND = "background_corrida";
    static constexpr const char* SKY = "background_corrida_sky";
    static constexpr int COLUMNS = 3;

    AutoTilingBackground();

    /// Places the block for a view whose container is at (originPosX, originPosY).
    void update(double originPosX, double originPosY);

    float tileWidth() const { return _tileWidth; }
    float tileHeight() const { return _tileHeight; }
    /// True while the bottom row shows the ground.
    bool groundShown() const { return _groundShown; }

private:
    std::array<std::shared_ptr<engine::Image>, COLUMNS> _bottom;
    std::array<std::shared_ptr<engine::Image>, COLUMNS> _top;
    float _tileWidth = 1;
    float _tileHeight = 1;
    bool _groundShown = true;

    void _showGround(bool ground);
};

}  // namespace app
