#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class TextField;
}

namespace app {

/// The corrida's distance counter: "Distance : 80m", ten units of the flight being one metre.
class CorridaDistance : public engine::Sprite {
public:
    static constexpr float WIDTH = 800;
    static constexpr float HEIGHT = 200;
    static constexpr float SIZE = 60;

    CorridaDistance();

    /// Shows int(distance × 0.1) metres.
    void setDistance(int distance);
    int metres() const { return _metres; }
    const std::string& text() const;

    /// The text for a distance in flight units.
    static std::string textFor(int distance);

private:
    std::shared_ptr<engine::TextField> _tf;
    int _metres = 0;
};

}  // namespace app
