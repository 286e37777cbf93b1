#pragma once

#include "engine/core/Point.h"
#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Image;
}

namespace app {

class Hint;

/// The mark that stands at an element's true place on the map: the drop target of the drag level's
/// hints. Its position is its centre. Named "snap_" + element name. The hint lying on it is held
/// weakly.
class SnapPoint : public engine::Sprite {
public:
    static constexpr const char* STATE_IDLE = "idle";
    static constexpr const char* STATE_HOVERED = "hovered";
    static constexpr const char* TEXTURE = "ingame_drag_snappoint";
    static constexpr const char* TEXTURE_HOVERED = "ingame_drag_snappoint_hovered";
    /// The mark's scale while a hint hovers it.
    static constexpr float HOVERED_SCALE = 1.2f;
    static constexpr const char* NAME_PREFIX = "snap_";

    /// Idle and enabled; the game screen's atlas must be loaded.
    explicit SnapPoint(std::string elementName);
    ~SnapPoint() override;

    /// The name of the element whose place it marks.
    const std::string& elementName() const { return _elementName; }

    void placeAt(float x, float y) { setPosition(x, y); }
    void placeAtPoint(engine::Point point) { setPosition(point.x, point.y); }
    engine::Point position() const { return {x(), y()}; }

    const std::string& state() const { return _state; }
    /// STATE_HOVERED shows the hovered mark at HOVERED_SCALE, STATE_IDLE the idle one at 1; any other
    /// value is logged ("Wrong SnapPoint.state value ...") and ignored.
    void setState(const std::string& state);

    /// True at creation; the drag level clears it once a hint stays there for good.
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    /// The hint lying on it, or null.
    std::shared_ptr<Hint> hint() const { return _hint.lock(); }
    void setHint(const std::shared_ptr<Hint>& hint) { _hint = hint; }

    engine::Image* image() const { return _image.get(); }

    void dispose() override;

private:
    void centreImage();

    std::string _elementName;
    std::string _state = STATE_IDLE;
    bool _enabled = true;
    std::shared_ptr<engine::Image> _image;
    std::weak_ptr<Hint> _hint;
};

}  // namespace app
