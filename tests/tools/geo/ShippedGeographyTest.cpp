// Checks the geography that ships: the country records, the capitals, their names, the country
// map art the game embeds and the pictures generated into the application directory.
#include "geo/MapArt.h"
#include "geo/MapArtBuilder.h"
#include "geo/MercatorProjection.h"
#include "geo/PolygonMath.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path SOURCE = MUNDORA_SOURCE_DIR;
const fs::path BUILD = MUNDORA_BUILD_DIR;
const char* const LANGUAGES[] = {"en", "es", "fr", "pt", "zh"};
// Coastal capitals may lie just off a 1:50m coastline.
constexpr double COAST_TOLERANCE_KM = 10;

// Throws with the path in the message when the file cannot be opened, and lets the parser's own
// exception through when the text is not JSON.
json readJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    return json::parse(in);
}

// A position is stored as a string that itself holds a JSON array, longitude first, so it is
// parsed a second time: "[2.35, 48.86]" gives x = 2.35 and y = 48.86. Fewer than two numbers make
// at() throw.
geo::Vec2 parsePosition(const std::string& text) {
    const json p = json::parse(text);
    return {p.at(0).get<double>(), p.at(1).get<double>()};
}

class ShippedGeography : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        art = new geo::MapArt(geo::MapArt::load((BUILD / "embedded/geography/map_countries.bin").string()));
        countries = new json(readJson(SOURCE / "assets/geography/data/countries.json").at("countries"));
        capitals = new json(readJson(SOURCE / "assets/geography/data/capitals.json").at("positionnable"));
    }
    static void TearDownTestSuite() {
        delete art;
        delete countries;
        delete capitals;
    }

    static geo::Vec2 local(geo::Vec2 lonLat) { return projection.toLocal(lonLat.x, lonLat.y); }
    // Sea and other places that touch no shape give an empty name, which lets the tables below
    // list them like countries.
    static std::string nameAt(geo::Vec2 lonLat) {
        const geo::CountryShape* s = art->shapeAt(local(lonLat));
        return s ? s->name : "";
    }
    /// Ground distance in km from a place to the outline of a shape (0 inside).
    static double kmOutside(const geo::CountryShape& shape, geo::Vec2 lonLat) {
        const geo::Vec2 p = local(lonLat);
        if (shape.contains(p)) return 0;
        double best = 1e9;
        for (const geo::Polygon& polygon : shape.polygons)
            best = std::min(best, geo::distanceToEdges(polygon, p));
        // Mercator stretches distances by 1 / cos(latitude), so the map distance is shrunk again
        // by the cosine at the place. At 60 degrees north one map unit covers half the ground it
        // covers on the equator.
        return best * projection.kmPerUnit() * std::cos(lonLat.y * std::numbers::pi / 180);
    }

    static inline geo::MapArt* art = nullptr;
    static inline json* countries = nullptr;
    static inline json* capitals = nullptr;
    static inline const geo::MercatorProjection projection{};
};

TEST_F(ShippedGeography, CountryRecordsAreWellFormedAndSorted) {
    // Lower-case words joined by single underscores: south_africa matches, while a capital letter,
    // a digit, a doubled or a trailing underscore does not.
    const std::regex name("[a-z]+(_[a-z]+)*");
    std::string previous;
    ASSERT_GT(countries->size(), 180u);
    for (const json& c : *countries) {
        const std::string n = c.at("name").get<std::string>();
        EXPECT_TRUE(std::regex_match(n, name)) << n;
        // The comparison is strict, so a name listed twice fails as well. The empty start value
        // sorts before the first name.
        EXPECT_LT(previous, n) << "not in alphabetical order";
        previous = n;
        const int difficulty = c.at("difficulty").get<int>();
        EXPECT_GE(difficulty, 1) << n;
        EXPECT_LE(difficulty, 4) << n;
        const geo::Vec2 p = parsePosition(c.at("position").get<std::string>());
        EXPECT_LE(std::abs(p.x), 180) << n;
        // Mercator runs to infinity towards the poles, so positions have to stay within 85
        // degrees.
        EXPECT_LE(std::abs(p.y), 85) << n;
    }
}

TEST_F(ShippedGeography, EveryCountryHasAShapeHoldingItsReferencePosition) {
    for (const json& c : *countries) {
        const std::string n = c.at("name").get<std::string>();
        const geo::CountryShape* shape = art->find(n);
        ASSERT_NE(shape, nullptr) << n << " has no shape";
        const geo::Vec2 p = local(parsePosition(c.at("position").get<std::string>()));
        EXPECT_TRUE(shape->contains(p)) << n << "'s position lies outside its shape";
        // The pointers are compared, so the touch lookup has to reach the very shape that find
        // returned, even where another shape is close.
        EXPECT_EQ(art->shapeAt(p), shape) << n << "'s position touches another shape";
        EXPECT_FALSE(shape->focusBounds.empty()) << n;
        // A country with land on both sides of the antimeridian has pieces at opposite edges of
        // the map, and a plain box round them would span nearly all of it.
        EXPECT_LE(shape->focusBounds.w, art->width() / 2) << n << " is framed as wide as the world";
    }
}

