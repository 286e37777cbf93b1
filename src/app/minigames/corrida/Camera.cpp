/*
 * Computes an offset that eases the target towards a focus point at the middle of the view's width
 * and three quarters of its height. Each update() covers about half of what remains, so the result
 * depends on how often it is called.
 */
#include "app/minigames/corrida/Camera.h"

#include "engine/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

Camera::Camera(float viewWidth, float viewHeight, std::weak_ptr<engine::DisplayObject> target)
    : _viewWidth(viewWidth),
      _viewHeight(viewHeight),
      _focusX(0.5f * viewWidth),
      _focusY(0.75f * viewHeight),
      _target(std::move(target)) {}

std::int32_t Camera::halfWay(std::int32_t offset, double focus, double target) {
    double sum = static_cast<double>(offset) + (focus - target);
    if (!std::isfinite(sum)) sum = 0;
    // Truncated to 32 bits; a sum out of range is held at the range's end instead of wrapping.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    const std::int32_t whole = static_cast<std::int32_t>(std::trunc(std::clamp(sum, lo, hi)));
    // With focus - target at 100, the offset goes 0, 50, 75, 87 and settles at 99, as the shift
    // rounds down.
    return whole >> 1;
}

void Camera::update() {
    if (!_active) {
        _offsetX = 0;
        _offsetY = 0;
        return;
    }
    const auto target = _target.lock();
    // A target that is gone leaves the last offset in place.
    if (!target) return;
    _offsetX = halfWay(_offsetX, _focusX, target->x());
    _offsetY = halfWay(_offsetY, _focusY, target->y());
}

void Camera::clean() {
    _target.reset();
    _offsetX = 0;
    _offsetY = 0;
}

}  // namespace app
