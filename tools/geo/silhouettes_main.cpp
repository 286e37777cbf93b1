// geo_silhouettes TOPOJSON SHAPES_TSV APP_DIR
//
// Draws the silhouette of every country record, textures/{1x,0.5x}/game/countries/{name}_shape.png:
// the country's main land (its largest polygon and the islands close to it) as it looks on the
// map, in one colour with an Ink outline and a flat shadow, its longest side fitted to the
// picture size.
#include "MapArtBuilder.h"
#include "geo/MercatorProjection.h"
#include "PictureCanvas.h"
#include "PictureStyle.h"
#include "geo/PolygonMath.h"
#include "ShapeCatalog.h"
#include "TopoJson.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <stdexcept>

namespace {

namespace style = geo::PictureStyle;

constexpr double MIN_ISLAND_SHARE = 0.002;
constexpr std::size_t SMOOTH_BELOW_POINTS = 24;
// Countries best known by their mainland alone: their silhouette leaves the far parts out.
constexpr const char* MAINLAND_ONLY[] = {"united_states"};

// Corner cutting for outlines of very few points (a microstate at 1:50m is a handful of
// corners), so that blown up to the picture's size they read as land, not as a polygon.
geo::Ring smoothed(const geo::Ring& ring) {
    if (ring.size() >= SMOOTH_BELOW_POINTS) return ring;
    geo::Ring r = ring;
    for (int pass = 0; pass < 3; ++pass) {
        geo::Ring next;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const geo::Vec2 a = r[i], b = r[(i + 1) % r.size()];
            next.push_back({0.75 * a.x + 0.25 * b.x, 0.75 * a.y + 0.25 * b.y});
            next.push_back({0.25 * a.x + 0.75 * b.x, 0.25 * a.y + 0.75 * b.y});
        }
        r = std::move(next);
    }
    return r;
}

void trace(cairo_t* cr, const std::vector<geo::Polygon>& polygons) {
    for (const geo::Polygon& p : polygons) {
        for (const geo::Ring& original : p.rings) {
            const geo::Ring ring = smoothed(original);
            cairo_move_to(cr, ring[0].x, ring[0].y);
            for (std::size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x, ring[i].y);
            cairo_close_path(cr);
        }
    }
}

void drawSilhouette(const std::vector<geo::Polygon>& polygons, double scale, const std::string& path) {
    geo::Box box;
    for (const geo::Polygon& p : polygons) box.include(p.bounds);
    const double inner = style::PICTURE_SIZE - 2 * style::MARGIN - style::SHADOW_OFFSET;
    const double fit = inner / std::max(box.w, box.h);
    const double width = box.w * fit + 2 * style::MARGIN;
    const double height = box.h * fit + 2 * style::MARGIN + style::SHADOW_OFFSET;
    geo::PictureCanvas canvas(width, height, scale);
    cairo_t* cr = canvas.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const auto place = [&](double dy) {
        cairo_identity_matrix(cr);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, style::MARGIN, style::MARGIN + dy);
        cairo_scale(cr, fit, fit);
        cairo_translate(cr, -box.x, -box.y);
        cairo_new_path(cr);
        trace(cr, polygons);
        cairo_identity_matrix(cr);
        cairo_scale(cr, scale, scale);
    };
    // Flat shadow: the outlined shape, offset down.
    place(style::SHADOW_OFFSET);
    geo::PictureCanvas::setSource(cr, style::INK, style::SHADOW_ALPHA);
    cairo_set_line_width(cr, style::OUTLINE);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    // The outline first, twice as wide, so that the land painted over it leaves it outside: small
    // islands keep their colour instead of turning into ink dots.
    place(0);
    geo::PictureCanvas::setSource(cr, style::INK);
    cairo_set_line_width(cr, style::OUTLINE);
    cairo_stroke_preserve(cr);
    // The land: a soft vertical gradient.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, style::MARGIN, 0, style::MARGIN + box.h * fit);
    const auto stop = [&](double at, std::uint32_t c, double towardsWhite) {
        const auto ch = [&](int shift) {
            const double v = ((c >> shift) & 0xff) / 255.0;
            return v + (1 - v) * towardsWhite;
        };
        cairo_pattern_add_color_stop_rgb(gradient, at, ch(16), ch(8), ch(0));
    };
    stop(0, style::LAND, 0.35);
    stop(0.6, style::LAND, 0);
    stop(1, style::LAND_DARK, 0);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    canvas.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: geo_silhouettes TOPOJSON SHAPES_TSV APP_DIR\n");
        return 2;
    }
    try {
        const geo::TopoJson topo = geo::TopoJson::load(argv[1]);
        const geo::ShapeCatalog catalog = geo::ShapeCatalog::load(argv[2]);
        const geo::MercatorProjection projection;
        const geo::MapArt art = geo::MapArtBuilder::build(topo, catalog, projection);
        const std::filesystem::path appDir = argv[3];
        for (const geo::ShapeCatalog::Entry& e : catalog.entries()) {
            if (!e.isCountry()) continue;
            const geo::CountryShape* shape = art.find(e.name);
            const bool mainland = std::find(std::begin(MAINLAND_ONLY), std::end(MAINLAND_ONLY), e.name) !=
                                  std::end(MAINLAND_ONLY);
            const std::vector<std::size_t> cluster =
                geo::MapArtBuilder::mainCluster(shape->polygons, mainland ? 0.05 : 1);
            double mainArea = 0;
            for (std::size_t i : cluster) mainArea = std::max(mainArea, geo::polygonArea(shape->polygons[i]));
            // Islets too small to see at the picture's size only blur the outline.
            std::vector<geo::Polygon> land;
            for (std::size_t i : cluster) {
                if (geo::polygonArea(shape->polygons[i]) >= MIN_ISLAND_SHARE * mainArea)
                    land.push_back(shape->polygons[i]);
            }
            for (const auto& [scale, dir] : geo::TEXTURE_SCALES) {
                drawSilhouette(
                    land, scale,
                    (appDir / "textures" / dir / "game" / "countries" / (e.name + "_shape.png")).string());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geo_silhouettes: %s\n", e.what());
        return 1;
    }
    return 0;
}
