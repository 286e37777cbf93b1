#include "AntimeridianCut.h"

#include "geo/PolygonMath.h"

#include <cmath>

namespace geo {

namespace {

// Longitudes made continuous: each point within 180 degrees of the previous one.
Ring unwrap(const Ring& ring) {
    Ring out;
    out.reserve(ring.size());
    double shift = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i > 0) {
            const double step = ring[i].x + shift - out.back().x;
            if (step > 180) shift -= 360;
            if (step < -180) shift += 360;
        }
        out.push_back({ring[i].x + shift, ring[i].y});
    }
    return out;
}

// Sutherland-Hodgman against the vertical line x = edge, keeping the side where keepBelow says.
Ring clip(const Ring& ring, double edge, bool keepBelow) {
    Ring out;
    const auto inside = [&](const Vec2& p) { return keepBelow ? p.x <= edge : p.x >= edge; };
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % ring.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            const double t = (edge - a.x) / (b.x - a.x);
            out.push_back({edge, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

Ring shifted(Ring ring, double dx) {
    for (Vec2& p : ring) p.x += dx;
    return ring;
}

}  // namespace

std::vector<Polygon> AntimeridianCut::cut(const Polygon& polygon) {
    std::vector<Ring> unwrapped;
    double lo = 1e9, hi = -1e9;
    for (const Ring& ring : polygon.rings) {
        Ring u = unwrap(ring);
        // A ring that does not close after unwrapping goes round a pole (Antarctica): on a flat map
        // it closes through the pole, along the map's bottom (or top) edge.
        if (std::abs(u.back().x - u.front().x) > 180) {
            double meanLatitude = 0;
            for (const Vec2& p : u) meanLatitude += p.y / static_cast<double>(u.size());
            const double pole = meanLatitude < 0 ? -90 : 90;
            const double endX = u.back().x, startX = u.front().x;
            u.push_back({endX, pole});
            u.push_back({startX, pole});
        }
        for (const Vec2& p : u) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        unwrapped.push_back(std::move(u));
    }
    if (lo >= -180 && hi <= 180) {
        Polygon whole{std::move(unwrapped), {}};
        whole.bounds = ringBounds(whole.rings.front());
        return {whole};
    }
    // The outline spills over one edge: keep what is inside the map, and bring the rest round.
    const bool east = hi > 180;
    const double edge = east ? 180 : -180;
    Polygon near, far;
    for (const Ring& u : unwrapped) {
        Ring a = clip(u, edge, east);
        Ring b = shifted(clip(u, edge, !east), east ? -360 : 360);
        if (a.size() >= 3 && ringArea(a) > 0) near.rings.push_back(std::move(a));
        if (b.size() >= 3 && ringArea(b) > 0) far.rings.push_back(std::move(b));
    }
    std::vector<Polygon> out;
    for (Polygon* p : {&near, &far}) {
        if (p->rings.empty()) continue;
        p->bounds = ringBounds(p->rings.front());
        out.push_back(std::move(*p));
    }
    return out;
}

std::vector<std::vector<Vec2>> AntimeridianCut::cutLine(const std::vector<Vec2>& line) {
    std::vector<std::vector<Vec2>> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && std::abs(line[i].x - line[i - 1].x) > 180) {
            const Vec2 a = line[i - 1];
            Vec2 b = line[i];
            const double edge = a.x > 0 ? 180 : -180;
            b.x += a.x > 0 ? 360 : -360;
            const double lat = a.y + (b.y - a.y) * (edge - a.x) / (b.x - a.x);
            out.back().push_back({edge, lat});
            out.push_back({{-edge, lat}});
        }
        out.back().push_back(line[i]);
    }
    return out;
}

}  // namespace geo
