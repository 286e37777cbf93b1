// Paints the campaign map and cuts it into its tiles:
//   worldmap_paint --places assets/art/worldmap/places.json --out BUILD [--preview FILE.png]
// writes BUILD/textures/{1x,0.5x}/worldmap/worldmap_bg_<k>.jpg.
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "ArtCatalog.h"
#include "ImageFile.h"
#include "WorldMapPainter.h"

namespace fs = std::filesystem;
using namespace atlas;

int main(int argc, char** argv) {
    try {
        std::map<std::string, std::string> opt;
        for (int i = 1; i + 1 < argc; i += 2) opt[std::string(argv[i]).substr(2)] = argv[i + 1];
        if (!opt.count("places") || !opt.count("out")) throw std::runtime_error("--places FILE --out DIR are required");
        const MapPlan plan = MapPlan::read(opt["places"]);
        if (opt.count("preview")) fs::create_directories(fs::path(opt["preview"]).parent_path());
        for (const double scale : {1.0, 0.5}) {
            const Image map = WorldMapPainter::paint(plan, scale);
            const std::string dir = opt["out"] + "/textures/" + ArtCatalog::scaleDir(scale) + "/worldmap";
            fs::create_directories(dir);
            const int tw = map.width() / (plan.width / plan.tile);
            for (int k = 0; k < plan.width / plan.tile; ++k) {
                const Image tile = map.crop(k * tw, 0, tw, map.height());
                ImageFile::writeJpeg(tile, dir + "/worldmap_bg_" + std::to_string(k) + ".jpg", 90);
                if (scale == 1.0 && opt.count("preview"))
                    ImageFile::writePng(tile, (fs::path(opt["preview"]).parent_path() / ("worldmap_tile_" + std::to_string(k) + "_1x.png")).string());
            }
            if (scale == 0.5 && opt.count("preview")) {
                ImageFile::writePng(map, opt["preview"]);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "worldmap_paint: " << e.what() << "\n";
        return 1;
    }
}
