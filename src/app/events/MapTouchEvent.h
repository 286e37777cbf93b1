#pragma once

#include "engine/core/Event.h"
#include "engine/core/Point.h"

#include <optional>
#include <string>

namespace app {

/// A tap on the map (bubbles): its stage point and the country touched, if any.
class MapTouchEvent : public engine::Event {
public:
    MapTouchEvent(const char* type, engine::Point position, std::optional<std::string> country)
        : engine::Event(type, true), _position(position), _country(std::move(country)) {}

    /// Stage point of the touch.
    engine::Point position() const { return _position; }
    /// Name of the country touched, or none.
    const std::optional<std::string>& country() const { return _country; }

private:
    engine::Point _position;
    std::optional<std::string> _country;
};

}  // namespace app
