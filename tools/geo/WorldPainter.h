#pragma once

#include "geo/GeoTypes.h"

#include <cstdint>
#include <vector>

namespace geo {

class MercatorProjection;
class ShapeCatalog;
class TopoJson;

/// Paints the world picture: ocean shaded by its distance from the coasts, land coloured softly
/// by country (neighbours differ), borders and coastlines in ink. The same projection and
/// polygons as the country map art, so that the two line up.
class WorldPainter {
public:
    /// Pixels of a painted area, 0xAARRGGBB, premultiplied, rows top to bottom.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

    WorldPainter(const TopoJson& topo, const ShapeCatalog& catalog, const MercatorProjection& projection);

    /// Paints the square of map-local side `size` whose top-left corner is `origin`, at
    /// `pixelScale` pixels per map-local unit.
    Image paint(Vec2 origin, double size, double pixelScale) const;

private:
    struct Region {
        std::vector<Polygon> polygons;
        std::uint32_t colour = 0;
    };
    struct Stroke {
        std::vector<Vec2> points;
        bool coast = false;
    };

    void buildFields();
    float sampleField(const std::vector<float>& field, double x, double y) const;

    double _mapSize;
    std::vector<Region> _regions;
    std::vector<Stroke> _strokes;
    // Distances in map-local units from the coast: over the sea, and over land.
    int _fieldSize = 0;
    double _fieldCell = 0;
    std::vector<float> _seaDistance;
    std::vector<float> _landDistance;
    // The sea distance blurred: how deep the sea looks.
    std::vector<float> _seaDepth;
};

}  // namespace geo
