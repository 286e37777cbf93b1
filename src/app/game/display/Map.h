#pragma once

#include "app/game/display/EarthMap.h"
#include "app/game/display/RegionFrame.h"
#include "app/game/geography/GeographyElement.h"

#include "framework/utils/IPausableElement.h"

#include "engine/display/Sprite.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Image;
class Timer;
class TouchEvent;
}  // namespace engine

namespace framework {
class WheelEvent;
class WheelHandler;
}  // namespace framework

namespace app {

class Zoom;

/// The zoomable world map every gameplay is played on: the picture in Mercator projection, conversions
/// between longitude/latitude and stage points, distances in kilometres, country highlights, zooms to a
/// point, a region or a country through its zoom controller, and taps turned into GAME_MAP_TOUCHED naming
/// the country touched (found by the country map art, MapCountries).
///
/// Local units are the picture's own: MAP_WIDTH x MAP_HEIGHT, origin at its top-left corner. Stage
/// points are the map's transform of local points.
class Map : public engine::Sprite, public framework::IPausableElement {
public:
    /// Milliseconds a country blinks.
    static constexpr double COUNTRY_BLINK_TIME = 500;
    /// Degrees of longitude that fill the stage width at the largest zoom; default half-width of zoomTo.
    static constexpr double ZOOM_LONGITUDE_WIDTH = 45;
    /// Local units added to every projected y.
    static constexpr double Y_OFFSET = 1;
    /// Kilometres spanned by the map's full width.
    static constexpr double EARTH_CIRCUMFERENCE = 40007.864;
    /// The southern latitude the initial scaling reckons with.
    static constexpr double LATITUDE_VERTICAL_LIMIT = -83;
    static constexpr float VISIBILITY_PADDING_TOP = 115;
    static constexpr float VISIBILITY_PADDING_BOTTOM = 115;
    static constexpr float VISIBILITY_PADDING_LEFT = 105;
    static constexpr float VISIBILITY_PADDING_RIGHT = 115;
    /// The picture's size in local units (the map art and the projection use the same square).
    static constexpr double MAP_WIDTH = 4096;
    static constexpr double MAP_HEIGHT = 4096;

    /// A MapTouchEvent, bubbling.
    static constexpr const char* GAME_MAP_TOUCHED = "GAME_MAP_TOUCHED";
    /// No payload, does not bubble.
    static constexpr const char* COUNTRY_BLINK_COMPLETE = "COUNTRY_BLINK_COMPLETE";

    /// Not touchable until a level says so; the zoom controller and the wheel handler are made when the
    /// map first reaches the stage.
    explicit Map(EarthMap::Tiles tiles = EarthMap::tilesFromAssets());
    ~Map() override;

    // --- projection and measures (stage points unless said otherwise) ---
    engine::Point getPlanar(double longitude, double latitude) const;
    float getPlanarX(double longitude) const;
    float getPlanarY(double latitude) const;
    /// Longitude (x) and latitude (y) in degrees under a stage point.
    engine::Point getLongLat(float x, float y) const;
    double getLong(float x) const;
    double getLat(float y) const;
    /// Kilometres between the places under two stage points, along the great circle of a sphere whose
    /// circumference is EARTH_CIRCUMFERENCE (so across the 180th meridian by the short way).
    double getDistanceKm(engine::Point pos1, engine::Point pos2) const;
    /// Kilometres along the great circle between two longitude/latitude places, in degrees.
    static double greatCircleKm(double longitude1, double latitude1, double longitude2, double latitude2);
    /// Stage distance between two longitude/latitude points (x = longitude, y = latitude).
    float getDistancePx(engine::Point longLat1, engine::Point longLat2) const;
    /// Whether a place lies inside the visible zone: anywhere while not zoomed, else the stage less the
    /// visibility margins.
    bool isPointVisible(double longitude, double latitude) const;
    /// The country's main-land box in stage units, in the current view or in the base view.
    engine::Rectangle getCountryMCBounds(std::string_view countryName, bool asZoomedOut = false) const;
    /// Where the place under a stage point of the current view lies in the base view.
    engine::Point getOriginalPosInGlobal(engine::Point pos);
    engine::Point getOriginalCenterInGlobal(const engine::Rectangle& rect);

