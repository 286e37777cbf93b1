#pragma once

#include <cmath>

namespace mascots {

/// A 2D affine transform in cairo's convention: x' = a x + c y + tx, y' = b x + d y + ty.
/// Rotations are in degrees, clockwise on screen (y grows downwards).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine rotation(double degrees) {
        const double r = degrees * M_PI / 180.0;
        return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
    }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    /// this * o: applies o first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
};

}  // namespace mascots