TEST_F(ShippedGeography, KnownPlacesTouchTheirCountry) {
    struct Case {
        geo::Vec2 lonLat;
        const char* country;
    };
    // Besides plain inland points, the table holds an enclave (lesotho) and places on both sides
    // of the antimeridian (fiji, russia). An empty name expects no shape: two points in open ocean
    // and one at 88 degrees south.
    const Case cases[] = {
        {{2.3522, 48.8566}, "france"},
        {{-58.3816, -34.6037}, "argentina"},
        {{36.8219, -1.2921}, "kenya"},
        {{139.6917, 35.6895}, "japan"},
        {{149.13, -35.2809}, "australia"},
        {{28.2, -29.6}, "lesotho"},
        {{28.04, -26.2}, "south_africa"},
        {{12.4964, 41.9028}, "italy"},
        {{9.19, 45.46}, "italy"},
        {{178.0, -17.8}, "fiji"},
        {{-179.9, -16.7}, "fiji"},
        {{-175.0, 66.5}, "russia"},
        {{37.6173, 55.7558}, "russia"},
        {{-100.0, 40.0}, "united_states"},
        {{-150.0, 64.0}, "united_states"},
        {{-42.0, 72.0}, "greenland"},
        {{-12.9, 24.0}, "western_sahara"},
        {{45.3, 2.05}, "somalia"},
        {{46.0, 9.5}, "somalia"},
        {{114.12, 22.42}, "china"},
        {{-30.0, 0.0}, ""},
        {{-140.0, -30.0}, ""},
        {{0.0, -88.0}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameAt(c.lonLat), c.country) << c.lonLat.x << "," << c.lonLat.y;
    }
}

TEST_F(ShippedGeography, SmallCountriesHaveATouchAreaAFingerCanHit) {
    const double diameter = geo::MapArtBuilder::hitboxDiameter();
    // The diameter is in map units; at the base view scale it must come to 40 stage units.
    EXPECT_NEAR(diameter * geo::MapArtBuilder::baseViewScale(), 40, 1e-9);
    for (const char* small : {"vatican_city", "monaco", "san_marino", "singapore", "nauru", "malta",
                              "bahrain", "grenada", "luxembourg", "maldives"}) {
        const geo::CountryShape* shape = art->find(small);
        ASSERT_NE(shape, nullptr) << small;
        ASSERT_FALSE(shape->hitbox.empty()) << small;
        for (const geo::Disc& d : shape->hitbox) EXPECT_NEAR(d.radius * 2, diameter, 1e-3) << small;
    }
    // The sea round an island state is its touch area; the land of a neighbour never is.
    EXPECT_EQ(nameAt({14.6, 35.65}), "malta");
    EXPECT_EQ(nameAt({50.7, 26.4}), "bahrain");
    EXPECT_EQ(nameAt({-61.5, 12.2}), "grenada");
    EXPECT_EQ(nameAt({12.45, 41.80}), "italy");
    for (const json& c : *countries) {
        const std::string n = c.at("name").get<std::string>();
        const geo::CountryShape* shape = art->find(n);
        ASSERT_NE(shape, nullptr);
        // The area adds up all the polygons of a country. Seen at the base view, the limit below
        // is a square of 40 / 4 = 10 units a side, so a country under 100 square units needs a
        // touch area.
        double area = 0;
        for (const geo::Polygon& p : shape->polygons) area += geo::polygonArea(p);
        // Every country smaller than a quarter of a fingertip square can be touched in the sea.
        if (area < (diameter / 4) * (diameter / 4)) {
            EXPECT_FALSE(shape->hitbox.empty()) << n;
        }
        const geo::Vec2 p = local(parsePosition(c.at("position").get<std::string>()));
        if (!shape->hitbox.empty()) {
            EXPECT_GE(shape->hitboxReach(p, art->width()), 0) << n;
        }
    }
}

TEST_F(ShippedGeography, EveryCapitalLiesInItsCountry) {
    // Filled here to catch a second capital of one country, and read again at the end to find
    // countries without one.
    std::set<std::string> countriesWithCapital;
    std::set<std::string> names;
    for (const json& c : *capitals) {
        const std::string n = c.at("name").get<std::string>();
        const std::string country = c.at("country").get<std::string>();
        EXPECT_EQ(c.at("type").get<std::string>(), "CITY") << n;
        EXPECT_TRUE(names.insert(n).second) << n << " is listed twice";
        EXPECT_TRUE(countriesWithCapital.insert(country).second) << country << " has two capitals";
        const geo::CountryShape* shape = art->find(country);
        ASSERT_NE(shape, nullptr) << n << ": unknown country " << country;
        const geo::Vec2 p = parsePosition(c.at("position").get<std::string>());
        EXPECT_LE(kmOutside(*shape, p), COAST_TOLERANCE_KM) << n << " lies outside " << country;
        // The tolerance is for the sea off a coast, never for a neighbour's land.
        for (const geo::CountryShape& other : art->shapes()) {
            // find returns a pointer into the same list as shapes(), so comparing addresses is
            // enough to leave out the capital's own country.
            if (&other != shape) {
                EXPECT_FALSE(other.contains(local(p))) << n << " lies in " << other.name;
            }
        }
    }
    for (const json& c : *countries) {
        EXPECT_TRUE(countriesWithCapital.count(c.at("name").get<std::string>()))
            << c.at("name") << " has no capital";
    }
}

