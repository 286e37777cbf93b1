/*
 * Builds, chains, inverts and applies affine transforms in the column layout given by the struct,
 * where a and b are the image of the x axis.
 */
#include "engine/core/Matrix.h"

#include <algorithm>
#include <cmath>

namespace engine {

Matrix Matrix::rotationMatrix(float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

// Applies m's linear part to this matrix's columns and its full transform to the translation.
Matrix Matrix::then(const Matrix& m) const {
    return {m.a * a + m.c * b, m.b * a + m.d * b,          m.a * c + m.c * d,
            m.b * c + m.d * d, m.a * tx + m.c * ty + m.tx, m.b * tx + m.d * ty + m.ty};
}

Matrix Matrix::inverted() const {
    float det = a * d - b * c;
    // A zero determinant has no inverse; the result sends every point to (-tx, -ty) and avoids
    // dividing by zero.
    if (det == 0) return {0, 0, 0, 0, -tx, -ty};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is undone in the inverted axes: scale 2 with tx 10 gives ia 0.5 and tx -5,
    // so 16 maps back to 3.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// All four corners are needed, because a rotation or skew can make any of them the extreme one.
Rectangle Matrix::transformRect(const Rectangle& r) const {
    Point p[4] = {transformPoint(r.x, r.y), transformPoint(r.right(), r.y), transformPoint(r.x, r.bottom()),
                  transformPoint(r.right(), r.bottom())};
    float l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
        l = std::min(l, q.x);
        t = std::min(t, q.y);
        rr = std::max(rr, q.x);
        bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
}

}  // namespace engine
