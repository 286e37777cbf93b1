/*
 * Checks the Mercator projection from longitude and latitude in degrees to map units and back:
 * known points, the round trip, the direction of north and the scale. y grows downwards, so a
 * place further north has a smaller y.
 */
#include "geo/MercatorProjection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geo::MercatorProjection;

TEST(MercatorProjection, EquatorLiesOneUnitBelowTheMiddle) {
    const MercatorProjection p;
    const geo::Vec2 origin = p.toLocal(0, 0);
    EXPECT_DOUBLE_EQ(origin.x, p.width() / 2);
    EXPECT_DOUBLE_EQ(origin.y, p.height() / 2 + MercatorProjection::Y_OFFSET);
    const geo::Vec2 back = p.toLongLat(origin);
    EXPECT_NEAR(back.x, 0, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);
    // x depends on longitude alone: the map runs from -180 at its left edge to 180 at its right.
    EXPECT_DOUBLE_EQ(p.toLocal(-180, 10).x, 0);
    EXPECT_DOUBLE_EQ(p.toLocal(180, 10).x, p.width());
}

TEST(MercatorProjection, RoundTripsAnywhereOnTheMap) {
    struct Case {
        double width, lon, lat;
    };
    // Covers both hemispheres, places close to the 180 degree line, high latitudes, and widths
    // that are small or not whole.
    const Case cases[] = {
        {4096, 2.3522, 48.8566}, {4096, -58.3816, -34.6037}, {4096, 179.99, -16.5},    {4096, -179.99, 65.0},
        {4096, 0, 84.9},         {4096, 12.5, -83},          {4095.82, 139.69, 35.69}, {1000, -75.7, 45.4}};
    for (const Case& c : cases) {
        const MercatorProjection p(c.width, c.width);
        const geo::Vec2 back = p.toLongLat(p.toLocal(c.lon, c.lat));
        EXPECT_NEAR(back.x, c.lon, 1e-9) << c.lon << "," << c.lat;
        EXPECT_NEAR(back.y, c.lat, 1e-9) << c.lon << "," << c.lat;
    }
}

TEST(MercatorProjection, NorthIsUpAndPolesStayFinite) {
    const MercatorProjection p;
    EXPECT_LT(p.toLocal(0, 60).y, p.toLocal(0, 30).y);
    // The square map ends near 85 degrees; the poles project far outside it, but finitely.
    EXPECT_NEAR(p.toLongLat({0, MercatorProjection::Y_OFFSET}).y, 85.05, 0.01);
    EXPECT_TRUE(std::isfinite(p.toLocal(0, -90).y));
    EXPECT_GT(p.toLocal(0, -90).y, p.height());
}

TEST(MercatorProjection, OneUnitIsTheEquatorScaleInKilometres) {
    const MercatorProjection p;
    // About 9.77 km per unit; times the width it gives the whole circumference again.
    EXPECT_DOUBLE_EQ(p.kmPerUnit(), 40007.864 / 4096);
    EXPECT_DOUBLE_EQ(p.kmPerUnit() * p.width(), MercatorProjection::EARTH_CIRCUMFERENCE_KM);
}

}  // namespace
