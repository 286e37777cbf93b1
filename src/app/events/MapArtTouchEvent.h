#pragma once

#include "engine/core/Event.h"

#include <string>

namespace app {

/// A tap on the country map art (a release close enough to its press), raised by MapCountries as
/// MapCountries::TOUCH with the device pointer event.
class MapArtTouchEvent : public engine::Event {
public:
    MapArtTouchEvent(const char* type, std::string shapeName, bool hitbox, float deviceX, float deviceY)
        : engine::Event(type),
          _shapeName(std::move(shapeName)),
          _hitbox(hitbox),
          _deviceX(deviceX),
          _deviceY(deviceY) {}

    /// The shape that received the release (a country's name).
    const std::string& shapeName() const { return _shapeName; }
    /// True when the release landed on the shape's enlarged touch area ("hitbox") only.
    bool hitbox() const { return _hitbox; }
    /// Where the pointer was released, in device pixels.
    float deviceX() const { return _deviceX; }
    float deviceY() const { return _deviceY; }

private:
    std::string _shapeName;
    bool _hitbox;
    float _deviceX, _deviceY;
};

}  // namespace app
