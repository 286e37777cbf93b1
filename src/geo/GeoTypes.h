#pragma once

#include <vector>

namespace geo {

/// A point in map-local units (or longitude/latitude in degrees where a function says so).
struct Vec2 {
    double x = 0;
    double y = 0;
};

/// Axis-aligned box in map-local units; empty when w or h is negative.
struct Box {
    double x = 0;
    double y = 0;
    double w = -1;
    double h = -1;

    bool empty() const { return w < 0 || h < 0; }
    bool contains(Vec2 p) const { return !empty() && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
    void include(Vec2 p);
    void include(const Box& b);
};

/// A closed ring; the last point is not repeated.
using Ring = std::vector<Vec2>;

/// An outer ring followed by its holes.
struct Polygon {
    std::vector<Ring> rings;
    Box bounds;  // of the outer ring
};

/// A round touch area.
struct Disc {
    Vec2 center;
    double radius = 0;
};

}  // namespace geo
