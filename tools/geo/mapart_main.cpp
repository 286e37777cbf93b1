// geo_mapart TOPOJSON SHAPES_TSV OUT_BIN
//
// Builds the country map art that the game embeds, and prints one line per shape that has a
// touch area so that the build log shows which shapes are small.
#include "MapArtBuilder.h"
#include "geo/MercatorProjection.h"
#include "ShapeCatalog.h"
#include "TopoJson.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: geo_mapart TOPOJSON SHAPES_TSV OUT_BIN\n");
        return 2;
    }
    try {
        const geo::TopoJson topo = geo::TopoJson::load(argv[1]);
        const geo::ShapeCatalog catalog = geo::ShapeCatalog::load(argv[2]);
        const geo::MapArt art = geo::MapArtBuilder::build(topo, catalog, geo::MercatorProjection());
        std::filesystem::create_directories(std::filesystem::path(argv[3]).parent_path());
        art.save(argv[3]);
        std::size_t points = 0, small = 0;
        for (const geo::CountryShape& s : art.shapes()) {
            for (const geo::Polygon& p : s.polygons) {
                for (const geo::Ring& r : p.rings) points += r.size();
            }
            if (!s.hitbox.empty()) {
                ++small;
                std::printf("  touch area: %s (%zu)\n", s.name.c_str(), s.hitbox.size());
            }
        }
        std::printf("country map art: %zu shapes (%zu with a touch area), %zu points\n", art.shapes().size(),
                    small, points);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geo_mapart: %s\n", e.what());
        return 1;
    }
    return 0;
}
