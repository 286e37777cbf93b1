/*
 * Loads a quantised TopoJSON file into arcs of points and geometries that refer to arcs by number,
 * then rebuilds polygons in degrees on request. Loading decodes the arcs first, because the
 * references of each geometry are checked against their count. Neighbouring geometries refer to
 * the same arc, so their common border has identical points on both sides. Rebuilt polygons pass
 * through the antimeridian cut, so one stored polygon can come back as several pieces.
 */
#include "TopoJson.h"

#include "AntimeridianCut.h"
#include "geo/PolygonMath.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace geo {

namespace {

std::vector<std::vector<int>> readRings(const nlohmann::json& rings) {
    std::vector<std::vector<int>> out;
    for (const auto& ring : rings) out.push_back(ring.get<std::vector<int>>());
    return out;
}

}  // namespace

TopoJson TopoJson::load(const std::string& path, const std::string& objectName) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    TopoJson topo;
    try {
        const nlohmann::json doc = nlohmann::json::parse(in);
        const auto& transform = doc.at("transform");
        const double sx = transform.at("scale").at(0).get<double>();
        const double sy = transform.at("scale").at(1).get<double>();
        const double tx = transform.at("translate").at(0).get<double>();
        const double ty = transform.at("translate").at(1).get<double>();
        for (const auto& arc : doc.at("arcs")) {
            std::vector<Vec2> points;
            // Each entry is a step from the previous point. Steps (10, 5) and (3, -2) give
            // positions (10, 5) and (13, 3); with sx = 0.5 and tx = -180 the longitudes are -175
            // and -173.5. Summing as integers keeps rounding errors from building up, so shared
            // points stay equal.
            long long x = 0, y = 0;
            for (const auto& delta : arc) {
                x += delta.at(0).get<long long>();
                y += delta.at(1).get<long long>();
                points.push_back({static_cast<double>(x) * sx + tx, static_cast<double>(y) * sy + ty});
            }
            topo._arcs.push_back(std::move(points));
        }
        const int arcCount = static_cast<int>(topo._arcs.size());
        for (const auto& g : doc.at("objects").at(objectName).at("geometries")) {
            Geometry geometry;
            // A geometry without a name is kept with an empty one, so its arcs still count.
            if (g.contains("properties") && g["properties"].contains("name")) {
                geometry.name = g["properties"]["name"].get<std::string>();
            }
            const std::string type = g.at("type").get<std::string>();
            if (type == "Polygon") {
                geometry.polygons.push_back(readRings(g.at("arcs")));
            } else if (type == "MultiPolygon") {
                for (const auto& polygon : g.at("arcs")) geometry.polygons.push_back(readRings(polygon));
            } else {
                // Other types have no area and are left out, so geometry indexes count only the
                // ones kept here.
                continue;
            }
            for (const auto& polygon : geometry.polygons) {
                for (const auto& ring : polygon) {
                    for (int a : ring) {
                        // Checking both directions here lets later code index the arcs without a
                        // check of its own.
                        const int index = a >= 0 ? a : ~a;
                        if (index >= arcCount) {
                            throw std::runtime_error("geometry \"" + geometry.name +
                                                     "\" names a missing arc");
                        }
                    }
                }
            }
            topo._geometries.push_back(std::move(geometry));
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": not a usable TopoJSON file: " + e.what());
    } catch (const std::runtime_error& e) {
        // The JSON library's exceptions do not derive from std::runtime_error, so both handlers
        // are needed; this one adds the path to the missing-arc error above.
        throw std::runtime_error(path + ": " + e.what());
    }
    return topo;
}

// Names are not checked for duplicates; the first geometry with the name is returned.
const TopoJson::Geometry* TopoJson::find(std::string_view name) const {
    for (const Geometry& g : _geometries) {
        if (g.name == name) return &g;
    }
    return nullptr;
}

std::vector<Polygon> TopoJson::polygons(const Geometry& geometry) const {
    std::vector<Polygon> out;
    for (const auto& rings : geometry.polygons) {
        Polygon polygon;
        for (const auto& arcRefs : rings) {
            Ring ring;
            for (int a : arcRefs) {
                // A reversed arc is read from its far end: with n = 4, i = 0 reads point 3.
                const auto& arc = _arcs[a >= 0 ? a : ~a];
                const std::size_t n = arc.size();
                // Consecutive arcs share their end point; keep it once.
                for (std::size_t i = ring.empty() ? 0 : 1; i < n; ++i)
                    ring.push_back(arc[a >= 0 ? i : n - 1 - i]);
            }
            // Rings are closed implicitly, from the last point back to the first, so the repeated
            // closing point would add an edge of zero length.
            if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) {
                ring.pop_back();
            }
            // Rings without area (a run of points along a pole) carry nothing.
            if (ring.size() >= 3 && ringArea(ring) > 1e-9) polygon.rings.push_back(std::move(ring));
        }
        // Everything below needs a first ring, so a polygon whose rings were all dropped ends
        // here.
        if (polygon.rings.empty()) continue;
        polygon.bounds = ringBounds(polygon.rings.front());
        for (Polygon& piece : AntimeridianCut::cut(polygon)) out.push_back(std::move(piece));
    }
    return out;
}

// Counts references in either direction in one slot: a border used as 4 by one geometry and as -5
// by its neighbour gives uses[4] == 2.
std::vector<int> TopoJson::arcUses() const {
    std::vector<int> uses(_arcs.size(), 0);
    for (const Geometry& g : _geometries) {
        for (const auto& polygon : g.polygons) {
            for (const auto& ring : polygon) {
                for (int a : ring) ++uses[a >= 0 ? a : ~a];
            }
        }
    }
    return uses;
}

}  // namespace geo
