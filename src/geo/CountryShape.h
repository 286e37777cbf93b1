#pragma once

#include "geo/GeoTypes.h"

#include <string>
#include <vector>

namespace geo {

/// One named shape of the country map art, in map-local units.
struct CountryShape {
    std::string name;
    std::vector<Polygon> polygons;
    /// Box of every polygon: where the drawing of the shape lies.
    Box bounds;
    /// Box to frame when zooming to the shape. For a shape cut by the 180th meridian (Russia, Fiji,
    /// the United States' Aleutians) the parts on the far side are left out, so that the box is not
    /// as wide as the world; otherwise equal to bounds.
    Box focusBounds;
    /// Enlarged touch area of a small shape (empty for the others).
    std::vector<Disc> hitbox;

    /// Whether one of the polygons holds p (holes excluded).
    bool contains(Vec2 p) const;
    /// Distance from p to the centre of the nearest hitbox disc holding it, relative to that
    /// disc's radius (0 at the centre, 1 on the rim); negative when no disc holds p. Discs wrap
    /// around the map's width, since a disc may cross the 180th meridian.
    double hitboxReach(Vec2 p, double mapWidth) const;
};

}  // namespace geo
