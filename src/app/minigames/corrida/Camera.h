#pragma once

#include <cstdint>
#include <memory>

namespace engine {
class DisplayObject;
}

namespace app {

/// Follows a target across a view: every update the offset moves half of the way from where it is
/// to the offset that puts the target on the focus point (half the view's width, three quarters of
/// its height).
class Camera {
public:
    Camera(float viewWidth, float viewHeight, std::weak_ptr<engine::DisplayObject> target);

    /// Moves the offset half of the way towards the target (or back to (0, 0) once stopped).
    void update();
    /// Later updates bring the offset back to (0, 0).
    void stop() { _active = false; }
    void resume() { _active = true; }
    /// Drops the target and resets the offset.
    void clean();

    std::int32_t offsetX() const { return _offsetX; }
    std::int32_t offsetY() const { return _offsetY; }
    float focusX() const { return _focusX; }
    float focusY() const { return _focusY; }
    bool active() const { return _active; }

    /// (offset + (focus − target)) halved: the sum truncated to a 32-bit integer, then shifted
    /// arithmetically (so -3 gives -2).
    static std::int32_t halfWay(std::int32_t offset, double focus, double target);

private:
    float _viewWidth;
    float _viewHeight;
    float _focusX;
    float _focusY;
    std::weak_ptr<engine::DisplayObject> _target;
    std::int32_t _offsetX = 0;
    std::int32_t _offsetY = 0;
    bool _active = true;
};

}  // namespace app
