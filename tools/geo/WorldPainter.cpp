/*
 * Prepares the country shapes once and then paints square pieces of the map from them. The
 * constructor projects each region's polygons, sorts the arcs into coast and border strokes, and
 * ends with buildFields, which rasterises the finished regions into distance grids. paint only
 * reads this state, so it can be called again for other origins and scales. It works upwards in
 * layers: sea, graticule, shaded land, borders, coasts. Colours and noise are computed from
 * map-local coordinates, not from pixel positions, so pieces painted with different origins
 * continue one another.
 */
#include "WorldPainter.h"

#include "AntimeridianCut.h"
#include "BorderGraph.h"
#include "DistanceField.h"
#include "MapArtBuilder.h"
#include "geo/MercatorProjection.h"
#include "ShapeCatalog.h"
#include "TopoJson.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace geo {

namespace {

// Soft land colours; neighbouring countries never share one.
constexpr std::uint32_t LAND_PALETTE[] = {0xFFE28F, 0xA9DE8C, 0xFFB3A3, 0xCDB6F2, 0xFFC78C, 0x9ED9CF};
// Given to regions whose colour number is negative, in place of a palette entry.
constexpr std::uint32_t ICE = 0xF2FAFF;
constexpr std::uint32_t SHALLOW = 0x8FD8F2;
constexpr std::uint32_t SEA = 0x5BC0EB;
constexpr std::uint32_t DEEP = 0x2E86C1;
constexpr std::uint32_t INK = 0x2B2A4C;
// Grid of the distance fields over the whole map.
constexpr int FIELD_SIZE = 2048;
// Widths in map-local units.
constexpr double BORDER_WIDTH = 1.1;
constexpr double COAST_WIDTH = 1.5;
constexpr double GRATICULE_WIDTH = 1.0;

// Channels run from 0 to 1 and are not multiplied by alpha; pack does that at the end.
struct Rgb {
    double r, g, b;
};

Rgb rgb(std::uint32_t c) {
    return {((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Eases from 0 at e0 to 1 at e1, flat at both ends so that no edge shows where a blend starts or
// stops. With 0 and 24, x = 6 gives t = 0.25 and a result of 0.156, while x = 12 gives 0.5.
double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
// Multiplies the colour by alpha before rounding, as cairo's ARGB32 format expects. ch(1) yields
// the alpha byte itself, because 1 * alpha is alpha.
std::uint32_t pack(Rgb c, double alpha = 1) {
    const auto ch = [&](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v * alpha, 0.0, 1.0) * 255));
    };
    return (ch(1) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// Smooth value noise in [-1, 1], deterministic.
double hashNoise(long long x, long long y) {
    // Negative coordinates wrap to large unsigned values, which is well defined, so lattice points
    // left of or above the origin hash like the others.
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<double>(h & 0xffffff) / 0x7fffff - 1.0;
}
double valueNoise(double x, double y) {
    // floor, unlike a plain cast, rounds -0.5 down to -1, so the cells stay equally wide across
    // zero.
    const double fx = std::floor(x), fy = std::floor(y);
    const long long ix = static_cast<long long>(fx), iy = static_cast<long long>(fy);
    double tx = x - fx, ty = y - fy;
    // Easing the fractions makes the slope zero at lattice points, which hides the grid that plain
    // linear blending would show.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = hashNoise(ix, iy), b = hashNoise(ix + 1, iy);
    const double c = hashNoise(ix, iy + 1), d = hashNoise(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
// The weights add up to 1, so the sum keeps the range of valueNoise. The shift of 100 keeps the
// coarse and the fine noise from reading the same lattice points near the origin.
double grain(double x, double y) {
    return 0.6 * valueNoise(x / 23.0, y / 23.0) + 0.4 * valueNoise(x / 5.0 + 100, y / 5.0 + 100);
}

// Only appends to the current path; the caller fills it. Holes stay open only under the even-odd
// rule, which the caller has to set. Each ring needs at least one point.
void tracePolygons(cairo_t* cr, const std::vector<Polygon>& polygons) {
    for (const Polygon& p : polygons) {
        for (const Ring& ring : p.rings) {
            cairo_move_to(cr, ring[0].x, ring[0].y);
            for (std::size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x, ring[i].y);
            cairo_close_path(cr);
        }
    }
}

// Three passes of a separable box blur (close to a gaussian), wrapping sideways like the globe.
void blur(std::vector<float>& field, int size, int radius) {
    std::vector<float> tmp(field.size());
    const float norm = 1.0f / (2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < size; ++y) {
            const float* row = field.data() + static_cast<std::size_t>(y) * size;
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += row[(k + size) % size];
            for (int x = 0; x < size; ++x) {
                tmp[static_cast<std::size_t>(y) * size + x] = sum * norm;
                sum += row[(x + radius + 1) % size] - row[(x - radius + size) % size];
            }
        }
        // The poles do not wrap: beyond the top and bottom the edge row is repeated.
        for (int x = 0; x < size; ++x) {
            float sum = 0;
            const auto at = [&](int y) {
                return tmp[static_cast<std::size_t>(std::clamp(y, 0, size - 1)) * size + x];
            };
            for (int k = -radius; k <= radius; ++k) sum += at(k);
            for (int y = 0; y < size; ++y) {
                field[static_cast<std::size_t>(y) * size + x] = sum * norm;
                sum += at(y + radius + 1) - at(y - radius);
            }
        }
    }
}

// Absolute values let either side of the map count, and the small tolerance absorbs rounding in
// the longitudes.
bool onSeam(Vec2 a, Vec2 b) {
    return std::abs(a.x) >= 179.999 && std::abs(b.x) >= 179.999;
}

}  // namespace

WorldPainter::WorldPainter(const TopoJson& topo, const ShapeCatalog& catalog,
                           const MercatorProjection& projection)
    : _mapSize(projection.width()) {
    const BorderGraph graph(topo, catalog);
    // A colour number from the graph indexes the palette directly, so both must have the same
    // length.
    static_assert(std::size(LAND_PALETTE) == BorderGraph::LAND_COLOURS);
    const std::vector<int> colours = graph.landColours();
    for (std::size_t r = 0; r < graph.regions().size(); ++r) {
        Region region;
        region.colour = colours[r] < 0 ? ICE : LAND_PALETTE[colours[r]];
        for (int g : graph.regions()[r].geometries) {
            for (Polygon& p : MapArtBuilder::project(topo.polygons(topo.geometries()[g]), projection)) {
                region.polygons.push_back(std::move(p));
            }
        }
        _regions.push_back(std::move(region));
    }

    // Coasts (arcs used once) and borders between two different regions (arcs used twice).
    for (std::size_t a = 0; a < topo.arcs().size(); ++a) {
        // An arc used twice by the same region lies inside it and is dropped, as is one that no
        // region uses.
        const auto& users = graph.arcRegions(static_cast<int>(a));
        const bool coast = users.size() == 1;
        const bool border = users.size() == 2 && users[0] != users[1];
        if (!coast && !border) continue;
        for (const std::vector<Vec2>& piece : AntimeridianCut::cutLine(topo.arcs()[a])) {
            Stroke stroke{{}, coast};
            for (std::size_t i = 0; i < piece.size(); ++i) {
                // Outlines that end on the 180th meridian are closed along it; that is no coast.
                if (i > 0 && onSeam(piece[i - 1], piece[i])) {
                    // Ends the line before the seam segment and starts a new one after it. For A,
                    // S1, S2, B with S1 and S2 on the seam, this stores A-S1 and later S2-B. Runs
                    // of a single point are dropped, so each stored stroke has at least two
                    // points, which paint relies on.
                    if (stroke.points.size() > 1) _strokes.push_back(stroke);
                    stroke.points.clear();
                }
                stroke.points.push_back(projection.toLocal(piece[i].x, piece[i].y));
            }
            if (stroke.points.size() > 1) _strokes.push_back(std::move(stroke));
        }
    }
    // Must come last, since it rasterises _regions.
    buildFields();
}

// Draws the land as a coverage mask, turns it into a yes/no grid and derives the distances from
// that. The mask is drawn with cairo's default source, which is opaque, so a byte holds how much
// of its cell is land.
void WorldPainter::buildFields() {
    _fieldSize = FIELD_SIZE;
    _fieldCell = _mapSize / FIELD_SIZE;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, _fieldSize, _fieldSize);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 1 / _fieldCell, 1 / _fieldCell);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const Region& region : _regions) {
        tracePolygons(cr, region.polygons);
        // Filled region by region, because under the even-odd rule overlapping regions in one path
        // would cancel out. A cell split evenly between two neighbours gets 0.5 and then 0.5 + 0.5
        // * 0.5 = 0.75, which passes the threshold of 128, so shared borders do not turn into sea.
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so they are addressed by stride and not by width.
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> land(static_cast<std::size_t>(_fieldSize) * _fieldSize);
    for (int y = 0; y < _fieldSize; ++y) {
        for (int x = 0; x < _fieldSize; ++x)
            land[static_cast<std::size_t>(y) * _fieldSize + x] = data[y * stride + x] >= 128;
    }
    cairo_surface_destroy(surface);
    _seaDistance = DistanceField::compute(land, _fieldSize, _fieldSize, false);
    _landDistance = DistanceField::compute(land, _fieldSize, _fieldSize, true);
    // Converts cells to map-local units. The copy for the blur is taken afterwards, so that the
    // thresholds in paint mean the same unit for both sea fields.
    for (float& d : _seaDistance) d = static_cast<float>(d * _fieldCell);
    for (float& d : _landDistance) d = static_cast<float>(d * _fieldCell);
    _seaDepth = _seaDistance;
    blur(_seaDepth, _fieldSize, 28);
}

float WorldPainter::sampleField(const std::vector<float>& field, double x, double y) const {
    // Values belong to cell centres, hence the half-cell shift. The upper limit of 2046.999 keeps
    // ix + 1 at 2047, the last valid index. Points outside the map take the value at its edge.
    const double fx = std::clamp(x / _fieldCell - 0.5, 0.0, _fieldSize - 1.001);
    const double fy = std::clamp(y / _fieldCell - 0.5, 0.0, _fieldSize - 1.001);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = fx - ix, ty = fy - iy;
    const auto at = [&](int cx, int cy) { return field[static_cast<std::size_t>(cy) * _fieldSize + cx]; };
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return static_cast<float>(top + (bottom - top) * ty);
}

WorldPainter::Image WorldPainter::paint(Vec2 origin, double size, double pixelScale) const {
    const int px = static_cast<int>(std::lround(size * pixelScale));
    cairo_surface_t* sea = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_surface_t* land = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    // Cairo reports a failed allocation through the surface's status, not through a null pointer.
    if (cairo_surface_status(sea) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(land) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot allocate a picture of " + std::to_string(px) + " pixels");
    }
    // Samples at pixel centres: at 2 pixels per unit, pixel 0 lies 0.25 units from the origin.
    const auto localOf = [&](int i) { return (i + 0.5) / pixelScale; };

    // The sea, pixel by pixel: shallow near the coasts, deep far from them, two faint ripples.
    {
        cairo_surface_flush(sea);
        auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(sea));
        const int stride = cairo_image_surface_get_stride(sea) / 4;
        const Rgb shallow = rgb(SHALLOW), mid = rgb(SEA), deep = rgb(DEEP), white{1, 1, 1};
        for (int j = 0; j < px; ++j) {
            const double y = origin.y + localOf(j);
            for (int i = 0; i < px; ++i) {
                const double x = origin.x + localOf(i);
                const double d = sampleField(_seaDistance, x, y);
                const double depth = sampleField(_seaDepth, x, y);
                // The exact distance drives the change near the shore and the blurred one the
                // change to deep water, which hides the creases of the distance field far out. A
                // depth of 69 is halfway between 18 and 120, giving 0.5 * 0.8 = 0.4 of the deep
                // colour.
                Rgb c = mix(shallow, mid, smoothstep(0, 24, d));
                c = mix(c, deep, smoothstep(18, 120, depth) * 0.8);
                // Two white rings, 7 and 14 units off the coast. The inner one falls from 0.35 to
                // about 0.13 at 1.1 units from its centre.
                const double ripple = 0.35 * std::exp(-std::pow((d - 7) / 1.1, 2)) +
                                      0.2 * std::exp(-std::pow((d - 14) / 1.1, 2));
                c = mix(c, white, ripple);
                const double n =
                    0.5 * valueNoise(x / 90.0, y / 90.0) + 0.5 * valueNoise(x / 17.0 + 40, y / 17.0);
                c = mix(c, n > 0 ? white : Rgb{0, 0, 0}, std::abs(n) * 0.025);
                data[j * stride + i] = pack(c);
            }
        }
        // Cairo has to be told about pixels written directly before it draws on the surface again.
        cairo_surface_mark_dirty(sea);
    }

    cairo_t* cr = cairo_create(sea);
    cairo_scale(cr, pixelScale, pixelScale);
    // From here on paths and line widths are in map-local units, with origin at the top-left pixel
    // corner.
    cairo_translate(cr, -origin.x, -origin.y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A faint graticule every 30 degrees, under the land.
    {
        const MercatorProjection projection(_mapSize, _mapSize);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
        cairo_set_line_width(cr, GRATICULE_WIDTH);
        for (int lon = -150; lon <= 150; lon += 30) {
            // Only x is used here, so the latitude passed in does not matter; the parallels below
            // likewise use only y.
            cairo_move_to(cr, projection.toLocal(lon, 85).x, 0);
            cairo_line_to(cr, projection.toLocal(lon, 85).x, _mapSize);
        }
        for (int lat = -60; lat <= 60; lat += 30) {
            cairo_move_to(cr, 0, projection.toLocal(0, lat).y);
            cairo_line_to(cr, _mapSize, projection.toLocal(0, lat).y);
        }
        // One stroke for the whole grid, so the translucent lines do not brighten where they
        // cross.
        cairo_stroke(cr);
    }

    // The land on its own layer, so that it can be shaded before it is laid on the sea.
    {
        cairo_t* lc = cairo_create(land);
        cairo_scale(lc, pixelScale, pixelScale);
        cairo_translate(lc, -origin.x, -origin.y);
        cairo_set_fill_rule(lc, CAIRO_FILL_RULE_EVEN_ODD);
        for (const Region& region : _regions) {
            const Rgb c = rgb(region.colour);
            cairo_set_source_rgb(lc, c.r, c.g, c.b);
            tracePolygons(lc, region.polygons);
            cairo_fill(lc);
        }
        cairo_destroy(lc);
        cairo_surface_flush(land);
        auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(land));
        const int stride = cairo_image_surface_get_stride(land) / 4;
        for (int j = 0; j < px; ++j) {
            const double y = origin.y + localOf(j);
            for (int i = 0; i < px; ++i) {
                std::uint32_t& p = data[j * stride + i];
                // Untouched pixels are fully transparent and stay so.
                if ((p >> 24) == 0) continue;
                const double x = origin.x + localOf(i);
                const double d = sampleField(_landDistance, x, y);
                // A soft inner shade along the coast and a paper grain.
                const double shade = 1 - 0.13 * std::exp(-d / 6.0) + 0.035 * grain(x, y);
                const auto scale = [&](int shift) {
                    const double v = ((p >> shift) & 0xff) * shade;
                    // A premultiplied channel may not exceed its alpha. On an edge pixel with
                    // alpha 128, a channel of 128 shaded by 1.02 would reach 130 and is held at
                    // 128.
                    return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(p >> 24)))
                           << shift;
                };
                p = (p & 0xff000000u) | scale(16) | scale(8) | scale(0);
            }
        }
        cairo_surface_mark_dirty(land);
    }
    cairo_save(cr);
    // The layer already has the picture's pixel size, so it is laid on one to one; under the map
    // transform it would be scaled and shifted a second time.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, land, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);

    // Borders first, coastlines over them.
    const Rgb ink = rgb(INK);
    for (bool coast : {false, true}) {
        cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, coast ? 0.62 : 0.45);
        // Never thinner than about a pixel, so that the half-scale picture keeps clear lines.
        const double minPixels = coast ? 1.0 : 0.8;
        // At half scale the minimum wins: a coast is max(1.5, 1 / 0.5) = 2 units wide, which is
        // one pixel. At full scale the constants apply.
        cairo_set_line_width(cr, std::max(coast ? COAST_WIDTH : BORDER_WIDTH, minPixels / pixelScale));
        for (const Stroke& s : _strokes) {
            if (s.coast != coast) continue;
            cairo_move_to(cr, s.points[0].x, s.points[0].y);
            for (std::size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr, s.points[i].x, s.points[i].y);
        }
        // Stroking all lines together keeps translucent ink from darkening where strokes meet, and
        // clears the path for the next round.
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(sea);

    Image image;
    image.width = px;
    image.height = px;
    image.pixels.resize(static_cast<std::size_t>(px) * px);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(sea));
    const int stride = cairo_image_surface_get_stride(sea) / 4;
    // Copies row by row to leave out any stride padding. The surface owns these pixels, so it is
    // destroyed only afterwards.
    for (int j = 0; j < px; ++j)
        std::copy(data + j * stride, data + j * stride + px,
                  image.pixels.begin() + static_cast<std::ptrdiff_t>(j) * px);
    cairo_surface_destroy(land);
    cairo_surface_destroy(sea);
    return image;
}

}  // namespace geo
