#pragma once

#include "framework/display/KelvoScreen.h"

#include "engine/core/Point.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

namespace engine {
class DisplayObject;
class Event;
}  // namespace engine

namespace framework {
class KelvoButton;
}

namespace app {

class Map;
class MapExploration;

/// The map explorer, outside the campaign: the map with pinch, pan and wheel zoom; a tap on a country
/// shows its name, zooms to it and makes it blink; the back key or the "zoomOutButton" goes back to the
/// whole world; "outlinesButton" draws every shape's outline and touch area over the picture. It is how a
/// person checks the picture against the country shapes.
class ScreenExploreMap : public framework::KelvoScreen {
public:
    static constexpr const char* ID = "screenExploreMap";

    ScreenExploreMap();
    ~ScreenExploreMap() override;

    /// The explorer on screen now, or null.
    static ScreenExploreMap* current();

    Map* map() const;
    const std::optional<std::string>& lastTappedCountry() const;
    /// Back to the whole world.
    void zoomOutToWorld();
    /// What `dump state` reports under "mapExplorer".
    nlohmann::json state() const;

protected:
    void initialize() override;
    void _destroy() override;

private:
    void setLabel(const std::string& text);
    /// The name pill and the round buttons; left out (logged) when their atlases are not loaded.
    void buildControls();
    void showOutlinesState();

    std::unique_ptr<MapExploration> _exploration;
    std::shared_ptr<engine::DisplayObject> _label;
    std::shared_ptr<framework::KelvoButton> _zoomOutButton;
    std::shared_ptr<framework::KelvoButton> _outlinesButton;
    std::weak_ptr<engine::DisplayObject> _outlinesOn;
};

}  // namespace app
