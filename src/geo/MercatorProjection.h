#pragma once

#include "geo/GeoTypes.h"

namespace geo {

/// The map's Mercator projection into map-local units: longitude -180..180 spans the width, the
/// equator lies Y_OFFSET below the middle. The picture, the map art and the silhouettes all use it.
class MercatorProjection {
public:
    /// Width and height of the whole picture in map-local units: two tiles of 2048.
    static constexpr double MAP_SIZE = 4096;
    static constexpr double Y_OFFSET = 1;
    /// Latitudes are clamped to this before projecting, so that the poles stay finite.
    static constexpr double LATITUDE_CLAMP = 89.5;
    static constexpr double EARTH_CIRCUMFERENCE_KM = 40007.864;

    explicit MercatorProjection(double width = MAP_SIZE, double height = MAP_SIZE)
        : _width(width), _height(height) {}

    /// Longitude/latitude in degrees to map-local units.
    Vec2 toLocal(double longitude, double latitude) const;
    /// Map-local units to longitude (x) and latitude (y) in degrees.
    Vec2 toLongLat(Vec2 local) const;
    /// Kilometres per map-local unit (the equator's scale, everywhere).
    double kmPerUnit() const { return EARTH_CIRCUMFERENCE_KM / _width; }

    double width() const { return _width; }
    double height() const { return _height; }

private:
    double _width;
    double _height;
};

}  // namespace geo
