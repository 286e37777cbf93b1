#pragma once

#include <string>
#include <vector>

namespace geo {

class ShapeCatalog;
class TopoJson;

/// The painted regions of the world picture and which of them share a border: one region per
/// catalogue shape (its outlines merged), then one per outline no shape uses (Antarctica, Guam...).
class BorderGraph {
public:
    /// Land colours of the world picture.
    static constexpr int LAND_COLOURS = 6;

    struct Region {
        /// The shape's name, or the Natural Earth name of an outline that has no shape.
        std::string name;
        bool isShape = false;
        /// Indexes into TopoJson::geometries().
        std::vector<int> geometries;
        /// Regions sharing at least one border arc or meeting at a point (Namibia and Zimbabwe), each
        /// listed once.
        std::vector<int> neighbours;
    };

    BorderGraph(const TopoJson& topo, const ShapeCatalog& catalog);

    const std::vector<Region>& regions() const { return _regions; }
    int regionOfGeometry(int geometry) const { return _regionOfGeometry[geometry]; }
    /// Regions whose outlines use an arc: one for a coast, two for a border.
    const std::vector<int>& arcRegions(int arc) const { return _arcRegions[arc]; }

    /// Colour index 0..colours-1 for every region, or -1 for the regions skip marks: the most
    /// connected regions first, each taking a colour no neighbour has (the least used such), so
    /// that neighbours differ whenever the colours suffice.
    std::vector<int> colour(int colours, const std::vector<bool>& skip) const;
    /// The colours of the world picture: LAND_COLOURS for every region but Antarctica (-1, ice).
    std::vector<int> landColours() const;

private:
    std::vector<Region> _regions;
    std::vector<int> _regionOfGeometry;
    std::vector<std::vector<int>> _arcRegions;
};

}  // namespace geo
