/*
 * Turns the arcs shared in the topology into a neighbour graph of regions and colours that graph
 * greedily. The constructor works in stages that depend on each other: regions are numbered, each
 * geometry gets its region, each arc collects the regions that use it, and only then are
 * neighbours linked. Colouring changes nothing in the graph, so it can be repeated with other
 * colour counts or skip lists.
 */
#include "BorderGraph.h"

#include "ShapeCatalog.h"
#include "TopoJson.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace geo {

BorderGraph::BorderGraph(const TopoJson& topo, const ShapeCatalog& catalog) {
    std::map<std::string, int> regionOfOutline;
    for (const ShapeCatalog::Entry& e : catalog.entries()) {
        for (const std::string& outline : e.outlines)
            regionOfOutline[outline] = static_cast<int>(_regions.size());
        // Pushed for every entry, matched by a geometry or not, so region i is catalogue entry i;
        // regions without a shape are numbered after these.
        _regions.push_back({e.name, true, {}, {}});
    }
    const auto& geometries = topo.geometries();
    for (std::size_t g = 0; g < geometries.size(); ++g) {
        auto it = regionOfOutline.find(geometries[g].name);
        int region;
        if (it != regionOfOutline.end()) {
            region = it->second;
        } else {
            region = static_cast<int>(_regions.size());
            _regions.push_back({geometries[g].name, false, {}, {}});
        }
        _regions[region].geometries.push_back(static_cast<int>(g));
        _regionOfGeometry.push_back(region);
    }
    _arcRegions.resize(topo.arcs().size());
    for (std::size_t g = 0; g < geometries.size(); ++g) {
        for (const auto& polygon : geometries[g].polygons) {
            for (const auto& ring : polygon) {
                // A negative reference means the arc is walked backwards, and ~a is its index: -1
                // is arc 0, -3 is arc 2.
                for (int a : ring) _arcRegions[a >= 0 ? a : ~a].push_back(_regionOfGeometry[g]);
            }
        }
    }
    const auto link = [this](int a, int b) {
        // Outlines merged into one shape can share an inner border, which must not make the region
        // its own neighbour.
        if (a == b) return;
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            auto& list = _regions[from].neighbours;
            if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
        }
    };
    for (const auto& users : _arcRegions) {
        if (users.size() == 2) link(users[0], users[1]);
    }
    // Regions whose outlines only meet at a point (a quadripoint) end arcs at that point.
    std::map<std::pair<double, double>, std::set<int>> atPoint;
    const auto& arcs = topo.arcs();
    for (std::size_t a = 0; a < arcs.size(); ++a) {
        if (arcs[a].empty()) continue;
        // Exact doubles work as keys here because TopoJson computes every point from integer
        // positions with one formula, so a shared end has equal coordinates in each arc.
        for (const Vec2& end : {arcs[a].front(), arcs[a].back()}) {
            for (int r : _arcRegions[a]) atPoint[{end.x, end.y}].insert(r);
        }
    }
    for (const auto& [point, regions] : atPoint) {
        for (int a : regions)
            for (int b : regions) link(a, b);
    }
}

std::vector<int> BorderGraph::landColours() const {
    std::vector<bool> ice;
    for (const Region& r : _regions) ice.push_back(!r.isShape && r.name == "Antarctica");
    return colour(LAND_COLOURS, ice);
}

std::vector<int> BorderGraph::colour(int colours, const std::vector<bool>& skip) const {
    std::vector<int> order(_regions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Ties stay in catalogue order, so the colours are stable from build to build.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return _regions[a].neighbours.size() > _regions[b].neighbours.size();
    });
    // -1 stands for both "not coloured yet" and "skipped"; neighbours in either state block no
    // colour.
    std::vector<int> chosen(_regions.size(), -1);
    std::vector<int> uses(colours, 0);
    for (int r : order) {
        if (skip[r]) continue;
        std::vector<int> taken(colours, 0);
        for (int n : _regions[r].neighbours) {
            if (chosen[n] >= 0) ++taken[chosen[n]];
        }
        int best = 0;
        for (int c = 1; c < colours; ++c) {
            // A free colour beats a taken one; then the one fewest neighbours have; then the least used.
            const auto key = [&](int k) { return std::make_pair(taken[k], uses[k]); };
            if (key(c) < key(best)) best = c;
        }
        chosen[r] = best;
        ++uses[best];
    }
    return chosen;
}

}  // namespace geo
