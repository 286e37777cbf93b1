// Paints the campaign map and cuts it into its tiles:
//   worldmap_paint --places assets/art/worldmap/places.json --out BUILD [--preview FILE.png]
//                  [--art-root assets/art --buttons assets/art/atlases/worldmap_worldmap0.json]
// writes BUILD/textures/{1x,0.5x}/worldmap/worldmap_bg_<k>.jpg. With --buttons, the preview also
// shows level buttons and the mascot on their places, as the world map screen lays them out.
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "ArtCatalog.h"
#include "AtlasBuilder.h"
#include "ImageFile.h"
#include "SvgTemplate.h"
#include "WorldMapPainter.h"

namespace fs = std::filesystem;
using namespace atlas;

namespace {

// Straight-alpha "over" of a picture centred at (cx, cy).
void drawCentred(Image& dst, const Image& src, int cx, int cy) {
    // The halves are whole pixels: a picture 5 wide starts at cx - 2 and has its middle column on
    // cx, while one 4 wide reaches two columns left of cx and one right.
    const int x0 = cx - src.width() / 2, y0 = cy - src.height() / 2;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const int dx = x0 + x, dy = y0 + y;
            // A picture may hang over the edge of the map; only the part inside is drawn.
            if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
            const uint8_t* s = src.pixel(x, y);
            uint8_t* d = dst.pixel(dx, dy);
            // Only the colours are mixed and the alpha of dst stays as it was. The division rounds
            // down: 200 at alpha 128 over 100 gives 38300 / 255 = 150.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
        }
}

// Draws on `map` in place. Places are in full-size map units, so `scale` must be the one the map
// was painted with, or the buttons miss their spots.
void overlayButtons(Image& map, const MapPlan& plan, const std::string& artRoot, const std::string& atlasJson,
                    double scale) {
    const SvgTemplate templates(artRoot);
    const AtlasBuilder builder(templates);
    const AtlasJob job = ArtCatalog::readAtlas(atlasJson);
    std::map<std::string, Image> pictures;
    auto picture = [&](const std::string& name) -> const Image& {
        // Each picture is rendered at its first use and then kept. A name the atlas description
        // lacks gets no entry, so at() below throws and main ends with exit code 1.
        if (!pictures.count(name))
            for (const ArtEntry& e : job.images)
                if (e.name == name) pictures[name] = builder.render(e, scale);
        return pictures.at(name);
    };
    const char* KINDS[] = {"drag", "quizz", "precision"};
    // A player part-way through: the first levels won with some stars, the rest still locked.
    for (const auto& p : plan.places) {
        // The star count and the kind follow from the index, so each run shows the same mix: index
        // 5 gives 35 % 4 = 3 stars and kind 5 % 3 = 2, "level_active_3_stars_precision".
        const std::string name =
            p.index < 9 ? "level_active_" + std::to_string((p.index * 7) % 4) + "_stars_" + KINDS[p.index % 3]
                        : "level_inactive";
        drawCentred(map, picture(name), static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    }
    // The mascot stands on the map at half its size.
    const auto& at = plan.places.at(8);
    Image mascot;
    for (const ArtEntry& e : job.images)
        if (e.name == "worldmap_blimbo_2") mascot = builder.render(e, scale * 0.5);
    // The offset is in full-size map units too: at scale 0.5 the mascot stands 30 pixels right of
    // the place and 20 above it.
    drawCentred(map, mascot, static_cast<int>((at.x + 60) * scale), static_cast<int>((at.y - 40) * scale));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::map<std::string, std::string> opt;
        // Arguments are taken in pairs, and the first two characters of each name are cut off.
        // When a name is repeated, the last value counts.
        for (int i = 1; i + 1 < argc; i += 2) opt[std::string(argv[i]).substr(2)] = argv[i + 1];
        if (!opt.count("places") || !opt.count("out"))
            throw std::runtime_error("--places FILE --out DIR are required");
        const MapPlan plan = MapPlan::read(opt["places"]);
        if (opt.count("preview")) fs::create_directories(fs::path(opt["preview"]).parent_path());
        for (const double scale : {1.0, 0.5}) {
            const Image map = WorldMapPainter::paint(plan, scale);
            const std::string dir = opt["out"] + "/textures/" + ArtCatalog::scaleDir(scale) + "/worldmap";
            fs::create_directories(dir);
            // The number of tiles comes from the plan, not from the painted map, so both scales
            // give the same file names. With a plan 4096 wide and tiles of 1024, a map painted
            // 2048 wide is cut into 4 tiles of 512.
            const int tw = map.width() / (plan.width / plan.tile);
            for (int k = 0; k < plan.width / plan.tile; ++k) {
                const Image tile = map.crop(k * tw, 0, tw, map.height());
                ImageFile::writeJpeg(tile, dir + "/worldmap_bg_" + std::to_string(k) + ".jpg", 90);
                if (scale == 1.0 && opt.count("preview"))
                    ImageFile::writePng(tile, (fs::path(opt["preview"]).parent_path() /
                                               ("worldmap_tile_" + std::to_string(k) + "_1x.png"))
                                                  .string());
            }
            if (scale == 0.5 && opt.count("preview")) {
                // The buttons go on a copy, and the tiles are already written by now, so the
                // game's files never show them.
                Image shown = map;
                if (opt.count("buttons") && opt.count("art-root"))
                    overlayButtons(shown, plan, opt["art-root"], opt["buttons"], scale);
                ImageFile::writePng(shown, opt["preview"]);
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "worldmap_paint: " << e.what() << "\n";
        return 1;
    }
}
