#pragma once

#include "framework/utils/SingleInstance.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class DisplayObject;
class Image;
class NativeLayer;
class RenderSupport;
class Stage;
}  // namespace engine

namespace framework {
class IDataSet;
}

namespace app {

class MapArtData;

/// One country shape of the map art, in map-local units.
struct MapCountry {
    std::string name;
    /// Index in the map art.
    int shape = -1;
    /// Where the drawing of the shape lies.
    engine::Rectangle bounds;
    /// The main land: what a zoom to the country frames.
    engine::Rectangle focusBounds;
    /// Whether the shape has an enlarged touch area ("hitbox").
    bool hitbox = false;
};

/// The country map art: one invisible shape per country over the world picture, on the stage's native
/// layer in device pixels. It sees device presses and releases before the display tree's touch, turns a
/// release close to its press on a shape into TOUCH (a MapArtTouchEvent), measures countries and renders
/// their silhouettes. Its own space is the map-local space; `fitToMap` lays it over the map's picture.
class MapCountries : public engine::EventDispatcher, public framework::SingleInstance<MapCountries> {
public:
    /// A release is a tap only when it lies less than this far from the press on each axis (map art units).
    static constexpr float PX_MAX_DISTANCE_FOR_CLICK = 20;
    static constexpr const char* TOUCH = "mapCountriesTouch";

    /// Reached through instance(); any other construction throws std::logic_error.
    MapCountries();
    ~MapCountries() override;

    /// Reads the shapes from the data set's map art file unless already loaded; throws
    /// std::runtime_error naming the file when it is missing or damaged.
    void load(const framework::IDataSet& data);
    /// Loads from the game's embedded data (GlobalContent's, else the program's own).
    void ensureLoaded();
    /// Uses these shapes (tests, benchmarks).
    void setArt(std::shared_ptr<const MapArtData> art);
    bool loaded() const { return _art != nullptr; }
    const MapArtData* art() const { return _art.get(); }

    /// The table from country name to shape.
    const std::map<std::string, MapCountry, std::less<>>& countries() const { return _countries; }
    const MapCountry* country(std::string_view name) const;

    /// Puts the art on the stage's native layer (once; moving it to another stage leaves the first).
    void attachTo(engine::Stage& stage);
    void detach();
    bool attached() const;

    bool visible() const { return _visible; }
    /// Hidden, the art receives no press or release.
    void setVisible(bool v);

    /// Placement in the native layer: device pixels of the map-local origin and device pixels per unit.
    float x() const { return _x; }
    float y() const { return _y; }
    float scale() const { return _scale; }
    void setPlacement(float x, float y, float scale);
    /// Lays the art exactly over `map`'s picture (its local space) at the map's current place and size.
    void fitToMap(const engine::DisplayObject& map);

    /// Placement at the map's base view, recorded by the map's initial scaling.
    float originalX = 0;
    float originalY = 0;
    float originalScale = 1;

    /// A device point in map-local units through the current placement, and back.
    engine::Point deviceToLocal(engine::Point device) const;
    engine::Point localToDevice(engine::Point local) const;
    /// The country's main-land box in device pixels at the current placement (empty when unknown).
    engine::Rectangle deviceBounds(std::string_view name) const;

    /// The country's silhouette, white, in a new texture of its shape's size in map-local units (the
    /// caller owns both); null when there is no such shape.
    std::shared_ptr<engine::Image> getCountryImage(std::string_view name) const;

    /// Draws every shape's outline and touch area over the picture (the explorer's check); normally the
    /// shapes are invisible.
    bool showOutlines() const { return _showOutlines; }
    void setShowOutlines(bool v);
    /// Draws the outlines when shown (called by the native layer after the display tree).
    void renderNative(engine::RenderSupport& support);

    /// The stage moved or was scaled on the output (a resized window): the placements follow it.
    void onViewportChanged(const engine::Rectangle& before, const engine::Rectangle& after);

    /// Device pointer events (from the native layer).
    void onDevicePointerDown(int id, float x, float y);
    void onDevicePointerUp(int id, float x, float y);

private:
    class Layer;
    std::shared_ptr<const MapArtData> _art;
    std::map<std::string, MapCountry, std::less<>> _countries;
    std::shared_ptr<Layer> _layer;
    std::weak_ptr<engine::DisplayObject> _stage;
    bool _visible = false;
    float _x = 0, _y = 0, _scale = 1;
    bool _showOutlines = false;
    /// Outlines in local units, made on first use.
    std::vector<std::vector<engine::Point>> _outlines;
    std::vector<std::vector<engine::Point>> _touchAreas;
    /// Presses by pointer id, in map-local units.
    std::map<int, engine::Point> _presses;
};

}  // namespace app
