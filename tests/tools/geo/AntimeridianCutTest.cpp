/*
 * Checks the cutting of outlines and lines where longitude jumps from 180 to -180, with x as
 * longitude and y as latitude in degrees. Small made-up shapes are cut, and the pieces are judged
 * by number, bounds, area and the points they contain. The order of polygon pieces is left open,
 * while the pieces of a line must follow its direction.
 */
#include "geo/AntimeridianCut.h"
#include "geo/PolygonMath.h"

#include <gtest/gtest.h>

namespace {

using geo::AntimeridianCut;
using geo::Polygon;
using geo::Ring;

Polygon polygonOf(Ring ring) {
    Polygon p;
    // The bounds have to be taken before the ring is moved away on the next line.
    p.bounds = geo::ringBounds(ring);
    p.rings.push_back(std::move(ring));
    return p;
}

TEST(AntimeridianCut, LeavesAPolygonThatDoesNotCrossAlone) {
    const Polygon square = polygonOf({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    const auto pieces = AntimeridianCut::cut(square);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].rings[0].size(), 4u);
}

TEST(AntimeridianCut, SplitsAnIslandAcrossTheMeridianIntoTwoEdgePieces) {
    // 178E to 178W, like Fiji's or Chukotka's outlines.
    const auto pieces = AntimeridianCut::cut(polygonOf({{178, -16}, {-178, -16}, {-178, -18}, {178, -18}}));
    ASSERT_EQ(pieces.size(), 2u);
    double area = 0;
    for (const Polygon& p : pieces) {
        area += geo::polygonArea(p);
        EXPECT_GE(p.bounds.x, -180);
        EXPECT_LE(p.bounds.x + p.bounds.w, 180);
        EXPECT_NEAR(p.bounds.w, 2, 1e-9);
    }
    // Two pieces, each 2 degrees wide and 2 high, make 2 * 2 * 2 = 8.
    EXPECT_NEAR(area, 8, 1e-9);
    EXPECT_TRUE(geo::polygonContains(pieces[0], {179, -17}) || geo::polygonContains(pieces[1], {179, -17}));
    EXPECT_TRUE(geo::polygonContains(pieces[0], {-179, -17}) || geo::polygonContains(pieces[1], {-179, -17}));
    EXPECT_FALSE(geo::polygonContains(pieces[0], {0, -17}) || geo::polygonContains(pieces[1], {0, -17}));
}

TEST(AntimeridianCut, ClosesARingAroundThePoleThroughThePole) {
    // A coast going all the way round the south pole, as Antarctica's does.
    Ring coast;
    // Twelve points from -180 to 150; the thirteenth, at 180, completes the circle.
    for (int lon = -180; lon < 180; lon += 30) coast.push_back({static_cast<double>(lon), -70});
    coast.push_back({180, -70});
    const auto pieces = AntimeridianCut::cut(polygonOf(coast));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(geo::polygonContains(pieces[0], {0, -85}));
    EXPECT_TRUE(geo::polygonContains(pieces[0], {-170, -89}));
    EXPECT_FALSE(geo::polygonContains(pieces[0], {0, -60}));
}

TEST(AntimeridianCut, CutsALineWithAPointOnEachEdge) {
    const auto pieces = AntimeridianCut::cutLine({{170, 0}, {179, 1}, {-179, 3}, {-170, 4}});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].back().x, 180);
    EXPECT_DOUBLE_EQ(pieces[1].front().x, -180);
    // From 179 to -179 is 2 degrees, with the meridian halfway, so the latitude there is halfway
    // between 1 and 3.
    EXPECT_NEAR(pieces[0].back().y, 2, 1e-9);
    EXPECT_NEAR(pieces[1].front().y, 2, 1e-9);
}

}  // namespace
