/*
 * Hit tests for one map shape: exact against its polygons, or generous against its touch discs.
 */
#include "geo/CountryShape.h"

#include "geo/PolygonMath.h"

#include <cmath>

namespace geo {

bool CountryShape::contains(Vec2 p) const {
    if (!bounds.contains(p)) return false;
    for (const Polygon& polygon : polygons) {
        if (polygonContains(polygon, p)) return true;
    }
    return false;
}

double CountryShape::hitboxReach(Vec2 p, double mapWidth) const {
    double best = -1;
    for (const Disc& d : hitbox) {
        // Trying p one map width to either side lets a disc centred at x = 4090 hold a point at x
        // = 5 when the width is 4096.
        for (double shift : {0.0, -mapWidth, mapWidth}) {
            const double r = std::hypot(p.x + shift - d.center.x, p.y - d.center.y) / d.radius;
            if (r <= 1 && (best < 0 || r < best)) best = r;
        }
    }
    return best;
}

}  // namespace geo
