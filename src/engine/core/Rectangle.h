#pragma once

#include <algorithm>

#include "engine/core/Point.h"

namespace engine {

/// Axis-aligned rectangle: top-left corner and size.
struct Rectangle {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float left() const { return x; }
    float top() const { return y; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(float px, float py) const {
        return px >= x && py >= y && px <= x + width && py <= y + height;
    }
    bool contains(Point p) const { return contains(p.x, p.y); }
    bool intersects(const Rectangle& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    /// Smallest rectangle holding both; an empty rectangle counts as nothing.
    Rectangle united(const Rectangle& o) const {
        if (width == 0 && height == 0) return o;
        if (o.width == 0 && o.height == 0) return *this;
        float l = std::min(x, o.x), t = std::min(y, o.y);
        float r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    /// The part both hold; where they do not meet, a rectangle of no size (isEmpty) at the nearest point.
    Rectangle intersection(const Rectangle& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::max(l, std::min(right(), o.right())), b = std::max(t, std::min(bottom(), o.bottom()));
        return {l, t, r - l, b - t};
    }
    bool operator==(const Rectangle&) const = default;
};

}  // namespace engine
