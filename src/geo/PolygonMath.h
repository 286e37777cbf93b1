#pragma once

#include "geo/GeoTypes.h"

namespace geo {

/// Area of a ring (always positive).
double ringArea(const Ring& ring);
/// Area of a polygon: its outer ring less its holes.
double polygonArea(const Polygon& polygon);
Box ringBounds(const Ring& ring);
/// Even-odd test over every ring, so holes are outside.
bool polygonContains(const Polygon& polygon, Vec2 p);
/// Distance from p to the nearest edge of any ring of the polygon.
double distanceToEdges(const Polygon& polygon, Vec2 p);

}  // namespace geo