TEST_F(ShippedGeography, EveryNameIsTranslatedInEveryLanguage) {
    for (const char* lang : LANGUAGES) {
        const json countryNames =
            readJson(SOURCE / "assets/i18n/geo" / (std::string("countries.") + lang + ".json"));
        const json capitalNames =
            readJson(SOURCE / "assets/i18n/geo" / (std::string("capitals.") + lang + ".json"));
        // Equal sizes and the key lookups below work together: with every record found and no more
        // entries than records, a table can hold no leftover key.
        EXPECT_EQ(countryNames.size(), countries->size()) << lang << ": stale or missing country names";
        EXPECT_EQ(capitalNames.size(), capitals->size()) << lang << ": stale or missing capital names";
        for (const auto& [records, table] :
             {std::pair{countries, &countryNames}, std::pair{capitals, &capitalNames}}) {
            for (const json& r : *records) {
                std::string key = r.at("name").get<std::string>();
                // Text keys are the record names in capitals, so south_africa becomes
                // SOUTH_AFRICA. The cast to unsigned char is needed because toupper is undefined
                // for most negative values.
                for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                ASSERT_TRUE(table->contains(key)) << lang << ": no text for " << key;
                EXPECT_FALSE(table->at(key).get<std::string>().empty()) << lang << ": " << key;
            }
        }
        // A capital named like its country (singapore) shares one key: both tables must agree.
        for (const auto& [key, text] : capitalNames.items()) {
            if (countryNames.contains(key)) {
                EXPECT_EQ(countryNames.at(key), text) << lang << ": " << key;
            }
        }
    }
}

// Width and height of a PNG from its header.
std::pair<int, int> pngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    // The first 24 bytes hold the signature, the head of the first chunk, and then width and
    // height. A missing or shorter file sets the stream's fail state and gives {0, 0}.
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG numbers are big-endian: the bytes 0, 0, 1, 0 give 256.
    const auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

// Width and height of a JPEG from its frame header.
std::pair<int, int> jpegSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A JPEG starts with FF D8. A missing file leaves the vector empty and ends here too.
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return {0, 0};
    std::size_t i = 2;
    // Walks the segments after the start marker. The bound keeps the reads up to i + 8 inside the
    // data, and a byte other than FF where a marker should be ends the search.
    while (i + 9 < d.size() && d[i] == 0xFF) {
        const int marker = d[i + 1];
        const std::size_t length = (d[i + 2] << 8) | d[i + 3];
        // C0 to C2 are the baseline, extended and progressive frames. The frame stores its height
        // at offset 5 and its width at 7, so the two are swapped to return width first.
        if (marker >= 0xC0 && marker <= 0xC2) return {(d[i + 7] << 8) | d[i + 8], (d[i + 5] << 8) | d[i + 6]};
        // The length counts its own two bytes but not the two of the marker.
        i += 2 + length;
    }
    return {0, 0};
}

TEST_F(ShippedGeography, PicturesExistAtBothScales) {
    for (int t = 0; t < 4; ++t) {
        const std::string tile = "game/mappemonde_" + std::to_string(t) + ".jpg";
        EXPECT_EQ(jpegSize(BUILD / "textures/1x" / tile), std::make_pair(2048, 2048)) << tile;
        EXPECT_EQ(jpegSize(BUILD / "textures/0.5x" / tile), std::make_pair(1024, 1024)) << tile;
    }
    for (const json& c : *countries) {
        const std::string n = c.at("name").get<std::string>();
        for (const std::string& picture :
             {"game/countries/" + n + "_shape.png", "game/flags/" + n + "_flag.png"}) {
            const auto [w1, h1] = pngSize(BUILD / "textures/1x" / picture);
            const auto [w05, h05] = pngSize(BUILD / "textures/0.5x" / picture);
            // pngSize gives 0 for a missing file, so this is also the check that the picture
            // exists.
            EXPECT_GT(w1, 0) << picture;
            EXPECT_LE(std::max(w1, h1), 256) << picture;
            // A tolerance of one pixel allows for odd sizes: 255 halves to 127.5, and both 127 and
            // 128 pass.
            EXPECT_NEAR(w05, w1 / 2.0, 1) << picture;
            EXPECT_NEAR(h05, h1 / 2.0, 1) << picture;
        }
    }
}

}  // namespace
