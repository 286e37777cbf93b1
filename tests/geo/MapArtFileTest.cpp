/*
 * Checks the map art container: its binary form survives a round trip through memory and through a
 * file, a point on the map leads to the right country, and damaged bytes are refused with an error
 * that begins with the source name. Most tests start from fixture(), a 100 x 100 map small enough
 * to work out by hand. country() builds the shapes, and nameAt() turns a lookup into a string that
 * can be compared.
 */
#include "geo/MapArt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using geo::CountryShape;
using geo::MapArt;

// A country of one polygon, whose bounds are its own.
CountryShape country(const std::string& name, std::vector<geo::Ring> rings, geo::Box bounds) {
    CountryShape s;
    s.name = name;
    geo::Polygon p;
    p.rings = std::move(rings);
    p.bounds = bounds;
    s.polygons.push_back(p);
    s.bounds = s.focusBounds = bounds;
    return s;
}

// A square country with a square enclave, and a small island with a touch area.
MapArt fixture() {
    MapArt art(100, 100);
    // The second ring is a hole. The enclave added next has the same square as its outline, so a
    // point in the hole belongs to the enclave alone.
    art.add(country("big_land",
                    {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}, {{20, 20}, {30, 20}, {30, 30}, {20, 30}}},
                    {10, 10, 40, 40}));
    art.add(country("enclave", {{{20, 20}, {30, 20}, {30, 30}, {20, 30}}}, {20, 20, 10, 10}));
    CountryShape island = country("islet", {{{80, 80}, {81, 80}, {81, 81}}}, {80, 80, 1, 1});
    // A circle of radius 8 round an island one unit wide, so points well out at sea still count as
    // the island.
    island.hitbox.push_back({{80.5, 80.5}, 8});
    art.add(island);
    return art;
}

std::string nameAt(const MapArt& art, geo::Vec2 p) {
    const CountryShape* s = art.shapeAt(p);
    // shapeAt() gives null where there is no country; the empty string lets the case tables expect
    // that too.
    return s ? s->name : "";
}

TEST(MapArtFile, RoundTripsEveryField) {
    const MapArt art = fixture();
    const std::vector<std::uint8_t> bytes = art.serialize();
    const MapArt back = MapArt::parse(bytes, "memory");
    ASSERT_EQ(back.shapes().size(), 3u);
    EXPECT_EQ(back.width(), 100);
    const CountryShape* big = back.find("big_land");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->polygons.size(), 1u);
    EXPECT_EQ(big->polygons[0].rings.size(), 2u);
    EXPECT_EQ(big->polygons[0].rings[1][2].x, 30);
    EXPECT_EQ(big->bounds.w, 40);
    const CountryShape* islet = back.find("islet");
    ASSERT_NE(islet, nullptr);
    ASSERT_EQ(islet->hitbox.size(), 1u);
    EXPECT_EQ(islet->hitbox[0].radius, 8);
    // Writing the parsed copy again must give the same bytes, which also covers stored fields not
    // checked one by one above.
    EXPECT_EQ(back.serialize(), bytes);
}

TEST(MapArtFile, ShapeAtPrefersTheLandThenTheNearestTouchArea) {
    const MapArt art = MapArt::parse(fixture().serialize(), "memory");
    struct Case {
        geo::Vec2 p;
        const char* expected;
    };
    // The touch area is centred on (80.5, 80.5). (86, 80) is about 5.5 away and inside the radius
    // of 8, while (80.5, 89) is 8.5 away and outside.
    const Case cases[] = {
        {{15, 15}, "big_land"},   // outside the hole
        {{25, 25}, "enclave"},    // in the hole: the enclave, not its neighbour
        {{80.7, 80.2}, "islet"},  // on the islet itself
        {{86, 80}, "islet"},      // in the sea, within its touch area
        {{80.5, 89}, ""},         // beyond the touch area
        {{70, 20}, ""},           // open sea
    };
    for (const Case& c : cases) EXPECT_EQ(nameAt(art, c.p), c.expected) << c.p.x << "," << c.p.y;
}

TEST(MapArtFile, TouchAreasWrapRoundTheMapEdges) {
    MapArt art(100, 100);
    CountryShape s = country("edge_isle", {{{99, 50}, {99.5, 50}, {99.5, 50.5}}}, {99, 50, 0.5, 0.5});
    s.hitbox.push_back({{99.2, 50.2}, 4});
    art.add(s);
    // Across the right edge x = 1 counts as 101, about 1.8 from the centre at 99.2 and within the
    // radius of 4. x = 5 counts as 105, about 5.8 away, and misses.
    EXPECT_EQ(nameAt(art, {1, 50}), "edge_isle");
    EXPECT_EQ(nameAt(art, {5, 50}), "");
}

TEST(MapArtFile, RejectsDamagedDataNamingTheSource) {
    const std::vector<std::uint8_t> good = fixture().serialize();
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});                                                         // empty
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 6));  // inside the magic
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 3));    // cut in the last point
    // Each damaged copy starts from the good bytes and has one fault, so one check cannot hide
    // another.
    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    bad.push_back(wrongMagic);
    auto trailing = good;
    trailing.push_back(0);
    bad.push_back(trailing);
    auto hugeCount = good;
    // These fixed positions follow the layout that serialize() writes; if the header changes, they
    // and the name position below must move with it.
    hugeCount[16] = 0xff;  // shape count
    hugeCount[17] = 0xff;
    bad.push_back(hugeCount);
    auto badName = good;
    badName[22] = 'B';  // first letter of the first name, upper case is not a valid name
    bad.push_back(badName);
    for (std::size_t i = 0; i < bad.size(); ++i) {
        try {
            MapArt::parse(bad[i], "map_countries.bin");
            ADD_FAILURE() << "case " << i << " was accepted";
        } catch (const std::runtime_error& e) {
            // rfind() from position 0 matches only at the very start, so the message must begin
            // with the source name.
            EXPECT_EQ(std::string(e.what()).rfind("map_countries.bin: ", 0), 0u) << e.what();
        }
    }
}

TEST(MapArtFile, SavesAndLoadsAFileAndNamesAMissingOne) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "geo_map_art_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "art.bin").string();
    fixture().save(path);
    EXPECT_EQ(MapArt::load(path).shapes().size(), 3u);
    // Never written, so load() has to throw, and its message must hold the full path.
    const std::string missing = (dir / "missing.bin").string();
    try {
        MapArt::load(missing);
        ADD_FAILURE() << "a missing file loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
