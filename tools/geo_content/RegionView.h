#pragma once

#include <map>
#include <string>

namespace geo_content {

/// A stage point in logical units.
struct StagePoint {
    double x = 0;
    double y = 0;
};

/// Where places show once the map has zoomed to a region, for a stage of a given width: the map's
/// base scaling, the region zoom (2 x longitudeWidth degrees across the stage, capped where 45
/// degrees fill it) and the visible zone shrunk by the region's padding or the map's defaults.
class RegionView {
public:
    static constexpr double STAGE_HEIGHT = 768;
    static constexpr double MAP_SIZE = 4096;
    static constexpr double LATITUDE_VERTICAL_LIMIT = -83;
    static constexpr double MAX_ZOOM_LONGITUDE_WIDTH = 45;
    static constexpr double DEFAULT_PADDING_LEFT = 105;
    static constexpr double DEFAULT_PADDING_RIGHT = 115;
    static constexpr double DEFAULT_PADDING_TOP = 115;
    static constexpr double DEFAULT_PADDING_BOTTOM = 115;

    /// `padding` holds any of "left", "right", "top", "bottom"; a missing or zero side takes the
    /// default. A longitudeWidth of 0 means 45.
    RegionView(double stageWidth, double centreLongitude, double centreLatitude, double longitudeWidth,
               const std::map<std::string, double>& padding);

    /// The map's scale at its base (un-zoomed) view; the same for every landscape stage.
    static double baseScale();
    /// Map-local point of a longitude/latitude (Mercator, equator one unit below the middle).
    static StagePoint local(double longitude, double latitude);

    double scale() const { return _scale; }
    StagePoint toStage(double longitude, double latitude) const;
    /// Whether a place lies in the visible zone, with the given margins instead of the paddings
    /// when `margin` is not negative.
    bool visible(double longitude, double latitude, double margin = -1) const;
    double stageWidth() const { return _stageWidth; }

private:
    double _stageWidth;
    double _scale;
    StagePoint _centre;
    double _left, _right, _top, _bottom;
};

}  // namespace geo_content
