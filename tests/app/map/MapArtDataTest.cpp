#include "app/game/display/MapArtData.h"

#include "geo/MapArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A map art file of one shape whose bounds are `bounds` and whose one ring is `ring`.
std::shared_ptr<const app::MapArtData> oneShape(geo::Box bounds, geo::Ring ring) {
    geo::MapArt art(100, 60);
    geo::CountryShape s;
    s.name = "land";
    geo::Polygon p;
    for (const geo::Vec2& v : ring) p.bounds.include(v);
    p.rings.push_back(std::move(ring));
    s.polygons.push_back(std::move(p));
    s.bounds = s.focusBounds = bounds;
    art.add(std::move(s));
    const std::vector<std::uint8_t> bytes = art.serialize();
    return app::MapArtData::parse(bytes, "map_countries.bin");
}

TEST(MapArtDataTest, ASilhouetteCoversItsPolygonWithinItsBounds) {
    const auto map = oneShape({10, 10, 20, 10}, {{10, 10}, {30, 10}, {30, 20}, {10, 20}});
    const auto px = map->rasterize(0, 2);
    ASSERT_EQ(px.width, 40);
    ASSERT_EQ(px.height, 20);
    ASSERT_EQ(px.rgba.size(), 40u * 20u * 4u);
    EXPECT_EQ(px.rgba[(10 * 40 + 20) * 4 + 3], 255) << "inside";
}

// A file can hold shapes whose polygons lie far outside their bounds, or bounds no texture can
// hold: drawing them gives what lies in the bounds, or nothing, never an overflowing row index.
TEST(MapArtDataTest, DamagedShapesDrawWithinBoundsOrNotAtAll) {
    struct Case {
        const char* what;
        geo::Box bounds;
        geo::Ring ring;
        float density;
        bool drawn;
    };
    const Case cases[] = {
        {"a polygon far below its bounds", {10, 10, 20, 10}, {{10, 10}, {30, 1.8e20}, {10, 20}}, 2, true},
        {"a polygon far above its bounds", {10, 10, 20, 10}, {{10, -3e38}, {30, 10}, {10, 20}}, 2, true},
        {"a polygon wholly outside its bounds", {10, 10, 20, 10}, {{0, 1e30}, {5, 2e30}, {9, 1e30}}, 2, true},
        {"bounds larger than any texture", {0, 0, 3e38, 10}, {{0, 0}, {5, 0}, {5, 5}}, 2, false},
        {"a density no texture can hold", {10, 10, 20, 10}, {{10, 10}, {30, 10}, {10, 20}}, 1e30f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto map = oneShape(c.bounds, c.ring);
        const auto px = map->rasterize(0, c.density);
        EXPECT_EQ(px.rgba.empty(), !c.drawn);
        EXPECT_EQ(px.rgba.size(), static_cast<std::size_t>(px.width) * px.height * 4);
    }
}

}  // namespace
