/*
 * Computes distances one axis at a time: columns are transformed first, then rows run over the
 * column results, and the root is taken at the end. Both passes work on squared distances, which
 * add up across the axes, and share scratch buffers sized for the longer side.
 */
#include "DistanceField.h"

#include <cmath>

namespace geo {

namespace {

constexpr double INF = 1e20;

// One-dimensional squared distance transform of f (n values) into d.
void transform1d(const double* f, double* d, int n, std::vector<int>& v, std::vector<double>& z) {
    int k = 0;
    v[0] = 0;
    z[0] = -INF;
    z[1] = INF;
    // Where the parabolas rooted at q and p cross; to the right of it q is the lower one. With f
    // zero at both, p = 0 and q = 2 give 4 / 4 = 1, the midpoint.
    const auto intersection = [&](int q, int p) {
        return ((f[q] + static_cast<double>(q) * q) - (f[p] + static_cast<double>(p) * p)) / (2.0 * (q - p));
    };
    for (int q = 1; q < n; ++q) {
        double s = intersection(q, v[k]);
        // The new parabola hides the last one completely, so that one is dropped. Even a crossing
        // with an INF height stays above z[0], so k cannot fall below 0.
        while (s <= z[k]) {
            --k;
            s = intersection(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = INF;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        const double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

}  // namespace

std::vector<float> DistanceField::compute(const std::vector<std::uint8_t>& mask, int width, int height,
                                          bool inside) {
    const std::size_t cells = static_cast<std::size_t>(width) * height;
    std::vector<double> grid(cells);
    // A large finite INF keeps the subtraction of two such heights defined; a grid with no
    // opposite cell comes out at about 1e10.
    for (std::size_t i = 0; i < cells; ++i) grid[i] = ((mask[i] != 0) == inside) ? INF : 0.0;
    const int n = width > height ? width : height;
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) f[y] = grid[static_cast<std::size_t>(y) * width + x];
        transform1d(f.data(), d.data(), height, v, z);
        for (int y = 0; y < height; ++y) grid[static_cast<std::size_t>(y) * width + x] = d[y];
    }
    std::vector<float> out(cells);
    for (int y = 0; y < height; ++y) {
        const double* row = grid.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) f[x] = row[x];
        transform1d(f.data(), d.data(), width, v, z);
        float* outRow = out.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) outRow[x] = static_cast<float>(std::sqrt(d[x]));
    }
    return out;
}

}  // namespace geo