    /// Local units of a longitude/latitude, and back (no transform).
    static engine::Point projectLocal(double longitude, double latitude);
    static void unprojectLocal(double x, double y, double& longitude, double& latitude);

    // --- highlights ---
    /// Makes a country blink with `img` (normally MapCountries' silhouette) for COUNTRY_BLINK_TIME on a
    /// wall-clock timer, then removes it and raises COUNTRY_BLINK_COMPLETE. Nothing for a name without a
    /// country record.
    void showCountry(const std::string& name, std::shared_ptr<engine::Image> img);
    /// Removes a highlight still shown (its blink still ends with COUNTRY_BLINK_COMPLETE).
    void hideCountry(const std::string& name);
    /// The highlight image shown for a country now, or null.
    engine::Image* highlight(const std::string& name) const;

    // --- zooms (completion comes from the zoom controller's events) ---
    /// Zooms to a stage point so that 2 x `longitudeWidth` degrees (-1: ZOOM_LONGITUDE_WIDTH) fill the
    /// stage width; `padding` becomes the visibility margins.
    void zoomTo(engine::Point position, double longitudeWidth = -1,
                std::optional<RegionPadding> padding = {});
    void zoomOut(engine::Point position);
    /// Zooms to a region record's view, or to `frame` (another centre and half-width) when given; the
    /// region's padding becomes the visibility margins and the next zoom-out returns about the
    /// region's own position to the base view.
    void zoomToRegion(const std::string& regionName, std::optional<RegionFrame> frame = {});
    /// Zooms to frame a country (or out, when it does not fit the stage).
    void zoomToCountry(const std::string& countryName);

    /// Pinch and pan allowed (the zoom controller's `enabled`).
    bool zoomable() const;
    void setZoomable(bool v);
    Zoom* zoomer() const { return _zoomer.get(); }
    const std::shared_ptr<Zoom>& zoomerPtr() const { return _zoomer; }
    framework::WheelHandler* wheelHandler() const { return _wheelHandler.get(); }
    const RegionPadding& visibilityPadding() const { return _visibilityPadding; }
    void setVisibilityPadding(RegionPadding p) { _visibilityPadding = p; }
    EarthMap& earthMap() const { return *_earthMap; }
    /// The last map art tap waiting to be paired with the map's own touch.
    const std::optional<std::string>& pendingTapCountry() const { return _tapCountry; }
    bool hasPendingTap() const { return _hasTap; }

    void pause() override;
    void resume() override;
    void dispose() override;

private:
    struct Highlight {
        std::shared_ptr<engine::Image> image;
        std::shared_ptr<engine::Timer> timer;
    };

    void onAddedToStage();
    void onRemovedFromStage();
    void initialScaling();
    void installListeners();
    void onMapArtTouch(engine::Event& e);
    void onTouch(const engine::TouchEvent& e);
    void onScroll(const framework::WheelEvent& e);
    void onZoomStarted();
    void onZoomComplete();
    void endBlink(const std::string& name, const std::shared_ptr<engine::Image>& image);
    float currentScale() const;
    engine::Rectangle pictureBoundsOnStage() const;
    static float stageWidth();
    static float stageHeight();

    std::shared_ptr<EarthMap> _earthMap;
    std::shared_ptr<Zoom> _zoomer;
    std::unique_ptr<framework::WheelHandler> _wheelHandler;
    RegionPadding _visibilityPadding;
    std::map<std::string, Highlight> _highlights;
    /// Running blinks (a hidden highlight's blink still runs to its end).
    std::vector<std::shared_ptr<engine::Timer>> _blinkTimers;
    bool _initialised = false;
    bool _hasTap = false;
    engine::Point _tapPoint;
    std::optional<std::string> _tapCountry;
    engine::Lifetime _listening;  // ends when the map leaves the stage
    std::optional<bool> _touchableBeforeWheel;
};

}  // namespace app
