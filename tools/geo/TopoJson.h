#pragma once

#include "geo/GeoTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace geo {

/// A decoded TopoJSON topology (only what the Natural Earth country files use: one object of
/// Polygon and MultiPolygon geometries with a quantised, delta-encoded arc list).
class TopoJson {
public:
    /// One geometry: for each polygon, its rings (outer first), each a list of arc references
    /// (an index, or ~index for the arc walked backwards).
    struct Geometry {
        std::string name;
        std::vector<std::vector<std::vector<int>>> polygons;
    };

    /// Reads the object `objectName` of the file; throws std::runtime_error naming the file.
    static TopoJson load(const std::string& path, const std::string& objectName = "countries");

    /// Arcs in longitude/latitude degrees.
    const std::vector<std::vector<Vec2>>& arcs() const { return _arcs; }
    const std::vector<Geometry>& geometries() const { return _geometries; }
    const Geometry* find(std::string_view name) const;
    /// The polygons of a geometry with their rings stitched from the arcs, in degrees, cut along
    /// the 180th meridian.
    std::vector<Polygon> polygons(const Geometry& geometry) const;
    /// How many ring references each arc has over all geometries: 1 for a coast, 2 for a border.
    std::vector<int> arcUses() const;

private:
    std::vector<std::vector<Vec2>> _arcs;
    std::vector<Geometry> _geometries;
};

}  // namespace geo
