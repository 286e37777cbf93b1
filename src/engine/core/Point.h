#pragma once

#include <cmath>

namespace engine {

/// A 2D point or vector in some coordinate space (stage units unless said otherwise).
struct Point {
    float x = 0;
    float y = 0;

    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Point&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    static float distance(Point a, Point b) { return (a - b).length(); }
};

}  // namespace engine
