#pragma once

#include <string>
#include <vector>

#include "Image.h"

namespace atlas {

/// The campaign map's plan (assets/art/worldmap/places.json): the level places in map units and
/// the landmasses, each a run of consecutive levels with a biome.
struct MapPlan {
    struct Place {
        int index = 0;
        double x = 0, y = 0;
    };
    struct Land {
        std::string biome;  // meadow, forest, desert, canyon, jungle, volcano, snow, ice
        int first = 0, last = 0;
    };
    /// A big feature painted at a fixed place on its own bulge of land: "volcano" or "castle".
    struct Landmark {
        std::string kind;
        double x = 0, y = 0;
    };
    int width = 4096, height = 768, tile = 1024;
    unsigned seed = 7;
    std::vector<Place> places;
    std::vector<Land> lands;
    std::vector<Landmark> landmarks;

    /// Throws std::runtime_error naming the file on a missing or inconsistent plan.
    static MapPlan read(const std::string& path);
};

/// Paints the illustrated campaign map with cairo: sea, islands with beaches and an Ink coast,
/// one biome per landmass with its trees, mountains, dunes or ice, a road joining the levels in
/// order (a dotted sea route between landmasses), and a clearing under each level's button.
/// The same plan and seed always give the same picture, at any scale.
class WorldMapPainter {
public:
    /// Colour of the clearing painted under every level place (checked by the art test).
    static constexpr unsigned CLEARING_COLOUR = 0xFFF3D6;

    static Image paint(const MapPlan& plan, double scale);
};

}  // namespace atlas
