#pragma once

#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class DisplayObjectContainer;
class Event;
}  // namespace engine

namespace app {

class Map;

/// The world map to wander on, as the map explorer and the atlas show it: touchable, pinchable and
/// wheel-zoomable; a tap on a country zooms to it and makes it blink once the zoom is over. The owner
/// screen keeps it and drops it before its children go; its listeners end with it.
///
/// A zoom frames what it shows in the part of the stage left free by the screen's panels (`setFrame`;
/// the whole stage by default, where a country is framed as the levels frame it).
class MapExploration {
public:
    /// A country fills this much of the frame.
    static constexpr float COUNTRY_FILL = 0.8f;
    /// A zoom to a country nearer the base view than this factor leaves the map where it is.
    static constexpr float MIN_ZOOM_GAIN = 1.05f;

    using CountryTapped = std::function<void(const std::string& country, engine::Point stagePoint)>;

    /// Builds the map and adds it to `parent` as its bottom child.
    explicit MapExploration(engine::DisplayObjectContainer& parent);
    ~MapExploration();
    MapExploration(const MapExploration&) = delete;
    MapExploration& operator=(const MapExploration&) = delete;

    Map* map() const { return _map.get(); }
    const std::shared_ptr<Map>& mapPtr() const { return _map; }

    /// Called for every tap on a country, before the zoom to it starts.
    void setOnCountryTapped(CountryTapped fn) { _onCountry = std::move(fn); }

    /// The stage rectangle zooms frame their target in; empty: the whole stage.
    void setFrame(std::optional<engine::Rectangle> frame) { _frame = frame; }
    /// Zooms to frame a country, then makes it blink.
    void showCountry(const std::string& country);
    /// Zooms close to a place (longitude, latitude in degrees) and centres it in the frame.
    void zoomToPlace(double longitude, double latitude);
    /// Back to the whole world (nothing while a zoom runs); a blink waiting for a zoom is dropped.
    void zoomOutToWorld();

    const std::optional<std::string>& lastCountry() const { return _lastCountry; }
    const std::optional<engine::Point>& lastPosition() const { return _lastPosition; }
    /// True while the map moves (an animated zoom or a pinch).
    bool zooming() const;

    /// The map's placement and zoom state: `map {scale, x, y, pivotX, pivotY, touchable}`, `zoom {...}`,
    /// `highlight {country, alpha}` while the last country blinks, `mapCountries {...}`.
    void addState(nlohmann::json& state) const;

private:
    void onMapTouched(engine::Event& e);
    void onZoomComplete();
    /// Zooms so that the stage box `box` (current view) fills `fill` of the frame, at a scale within
    /// `minScale` and the map's largest; false when the map would not move closer than the base view.
    bool zoomFramed(const engine::Rectangle& box, float fill, float minScale);
    void zoomOutToBase();
    engine::Rectangle frameRect() const;
    bool fullStageFrame() const;

    std::shared_ptr<Map> _map;
    CountryTapped _onCountry;
    std::optional<engine::Rectangle> _frame;
    std::optional<std::string> _lastCountry;
    std::optional<engine::Point> _lastPosition;
    /// The country to blink once the zoom to it is over.
    std::optional<std::string> _pendingBlink;
    engine::Lifetime _lifetime;
};

}  // namespace app
