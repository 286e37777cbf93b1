#pragma once

#include "geo/GeoTypes.h"
#include "geo/MapArt.h"

#include <vector>

namespace geo {

class ShapeCatalog;
class TopoJson;
class MercatorProjection;

/// Builds the country map art from the Natural Earth outlines and the shape catalogue.
class MapArtBuilder {
public:
    /// Diameter of a small shape's touch area in stage units at the base view.
    static constexpr double HITBOX_STAGE_SIZE = 40;
    /// Stage units per map-local unit at the base view of a 1024 x 768 stage: the map fitted to the
    /// stage height, plus the share that pushes latitude -83 to the bottom edge.
    static double baseViewScale();
    /// HITBOX_STAGE_SIZE in map-local units.
    static double hitboxDiameter();

    /// Throws std::runtime_error when the catalogue names an outline the topology lacks.
    static MapArt build(const TopoJson& topo, const ShapeCatalog& catalog,
                        const MercatorProjection& projection);

    /// Indexes of the polygons that make a shape's main land: its largest polygon and, step by step,
    /// every polygon close to one already taken (France without its overseas parts, Japan without
    /// the far islands). reach scales the distance allowed between neighbours.
    static std::vector<std::size_t> mainCluster(const std::vector<Polygon>& polygons, double reach = 1);
    /// Projects polygons given in degrees.
    static std::vector<Polygon> project(const std::vector<Polygon>& degrees,
                                        const MercatorProjection& projection);
};

}  // namespace geo
