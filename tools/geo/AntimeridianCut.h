#pragma once

#include "geo/GeoTypes.h"

#include <vector>

namespace geo {

/// Cuts outlines in degrees along the 180th meridian, so that a country that crosses it (Russia's
/// Chukotka, Fiji, the Aleutians) becomes pieces on either edge of the map instead of a band
/// across the whole map.
class AntimeridianCut {
public:
    /// The pieces of a polygon (x = longitude, y = latitude); the polygon itself when it does
    /// not cross. A ring that goes round a pole (Antarctica) is closed through that pole.
    static std::vector<Polygon> cut(const Polygon& polygon);
    /// The pieces of a line: broken where it crosses, with a point on each edge.
    static std::vector<std::vector<Vec2>> cutLine(const std::vector<Vec2>& line);
};

}  // namespace geo
