/*
 * Turns each catalogue entry into a country shape: its outlines are looked up in the topology,
 * projected from degrees to map units and gathered into one polygon list. From that list come the
 * overall bounds, the focus bounds of the main land and, for very small shapes, the touch discs.
 * The focus bounds must be ready before the discs, which depend on them. Touch sizes are set in
 * stage units and converted through the base view scale.
 */
#include "MapArtBuilder.h"

#include "geo/MercatorProjection.h"
#include "geo/PolygonMath.h"
#include "ShapeCatalog.h"
#include "TopoJson.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace geo {

namespace {

constexpr double STAGE_WIDTH = 1024;
constexpr double STAGE_HEIGHT = 768;
constexpr double LATITUDE_VERTICAL_LIMIT = -83;
// A polygon joins the main land when its box is nearer than this share of the main polygon's
// diagonal to the box of a polygon already taken.
constexpr double CLUSTER_REACH = 0.3;
// Floor for the reach in map units, so that a tiny main island still gathers its close neighbours.
constexpr double CLUSTER_MIN_REACH = 4;

// Distance between the nearest edges of two boxes, 0 when they touch or overlap. Spans 0 to 10 and
// 13 to 15 give dx = 3; with dy = 4 the gap is 5.
double boxGap(const Box& a, const Box& b) {
    const double dx = std::max({0.0, a.x - (b.x + b.w), b.x - (a.x + a.w)});
    const double dy = std::max({0.0, a.y - (b.y + b.h), b.y - (a.y + a.h)});
    return std::hypot(dx, dy);
}

// An empty result means the shape needs no touch discs. The limit is on total land, so a long
// chain of tiny islands still gets them; with d at 40 stage units it is 10 x 10 = 100 square
// units.
std::vector<Disc> hitboxFor(const std::vector<Polygon>& polygons, const Box& focus, double totalArea) {
    const double d = MapArtBuilder::hitboxDiameter();
    const double r = d / 2;
    // Less land than a square a quarter of the touch area wide: too small to hit at the base view.
    if (totalArea >= (d / 4) * (d / 4)) return {};
    // When the main land fits under one disc, that disc is centred on the whole group rather than
    // on its largest island.
    const bool compact = std::max(focus.w, focus.h) < d;
    std::vector<Disc> discs;
    if (compact) discs.push_back({focus.center(), r});
    // Far islands of a small state get discs of their own, biggest islands first.
    std::vector<std::size_t> order(polygons.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return polygonArea(polygons[a]) > polygonArea(polygons[b]);
    });
    for (std::size_t i : order) {
        const Vec2 c = polygons[i].bounds.center();
        const bool covered = std::any_of(discs.begin(), discs.end(), [&](const Disc& disc) {
            // Being inside a disc near its rim is not enough: with r at 20 stage units, an island
            // centre 15 or more away from every disc gets its own.
            return std::hypot(c.x - disc.center.x, c.y - disc.center.y) < r * 0.75;
        });
        if (!covered) discs.push_back({c, r});
    }
    return discs;
}

}  // namespace

double MapArtBuilder::baseViewScale() {
    const MercatorProjection projection;
    // The smaller ratio is taken so that the map fits the stage in both directions.
    const double fit = std::min(STAGE_WIDTH / projection.width(), STAGE_HEIGHT / projection.height());
    const double y83 = projection.toLocal(0, LATITUDE_VERTICAL_LIMIT).y * fit;
    const double bottom = projection.height() * fit;
    return fit + (bottom - y83) / y83;
}

double MapArtBuilder::hitboxDiameter() {
    // Dividing by stage units per map unit gives map units: at a scale of 2, the 40 stage units
    // become 20.
    return HITBOX_STAGE_SIZE / baseViewScale();
}

std::vector<Polygon> MapArtBuilder::project(const std::vector<Polygon>& degrees,
                                            const MercatorProjection& projection) {
    std::vector<Polygon> out;
    out.reserve(degrees.size());
    for (const Polygon& p : degrees) {
        Polygon q;
        for (const Ring& ring : p.rings) {
            Ring r;
            r.reserve(ring.size());
            for (const Vec2& v : ring) r.push_back(projection.toLocal(v.x, v.y));
            q.rings.push_back(std::move(r));
        }
        // The first ring is the outer one and decides the bounds, so each polygon passed in must
        // have at least one ring.
        q.bounds = ringBounds(q.rings.front());
        out.push_back(std::move(q));
    }
    return out;
}

std::vector<std::size_t> MapArtBuilder::mainCluster(const std::vector<Polygon>& polygons, double reachScale) {
    if (polygons.empty()) return {};
    std::size_t main = 0;
    for (std::size_t i = 1; i < polygons.size(); ++i) {
        if (polygonArea(polygons[i]) > polygonArea(polygons[main])) main = i;
    }
    const Box& mb = polygons[main].bounds;
    // A main box of 30 x 40 has a diagonal of 50 and reaches 15 units; one of 3 x 4 would reach
    // only 1.5 and is raised to 4.
    const double reach = std::max(CLUSTER_MIN_REACH, reachScale * CLUSTER_REACH * std::hypot(mb.w, mb.h));
    std::vector<bool> taken(polygons.size(), false);
    std::vector<std::size_t> cluster{main};
    taken[main] = true;
    // The cluster grows while it is walked, so islands can join through other islands. An index is
    // used because push_back may move the elements.
    for (std::size_t k = 0; k < cluster.size(); ++k) {
        const Box& b = polygons[cluster[k]].bounds;
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            if (!taken[i] && boxGap(b, polygons[i].bounds) < reach) {
                taken[i] = true;
                cluster.push_back(i);
            }
        }
    }
    // Polygons were added in the order they were reached; sorting restores the order of the input.
    std::sort(cluster.begin(), cluster.end());
    return cluster;
}

MapArt MapArtBuilder::build(const TopoJson& topo, const ShapeCatalog& catalog,
                            const MercatorProjection& projection) {
    MapArt art(projection.width(), projection.height());
    for (const ShapeCatalog::Entry& entry : catalog.entries()) {
        CountryShape shape;
        shape.name = entry.name;
        for (const std::string& outline : entry.outlines) {
            const TopoJson::Geometry* g = topo.find(outline);
            if (!g)
                throw std::runtime_error("shape \"" + entry.name + "\": no outline named \"" + outline +
                                         "\"");
            for (Polygon& p : project(topo.polygons(*g), projection)) shape.polygons.push_back(std::move(p));
        }
        if (shape.polygons.empty()) throw std::runtime_error("shape \"" + entry.name + "\" has no polygon");
        double area = 0;
        // Bounds and area cover every polygon of all the entry's outlines, far islands included,
        // while the focus bounds below take the main cluster alone.
        for (const Polygon& p : shape.polygons) {
            shape.bounds.include(p.bounds);
            area += polygonArea(p);
        }
        for (std::size_t i : mainCluster(shape.polygons)) shape.focusBounds.include(shape.polygons[i].bounds);
        shape.hitbox = hitboxFor(shape.polygons, shape.focusBounds, area);
        art.add(std::move(shape));
    }
    return art;
}

}  // namespace geo
