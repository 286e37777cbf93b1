/*
 * Plane geometry for boxes, rings and polygons. The ring loops pair point i with its predecessor
 * j, starting from the last point, so the closing edge is covered without repeating a point; an
 * empty ring runs no iteration.
 */
#include "geo/PolygonMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace geo {

void Box::include(Vec2 p) {
    // An empty box has no usable corner, so the first point replaces it with a box of zero size,
    // which counts as non-empty.
    if (empty()) {
        *this = {p.x, p.y, 0, 0};
        return;
    }
    // The far edges are computed before x and y move. For x = 0, w = 10, adding -5 gives x = -5
    // and w = 15.
    const double x2 = std::max(x + w, p.x);
    const double y2 = std::max(y + h, p.y);
    x = std::min(x, p.x);
    y = std::min(y, p.y);
    w = x2 - x;
    h = y2 - y;
}

void Box::include(const Box& b) {
    if (b.empty()) return;
    include(Vec2{b.x, b.y});
    include(Vec2{b.x + b.w, b.y + b.h});
}

double ringArea(const Ring& ring) {
    double a = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        a += (ring[j].x - ring[i].x) * (ring[j].y + ring[i].y);
    }
    // The sign of the sum depends on the winding direction; dropping it lets rings run either way.
    return std::abs(a / 2);
}

double polygonArea(const Polygon& polygon) {
    double a = 0;
    for (std::size_t i = 0; i < polygon.rings.size(); ++i) {
        a += (i == 0 ? 1 : -1) * ringArea(polygon.rings[i]);
    }
    return std::max(a, 0.0);
}

Box ringBounds(const Ring& ring) {
    Box b;
    for (const Vec2& p : ring) b.include(p);
    return b;
}

bool polygonContains(const Polygon& polygon, Vec2 p) {
    if (!polygon.bounds.contains(p)) return false;
    bool inside = false;
    for (const Ring& ring : polygon.rings) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vec2& a = ring[i];
            const Vec2& b = ring[j];
            // Counts edges crossed by a ray towards larger x. The strict test on both ends counts
            // a shared vertex once and skips horizontal edges, so the division never meets a zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

double distanceToEdges(const Polygon& polygon, Vec2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const Ring& ring : polygon.rings) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vec2& a = ring[j];
            const Vec2& b = ring[i];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            // t is where p projects onto the edge, 0 at a and 1 at b; clamping keeps it on the
            // segment. A zero-length edge is measured as the point a.
            double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
    }
    return best;
}

}  // namespace geo
