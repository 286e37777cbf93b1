/*
 * Tests the content checker in two ways: on a small hand-made content set and on the content that
 * ships. Each fault case starts from the valid set, spoils it and looks for a piece of the
 * expected error text, so the fixture's values, list orders and positions are shared ground for
 * many cases. Further tests hold the region views to their scale, centring and visible zone, using
 * the same region table as the fixture. The shipped content is loaded from the source and build
 * trees and must pass with the checker's default options.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "ContentCheck.h"
#include "ContentData.h"
#include "RegionView.h"
#include "geo/BorderGraph.h"
#include "geo/MapArtBuilder.h"
#include "geo/MercatorProjection.h"

namespace {

using geo_content::ContentCheck;
using geo_content::ContentData;
using geo_content::Place;
using geo_content::Region;
using geo_content::RegionView;
using nlohmann::json;

// Each entry gives a name, the centre's longitude and latitude, a width in degrees of longitude,
// and padding by side in stage units. Tests pick entries by position, [2] for south_america and
// [6] for world, so the order must stay. The fixture uses the same table as its regions.
const std::vector<Region> SHIPPED_REGIONS = {
    {"europe", 4.28125, 47.84029, 42.05469, {}},
    {"oceania", 119.58594, -13.23995, 70.49219, {}},
    {"south_america", -61.17188, -15.84657, 74.33593, {{"right", 200}}},
    {"north_america", -96.32813, 40.44695, 66.90625, {}},
    {"asia", 91.625, 32.44695, 75.35937, {}},
    {"africa", 16.52344, -0.70311, 65, {}},
    {"world", 0, 39.37, 210, {}},
};

RegionView viewOf(const Region& r, double stageWidth) {
    return RegionView(stageWidth, r.longitude, r.latitude, r.longitudeWidth, r.padding);
}

TEST(RegionView, TheRegionCentreComesToTheStageCentre) {
    for (const Region& r : SHIPPED_REGIONS)
        for (double width : {1024.0, 1365.0}) {
            const auto c = viewOf(r, width).toStage(r.longitude, r.latitude);
            EXPECT_NEAR(c.x, width / 2, 1e-9) << r.name;
            EXPECT_NEAR(c.y, RegionView::STAGE_HEIGHT / 2, 1e-9) << r.name;
        }
}

TEST(RegionView, BaseScaleAgreesWithTheMapArt) {
    // The touch discs are sized from the map art's scale, so a view with another base scale would
    // show them larger or smaller than their 40 units.
    EXPECT_NEAR(RegionView::baseScale(), geo::MapArtBuilder::baseViewScale(), 1e-12);
}

// A region normally fills half the stage width: 42.05469 degrees wide gives 84.10938 across. A
// width of 10 would give 20 by that rule, but the zoom limit stops at 45, and a width of 0 gives
// 90. The world row measures from -210 to 210, so toStage has to carry on past 180 degrees without
// wrapping.
TEST(RegionView, ScaleFillsTheStageWidthUpToTheLargestZoom) {
    struct Case {
        double width, longitudeWidth, degreesAcross;
    };
    // degreesAcross: how many degrees of longitude span the stage width.
    for (const Case& c : {Case{1024, 42.05469, 84.10938}, Case{1365, 74.33593, 148.67186},
                          Case{1024, 210, 420}, Case{1024, 10, 45}, Case{1024, 0, 90}}) {
        const RegionView v(c.width, 0, 0, c.longitudeWidth, {});
        const double across = v.toStage(c.degreesAcross / 2, 0).x - v.toStage(-c.degreesAcross / 2, 0).x;
        EXPECT_NEAR(across, c.width, 1e-6) << c.longitudeWidth;
    }
    // The world view zooms in to less than the base scale on a 4:3 stage.
    EXPECT_LT(viewOf(SHIPPED_REGIONS[6], 1024).scale(), RegionView::baseScale());
}

TEST(RegionView, VisibleZoneUsesTheRegionPadding) {
    struct Case {
        const char* region;
        double width, lon, lat;
        bool visible;
    };
    // At 1024 units, south_america shows about 148.67 degrees, or 6.89 units a degree. Longitude
    // -15 lies 46.17 degrees east of the centre, at x = 512 + 318 = 830, beyond the 1024 - 200 =
    // 824 that the padding leaves; longitude -30 lands at about 727 and is visible.
    const std::vector<Case> cases = {
        {"world", 1024, 151.2, -33.9, true},       // Sydney
        {"world", 1024, 174.8, -41.3, false},      // Wellington, past the right margin
        {"world", 1365, 174.8, -41.3, false},      // and below the bottom one
        {"europe", 1024, 37.6, 55.75, false},      // Moscow, 9 units past the right margin
        {"europe", 1024, 2.35, 48.86, true},       // Paris
        {"south_america", 1024, -15, -10, false},  // kept clear by the 200-unit right padding
        {"south_america", 1024, -30, -10, true},
    };
    for (const Case& c : cases) {
        const auto it = std::find_if(SHIPPED_REGIONS.begin(), SHIPPED_REGIONS.end(),
                                     [&](const Region& r) { return r.name == c.region; });
        EXPECT_EQ(viewOf(*it, c.width).visible(c.lon, c.lat), c.visible)
            << c.region << " " << c.lon << "," << c.lat << " at " << c.width;
    }
    const RegionView sa = viewOf(SHIPPED_REGIONS[2], 1024);
    // The same point at x = 830 now counts as visible, as a margin of 30 moves the limit out to
    // 994.
    EXPECT_TRUE(sa.visible(-15, -10, 30)) << "an explicit margin replaces the padding";
}

/// A small, valid content set: two square countries and a tiny one with a touch disc, their
/// capitals, a monument, a mountain, the seven regions, one level of each gameplay.
class ContentCheckFixture : public ::testing::Test {
protected:
    // Rebuilds the whole valid set from nothing. It runs before each test and again for every
    // fault case, so each member has to be reset here or a fault would leak into the next case.
    void SetUp() override {
        d = ContentData{};
        pictures.clear();
        // The reference positions are the centres of the shapes added below, for example 5, 45 in
        // alpha's square from 0, 40 to 10, 50. The last value is the difficulty, which has to
        // agree with the difficulty rule.
        d.countries = {{"alpha", "CO", "", 5, 45, 1},
                       {"beta", "CO", "", 25, 45, 2},
                       {"tiny", "CO", "", 15.05, 45.05, 4}};
        // Fault cases reach these by index, from 0 for alpha_city to 4 for beta_peak. Each lies
        // inside its country's square.
        d.placeable = {{"alpha_city", "CITY", "alpha", 2, 48, 0},
                       {"beta_city", "CITY", "beta", 25, 44, 0},
                       {"tiny_city", "CITY", "tiny", 15.05, 45.05, 0},
                       {"alpha_tower", "MN", "alpha", 8, 42, 0},
                       {"beta_peak", "MT", "beta", 22, 48, 0}};
        d.regions = SHIPPED_REGIONS;
        // Average difficulties rise from level to level, and no list asks beta_peak, which is what
        // the complete-campaign test relies on. Drag takes its list in threes, here one round of
        // three.
        d.levels = json::parse(R"([
          {"gameplay":"Drag","level":1,"nbQuestions":1,"regions":[{"name":"europe","elements":[["alpha","beta_city","alpha_tower"]]}],"win":"win_condition","lose":0,"scoring":[2,3]},
          {"gameplay":"Quizz","level":2,"nbQuestions":2,"regions":[{"name":"europe","elements":[["alpha","beta","tiny"]]}],"win":"win_condition","lose":0,"minigame":"Baseball","scoring":[1,2]},
          {"gameplay":"Precision","level":3,"nbQuestions":2,"regions":[{"name":"world","elements":[["beta","tiny"]]}],"win":"win_condition","lose":0,"scoring":[40000],"duration":60000}
        ])");
        std::vector<std::string> names;
        for (const auto& c : d.countries) names.push_back(c.name);
        for (const auto& p : d.placeable) names.push_back(p.name);
        for (const auto& r : d.regions) names.push_back(r.name);
        for (const char* lang : {"en", "es", "fr", "pt", "zh"})
            for (std::string n : names) {
                for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // The text must differ from the key, because a display name equal to its key
                // counts as missing.
                d.translations[lang][n] = "text";
                // Remembers the file each key came from, which the checker names when a key
                // belongs to no element.
                d.geographyKeys[lang][n] = std::string("names.") + lang + ".json";
            }

        geo::MapArt art(4096, 4096);
        // Alpha and beta lie 10 degrees apart with tiny in the gap, so no shapes touch, and the
        // only touch disc is tiny's.
        art.add(square("alpha", 0, 40, 10));
        art.add(square("beta", 20, 40, 10));
        geo::CountryShape tiny = square("tiny", 15, 45, 0.1);
        tiny.hitbox.push_back({tiny.bounds.center(), 90});
        art.add(tiny);
        d.mapArt = art;

        for (const auto& c : d.countries)
            for (const char* scale : {"1", "0.5"}) {
                pictures.insert(std::string("textures/") + scale + "x/game/flags/" + c.name + "_flag.png");
                pictures.insert(std::string("textures/") + scale + "x/game/countries/" + c.name +
                                "_shape.png");
            }
        for (const char* scale : {"1", "0.5"}) {
            pictures.insert(std::string("textures/") + scale + "x/game/monuments/alpha_tower.png");
            pictures.insert(std::string("textures/") + scale + "x/game/mountains/beta_peak.png");
        }
        // All three are in europe to match the two europe rounds; a country elsewhere would make
        // those rounds wrong.
        for (const auto& c : d.countries) d.continents[c.name] = "europe";
        // Land at the base view plus population: alpha scores 5.0 (1), beta 3.0 (2), tiny -3.0 (4).
        d.difficultyRule = {geo::MapArtBuilder::baseViewScale(), {4.6, 2.9, 1.0}, 1, {}};
        // Alpha and beta have equal squares at the same latitude, so the gap of 2.0 between their
        // scores comes from population alone. Scores above 4.6 give difficulty 1, above 2.9 give
        // 2, above 1.0 give 3, and lower ones 4, so beta's 3.0 only just earns its 2.
        d.population = {{"alpha", 100}, {"beta", 1}, {"tiny", 0.01}};
        d.landColours = {{"alpha", 0}, {"beta", 1}, {"tiny", 2}};
        d.licences = {"CREDITS.md"};
        pictures.insert("licences/CREDITS.md");
        // Captures the fixture and reads the set at call time, so a picture erased after SetUp is
        // missing to the checker.
        d.pictureExists = [this](const std::string& rel) { return pictures.count(rel) > 0; };
        d.pictureWidth = [](const std::string& rel) {
            return rel.find("/1x/") != std::string::npos ? 256 : 128;
        };
    }

    std::vector<std::string> errors() const {
        // Both options are off because the set is far smaller than the shipped catalogue and
        // leaves beta_peak unasked.
        return ContentCheck(ContentCheck::Options{.shippedCatalogue = false, .completeCampaign = false}).run(d).errors;
    }

    /// A square shape of the given side in degrees, as the fixture's countries.
    static geo::CountryShape square(const char* name, double lon0, double lat0, double size) {
        const geo::MercatorProjection projection;
        geo::CountryShape shape;
        shape.name = name;
        geo::Polygon polygon;
        // The corners are projected one by one, so away from the equator the result is a rectangle
        // taller than it is wide in map units. The ring does not repeat its first corner at the
        // end.
        geo::Ring ring = {projection.toLocal(lon0, lat0), projection.toLocal(lon0 + size, lat0),
                          projection.toLocal(lon0 + size, lat0 + size), projection.toLocal(lon0, lat0 + size)};
        // The comma makes both calls part of the loop, so polygon and shape bounds grow with every
        // corner.
        for (const auto& p : ring) polygon.bounds.include(p), shape.bounds.include(p);
        polygon.rings.push_back(ring);
        shape.polygons.push_back(polygon);
        shape.focusBounds = shape.bounds;
        return shape;
    }
    // Copies the existing shapes into a new art, adds one and puts it in place at the end, because
    // the old art is read until then.
    void addShape(geo::CountryShape shape) {
        geo::MapArt art(4096, 4096);
        for (const auto& s : d.mapArt->shapes()) art.add(s);
        art.add(std::move(shape));
        d.mapArt = art;
    }

    ContentData d;
    std::set<std::string> pictures;
};

std::string joined(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) out += e + "\n";
    return out;
}

TEST_F(ContentCheckFixture, AValidSetPassesAndIsCounted) {
    const auto report =
        ContentCheck(ContentCheck::Options{.shippedCatalogue = false, .completeCampaign = false}).run(d);
    EXPECT_TRUE(report.ok()) << joined(report.errors);
    // A missing name reads as 0 through operator[], so a counter the checker never reported fails
    // its check instead of throwing.
    std::map<std::string, int> counts(report.counts.begin(), report.counts.end());
    EXPECT_EQ(counts["countries"], 3);
    EXPECT_EQ(counts["shapes"], 3);
    EXPECT_EQ(counts["capitals"], 3);
    EXPECT_EQ(counts["monuments"], 1);
    EXPECT_EQ(counts["mountains"], 1);
    EXPECT_EQ(counts["levels Drag"], 1);
    EXPECT_EQ(counts["levels Quizz"], 1);
    EXPECT_EQ(counts["levels Precision"], 1);
    EXPECT_EQ(counts["shapes named"], 3);
    EXPECT_EQ(counts["countries asked"], 3);
    EXPECT_EQ(counts["monuments and mountains asked"], 1);
    ASSERT_EQ(report.levelDifficulties.size(), 3u);
    // alpha 1, beta's capital 2 + 1, alpha's monument 1; then alpha, beta, tiny; then beta, tiny.
    EXPECT_NEAR(report.levelDifficulties[0], 5.0 / 3, 1e-9);
    EXPECT_NEAR(report.levelDifficulties[1], 7.0 / 3, 1e-9);
    EXPECT_NEAR(report.levelDifficulties[2], 3.0, 1e-9);
}

TEST_F(ContentCheckFixture, ACompleteCampaignAsksEveryCountryAndLandmark) {
    // completeCampaign keeps its default here, which demands that every country, monument and
    // mountain is asked.
    const auto found = ContentCheck(ContentCheck::Options{.shippedCatalogue = false}).run(d).errors;
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_EQ(found[0], "mountain beta_peak is asked by no level");
    // Puts beta_peak in the tower's place, so the complaint moves to alpha_tower. The text is only
    // searched for, since the swap may bring other errors.
    d.levels[0]["regions"][0]["elements"][0][2] = "beta_peak";
    const auto later = ContentCheck(ContentCheck::Options{.shippedCatalogue = false}).run(d).errors;
    EXPECT_NE(joined(later).find("monument alpha_tower is asked by no level"), std::string::npos) << joined(later);
}

TEST_F(ContentCheckFixture, EachFaultIsReported) {
    struct Case {
        const char* fault;
        // Receives both the content and the set of existing files, as a fault can be in either.
        std::function<void(ContentData&, std::set<std::string>&)> spoil;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a level names an unknown element",
         [](ContentData& d, auto&) { d.levels[1]["regions"][0]["elements"][0][2] = "gamma"; },
         "unknown element \"gamma\""},
        {"a level names an unknown region",
         [](ContentData& d, auto&) { d.levels[2]["regions"][0]["name"] = "antarctica"; },
         "unknown region \"antarctica\""},
        {"a text is missing in one language",
         [](ContentData& d, auto&) { d.translations["zh"].erase("ALPHA_TOWER"); },
         "translation zh: ALPHA_TOWER is missing"},
        {"a translation names nothing",
         [](ContentData& d, auto&) { d.geographyKeys["fr"]["GAMMA"] = "names.fr.json"; },
         "names.fr.json: GAMMA names no element"},
        {"a capital lies outside its country", [](ContentData& d, auto&) { d.placeable[0].longitude = 12; },
         "capital alpha_city lies"},
        {"a reference position lies outside its country",
         [](ContentData& d, auto&) { d.countries[1].latitude = 55; }, "reference position of beta lies"},
        {"a drag element falls outside the region view",
         [](ContentData& d, auto&) {
             // At the 4:3 europe view longitude 38 comes to x = 512 + 33.72 * 12.17 = 922, a
             // little further out than the Moscow position that is already beyond the right
             // margin.
             d.placeable[3].longitude = 38, d.placeable[3].latitude = 47;
             d.placeable[3].country = "beta";
         },
         "alpha_tower falls outside the europe view at 4:3"},
        {"two marks of a region overlap",
         [](ContentData& d, auto&) {
             // Half a degree from alpha's reference position is about 6 units sideways at 4:3, too
             // close for two marks. The country changes as well, to keep the city inside its own
             // country.
             d.placeable[1].longitude = 5.5, d.placeable[1].latitude = 45.5, d.placeable[1].country = "alpha";
         },
         "alpha and beta_city are"},
        {"drag lists of different lengths",
         [](ContentData& d, auto&) {
             // Two rounds get two regions, and six elements are a multiple of 3, so the differing
             // list lengths are left as the fault.
             d.levels[0]["nbQuestions"] = 2;
             d.levels[0]["regions"].push_back(json::parse(
                 R"({"name":"world","elements":[["alpha","beta","tiny","alpha_city","beta_city","beta_peak"]]})"));
         },
         "a list of 6 elements where the first has 3"},
        {"a drag list that is no multiple of 3",
         [](ContentData& d, auto&) { d.levels[0]["regions"][0]["elements"][0].push_back("beta_peak"); },
         "not a multiple of 3"},
        {"more drag rounds than regions", [](ContentData& d, auto&) { d.levels[0]["nbQuestions"] = 2; },
         "2 rounds but 1 regions"},
        {"a picture is missing at 0.5x",
         [](ContentData&, std::set<std::string>& p) {
             p.erase("textures/0.5x/game/monuments/alpha_tower.png");
         },
         "picture textures/0.5x/game/monuments/alpha_tower.png is missing"},
        {"a flag is missing",
         [](ContentData&, std::set<std::string>& p) { p.erase("textures/1x/game/flags/beta_flag.png"); },
         "picture textures/1x/game/flags/beta_flag.png is missing"},
        {"a country has no shape",
         [](ContentData& d, auto&) {
             d.countries.push_back({"delta", "CO", "", 60, 10, 2});
             d.placeable.push_back({"delta_city", "CITY", "delta", 60, 10, 0});
         },
         "country delta has no shape"},
        {"a small country has no touch area",
         [](ContentData& d, auto&) {
             // Shapes are copied without their discs into a new art. Alpha and beta never had any;
             // only tiny is small enough to need one.
             geo::MapArt art(4096, 4096);
             for (auto s : d.mapArt->shapes()) {
                 s.hitbox.clear();
                 art.add(s);
             }
             d.mapArt = art;
         },
         "country tiny is"},
        {"a landmark given twice", [](ContentData& d, auto&) { d.placeable.push_back(d.placeable[3]); },
         "alpha_tower (MN) appears twice"},
        {"a landmark of an unknown country", [](ContentData& d, auto&) { d.placeable[4].country = "omega"; },
         "beta_peak: unknown country \"omega\""},
        {"a country without a capital",
         [](ContentData& d, auto&) { d.placeable.erase(d.placeable.begin() + 2); },
         "country tiny has no capital"},
        {"a minigame after the last level",
         [](ContentData& d, auto&) { d.levels[2]["minigame"] = "Savanna"; },
         "the last level leads to the win screen"},
        {"an unknown minigame", [](ContentData& d, auto&) { d.levels[1]["minigame"] = "Chess"; },
         "unknown minigame"},
        {"a quiz list shorter than its questions",
         [](ContentData& d, auto&) { d.levels[1]["nbQuestions"] = 4; }, "a list of 3 names for 4 questions"},
        {"a precision list holding a city",
         [](ContentData& d, auto&) { d.levels[2]["regions"][0]["elements"][0][1] = "beta_city"; },
         "beta_city is not a country"},
        {"scoring of the wrong shape",
         [](ContentData& d, auto&) {
             d.levels[2]["scoring"] = json::array({1, 2});
         },
         "scoring needs 1 positive thresholds"},
        {"a level number that is not its place", [](ContentData& d, auto&) { d.levels[1]["level"] = 7; },
         "\"level\" is not 2"},
        {"a shape without a display name",
         [this](ContentData&, auto&) { addShape(square("terra", 60, 10, 5)); },
         "shape terra has no display name in en: a tap would show TERRA"},
        {"a display name that is its key",
         [](ContentData& d, auto&) { d.translations["fr"]["BETA"] = "BETA"; },
         "shape beta has no display name in fr"},
        {"a capital just off its coast, where a tap names nothing",
         [](ContentData& d, auto&) { d.placeable[0].latitude = 50.05; },
         "a tap on alpha_city, the capital of alpha, names nothing at the largest zoom"},
        {"a neighbour's touch area nearer than the country's own",
         [this](ContentData& d, auto&) {
             // The speck's disc has the same radius as tiny's and its centre lies 10 map units to
             // the side, so the two overlap almost wholly. On that side a tap just off tiny's land
             // is nearer to speck's centre.
             geo::CountryShape speck = square("speck", 15.2, 45.05, 0.05);
             speck.hitbox.push_back({{d.mapArt->find("tiny")->hitbox[0].center.x + 10,
                                      d.mapArt->find("tiny")->hitbox[0].center.y},
                                     90});
             addShape(speck);
         },
         "at the base view a tap 3 units from tiny_city, the capital of tiny, names speck"},
        {"touching shapes of one colour",
         [this](ContentData& d, auto&) {
             // The square from longitude 10 to 12 shares part of alpha's eastern edge, and alpha
             // has colour 0. The next case adds the same square but records no colour for it.
             addShape(square("gamma", 10, 42, 2));
             d.landColours["gamma"] = 0;
         },
         "alpha and gamma touch and share colour 0"},
        {"a touching shape the picture does not paint",
         [this](ContentData&, auto&) { addShape(square("gamma", 10, 42, 2)); },
         "shapes alpha and gamma touch but one of them is not painted"},
        {"a difficulty its rule does not give",
         [](ContentData& d, auto&) { d.countries[0].difficulty = 3; },
         "country alpha has difficulty 3; its rule gives 1"},
        {"a country without a population",
         [](ContentData& d, auto&) { d.population.erase("tiny"); }, "no population for tiny"},
        {"an element asked in another continent's round",
         [](ContentData& d, auto&) { d.continents["beta"] = "asia"; },
         "beta_city (asia) is asked in a europe round"},
        {"a level easier than the one before",
         [](ContentData& d, auto&) { d.levels[2]["regions"][0]["elements"][0] = json::array({"alpha", "beta"}); },
         "level 2 (difficulty 1.5) is easier than level 1"},
        {"a list repeated",
         [](ContentData& d, auto&) {
             // The same three names in another order still count as a repeat. This message numbers
             // levels from 0, so level 1 here is the second entry, while the "level" field itself
             // counts from 1.
             d.levels[2]["regions"][0]["elements"][0] = json::array({"tiny", "alpha", "beta"});
         },
         "the world list repeats the list of level 1 (europe)"},
        {"a licence missing from the application directory",
         [](ContentData&, std::set<std::string>& p) { p.erase("licences/CREDITS.md"); },
         "licence licences/CREDITS.md is missing from the application directory"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.spoil(d, pictures);
        const auto found = errors();
        // Other errors may appear beside the expected one, because one change can break several
        // rules: moving beta_city into alpha also leaves beta without a capital.
        const bool reported = std::any_of(found.begin(), found.end(), [&](const std::string& e) {
            return e.find(c.expected) != std::string::npos;
        });
        EXPECT_TRUE(reported) << c.fault << ": expected \"" << c.expected << "\" in:\n" << joined(found);
    }
}

TEST(ShippedContent, IsCompleteAndConsistent) {
    const ContentData data = ContentData::load(MUNDORA_SOURCE_DIR, MUNDORA_BUILD_DIR);
    // Runs with default options, so the campaign must be complete, unlike in the fixture.
    const auto report = ContentCheck().run(data);
    EXPECT_TRUE(report.ok()) << joined(report.errors);
    std::map<std::string, int> counts(report.counts.begin(), report.counts.end());
    EXPECT_GE(counts["monuments"], 40);
    EXPECT_GE(counts["mountains"], 20);
    EXPECT_EQ(counts["levels"], 36);
    // The 193 members of the United Nations and Vatican City, every one of them met in the campaign,
    // with every picture of a monument or a mountain; every shape a tap can touch has a name.
    EXPECT_EQ(counts["countries"], 194);
    EXPECT_EQ(counts["capitals"], 194);
    EXPECT_EQ(counts["countries asked"], 194);
    EXPECT_EQ(counts["monuments and mountains asked"], counts["monuments"] + counts["mountains"]);
    EXPECT_EQ(counts["shapes named"], counts["shapes"]);
    EXPECT_GT(counts["touching shape pairs"], 300);
    ASSERT_EQ(report.levelDifficulties.size(), 36u);
    // Country difficulties start at 1, so an average of 1 means that nothing harder is asked in
    // the first level.
    EXPECT_NEAR(report.levelDifficulties.front(), 1, 1e-9) << "the campaign opens on the easiest countries";
    EXPECT_GT(report.levelDifficulties.back(), 3.5) << "and ends on the hardest";
    for (const auto& [name, value] : report.counts) std::cout << name << ": " << value << "\n";
}

TEST(ShippedContent, BordersFollowTheUnitedNations) {
    const ContentData data = ContentData::load(MUNDORA_SOURCE_DIR, MUNDORA_BUILD_DIR);
    // The map art is optional and is dereferenced below, so the test stops here without it.
    ASSERT_TRUE(data.mapArt.has_value());
    const geo::MercatorProjection projection;
    struct Case {
        double lon, lat;
        const char* shape;
    };
    const Case cases[] = {
        {34.10, 44.95, "ukraine"},         // Simferopol
        {33.52, 44.60, "ukraine"},         // Sevastopol
        {36.47, 45.35, "ukraine"},         // Kerch
        {37.62, 55.76, "russia"},          // Moscow
        {38.97, 45.04, "russia"},          // Krasnodar, across the Kerch Strait
        {-13.20, 27.15, "western_sahara"},  // Laayoune
        {-15.93, 23.72, "western_sahara"},  // Dakhla
        {-11.00, 26.00, "western_sahara"},  // east of the berm
        {-11.50, 28.20, "morocco"},        // inland north of 27 40' N
        {-6.84, 34.02, "morocco"},         // Rabat
        {-15.98, 18.08, "mauritania"},     // Nouakchott
        {179.20, -8.52, "tuvalu"},         // Funafuti
        {12.4345, 41.9017, "vatican_city"},  // the Vatican's 1:50m square
        {12.4964, 41.9028, "italy"},       // Rome
        {28.2, -29.6, "lesotho"},          // an enclave
        {-179.9, -16.7, "fiji"},           // across the antimeridian
    };
    for (const Case& c : cases) {
        const geo::CountryShape* s = data.mapArt->shapeAt(projection.toLocal(c.lon, c.lat));
        // A miss turns into the word nothing, so the failure message stays readable and null is
        // not dereferenced.
        EXPECT_EQ(s ? s->name : std::string("nothing"), c.shape) << c.lon << ", " << c.lat;
    }
    // Western Sahara is one territory with a border of its own with Morocco, which no longer reaches
    // Mauritania; Crimea has no border with the rest of Ukraine.
    const geo::CountryShape* sahara = data.mapArt->find("western_sahara");
    ASSERT_NE(sahara, nullptr);
    // One polygon means one connected piece of land with no part split off.
    EXPECT_EQ(sahara->polygons.size(), 1u);
    EXPECT_LT(data.landColours.at("western_sahara"), geo::BorderGraph::LAND_COLOURS);
    EXPECT_NE(data.landColours.at("western_sahara"), data.landColours.at("morocco"));
    EXPECT_NE(data.landColours.at("western_sahara"), data.landColours.at("mauritania"));
}

TEST(ShippedContent, AMissingFileIsNamed) {
    try {
        // Only the source root is wrong; the build directory is the real one.
        ContentData::load("/nonexistent-mundora-tree", MUNDORA_BUILD_DIR);
        // Returns from the test rather than throwing, so the handler below cannot take it for the
        // expected error.
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("countries.json"), std::string::npos) << e.what();
    }
}

}  // namespace
