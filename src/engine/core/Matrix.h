#pragma once

#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

namespace engine {

/// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix identity() { return {}; }
    static Matrix translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Matrix rotationMatrix(float radians);

    /// This transform followed by `then`: points go through this one first.
    Matrix then(const Matrix& m) const;
    Matrix inverted() const;
    Point transformPoint(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point transformPoint(float x, float y) const { return transformPoint(Point{x, y}); }
    /// Bounds of a rectangle after the transform.
    Rectangle transformRect(const Rectangle& r) const;
    bool operator==(const Matrix&) const = default;
};

}  // namespace engine
