// geo_worldmap TOPOJSON SHAPES_TSV APP_DIR [PREVIEW_PNG [X Y SIZE SCALE [overlay]]]
//
// Paints the world picture as four JPG tiles, textures/{1x,0.5x}/game/mappemonde_0..3.jpg: two by
// two, each 2048 map-local units wide (2048 pixels at scale 1, 1024 at 0.5). The game lays tile 1
// and tile 3 at x = 2048 - 0.18 and tiles 2 and 3 at y = 2048 - 0.18, so each tile is painted from
// the map-local place where it is shown. PREVIEW_PNG, when given, receives the whole map at 1024
// pixels, or the square of map-local side SIZE at (X, Y) at SCALE pixels per unit; with "overlay"
// the country map art's outlines (red) and touch areas (orange) are drawn over it, to check that
// the two line up.
#include "MapArtBuilder.h"
#include "geo/MercatorProjection.h"
#include "PictureCanvas.h"
#include "ShapeCatalog.h"
#include "TopoJson.h"
#include "WorldPainter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr double TILE_SIZE = 2048;
constexpr double TILE_OVERLAP = 0.18;
constexpr int JPEG_QUALITY = 90;

void saveJpeg(const geo::WorldPainter::Image& image, const std::string& path) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw std::runtime_error(path + ": " + SDL_GetError());
    const int result = IMG_SaveJPG(surface, path.c_str(), JPEG_QUALITY);
    SDL_FreeSurface(surface);
    if (result != 0) throw std::runtime_error(path + ": cannot be written: " + IMG_GetError());
}

void savePng(const geo::WorldPainter::Image& image, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    const cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(path + ": cannot be written");
}

void overlay(geo::WorldPainter::Image& image, const geo::MapArt& art, geo::Vec2 origin, double scale) {
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -origin.x, -origin.y);
    cairo_set_line_width(cr, 0.6 / scale);
    for (const geo::CountryShape& shape : art.shapes()) {
        cairo_set_source_rgba(cr, 1, 0.5, 0, 0.8);
        for (const geo::Disc& d : shape.hitbox) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, d.center.x, d.center.y, d.radius, 0, 6.2832);
        }
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, 1, 0, 0, 0.9);
        for (const geo::Polygon& p : shape.polygons) {
            for (const geo::Ring& ring : p.rings) {
                cairo_move_to(cr, ring[0].x, ring[0].y);
                for (const geo::Vec2& v : ring) cairo_line_to(cr, v.x, v.y);
                cairo_close_path(cr);
            }
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5 && argc != 9 && argc != 10) {
        std::fprintf(
            stderr,
            "usage: geo_worldmap TOPOJSON SHAPES_TSV APP_DIR [PREVIEW_PNG [X Y SIZE SCALE [overlay]]]\n");
        return 2;
    }
    try {
        const geo::TopoJson topo = geo::TopoJson::load(argv[1]);
        const geo::ShapeCatalog catalog = geo::ShapeCatalog::load(argv[2]);
        const geo::MercatorProjection projection;
        const geo::WorldPainter painter(topo, catalog, projection);
        if (argc >= 9) {
            const geo::Vec2 origin{std::stod(argv[5]), std::stod(argv[6])};
            const double scale = std::stod(argv[8]);
            geo::WorldPainter::Image image = painter.paint(origin, std::stod(argv[7]), scale);
            if (argc == 10)
                overlay(image, geo::MapArtBuilder::build(topo, catalog, projection), origin, scale);
            savePng(image, argv[4]);
            return 0;
        }
        const std::filesystem::path appDir = argv[3];
        const double start = TILE_SIZE - TILE_OVERLAP;
        const geo::Vec2 origins[4] = {{0, 0}, {start, 0}, {0, start}, {start, start}};
        for (const auto& [scale, dir] : geo::TEXTURE_SCALES) {
            const std::filesystem::path out = appDir / "textures" / dir / "game";
            std::filesystem::create_directories(out);
            for (int t = 0; t < 4; ++t) {
                saveJpeg(painter.paint(origins[t], TILE_SIZE, scale),
                         (out / ("mappemonde_" + std::to_string(t) + ".jpg")).string());
            }
        }
        if (argc == 5) savePng(painter.paint({0, 0}, projection.width(), 1024 / projection.width()), argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geo_worldmap: %s\n", e.what());
        return 1;
    }
    return 0;
}
