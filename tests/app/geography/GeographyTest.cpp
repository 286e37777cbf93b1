/*
 * Checks the Geography service from JSON text to records, look-ups, random picks and picture
 * loading. FakeData hands init() the file texts, and FakeQueue stands between loadElementsAssets()
 * and its completion event, which comes once the test calls the stored progress callback with 1.
 * The service is a process-wide instance that refuses a second init(), and the forced random
 * numbers and the stage description are global too. The fixture therefore resets all three around
 * each test, while the tests without the fixture destroy the instance themselves.
 */
#include "app/game/geography/Geography.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/embedded/EmbeddedData.h"
#include "app/game/geography/IElementAssetQueue.h"
#include "engine/core/Rng.h"
#include "framework/utils/IDataSet.h"
#include "framework/utils/StageDescription.h"

namespace {

using app::ElementRequest;
using app::ElementRequestList;
using app::ElementRequestListPtr;
using app::Geography;

// Serves files from memory. The map compares with std::less<>, so find() takes a string_view
// without building a string first.
class FakeData : public framework::IDataSet {
public:
    explicit FakeData(std::map<std::string, std::string, std::less<>> files) : _files(std::move(files)) {}
    bool has(std::string_view name) const override { return _files.find(name) != _files.end(); }
    std::string text(std::string_view name) const override {
        const auto it = _files.find(name);
        // A missing name throws with the name in the message, so a test that erases a file can
        // look for that name in the error.
        if (it == _files.end()) throw std::runtime_error("no " + std::string(name));
        return it->second;
    }
    // Public, so a test can replace or erase one file before it calls init().
    std::map<std::string, std::string, std::less<>> _files;
};

/// Records what is queued; the test decides when the load progresses.
class FakeQueue : public app::IElementAssetQueue {
public:
    void enqueue(const std::string& path) override { queued.push_back(path); }
    // Keeps the callback without calling it, so no completion can come before the test calls
    // progress. A second load replaces the callback of the first.
    void loadQueue(std::function<void(double)> onProgress) override {
        ++loads;
        progress = std::move(onProgress);
    }
    std::vector<std::string> queued;
    // Counts loadQueue() calls; a refused list must leave it at 0 even when pictures were queued
    // before the refusal.
    int loads = 0;
    std::function<void(double)> progress;
};

// The order matters to the random tests, which map an index to a name. No country has difficulty
// 2, which gives the empty case, and monaco and singapore share their names with cities.
const char* COUNTRIES = R"({"countries":[
  {"name":"argentina","position":"[-64.15,-31.71]","difficulty":1},
  {"name":"france","position":"[2.55,46.56]","difficulty":1},
  {"name":"japan","position":"[138.4,36.2]","difficulty":1},
  {"name":"monaco","position":"[7.42,43.74]","difficulty":4},
  {"name":"singapore","position":"[103.82,1.35]","difficulty":3}]})";

// The last record has a type that no list takes, so it must vanish on init. France has one
// monument and japan two, which the single-pick test relies on.
const char* PLACEABLE = R"({"positionnable":[
  {"position":"[-58.38,-34.60]","type":"CITY","name":"buenos_aires","country":"argentina"},
  {"position":"[2.35,48.86]","type":"CITY","name":"paris","country":"france"},
  {"position":"[139.69,35.69]","type":"CITY","name":"tokyo","country":"japan"},
  {"position":"[7.42,43.73]","type":"CITY","name":"monaco","country":"monaco"},
  {"position":"[103.85,1.29]","type":"CITY","name":"singapore","country":"singapore"},
  {"position":"[2.2945,48.8584]","type":"MN","name":"eiffel_tower","country":"france"},
  {"position":"[139.7454,35.6586]","type":"MN","name":"tokyo_tower","country":"japan"},
  {"position":"[134.6939,34.8394]","type":"MN","name":"himeji_castle","country":"japan"},
  {"position":"[138.7274,35.3606]","type":"MT","name":"mount_fuji","country":"japan"},
  {"position":"[0,0]","type":"XX","name":"mystery","country":"france"}]})";

// Only south_america has a padding, and only its right side. The position of world has a space
// after the comma, which the exact-text look-up must keep.
const char* REGIONS = R"({"regions":[
  {"name":"europe","position":"[4.28125,47.84029]","longitudeWidth":42.05469},
  {"name":"south_america","position":"[-61.17188,-15.84657]","longitudeWidth":74.33593,"padding":{"right":200}},
  {"name":"world","position":"[0, 39.37]","longitudeWidth":210,"elements":[["france","japan"]]}]})";

// The last record has a monument's type but sits in the cultural file: it must be dropped, not
// added to the monuments.
const char* CULTURAL = R"({"cultural":[
  {"name":"tango","type":"CU","country":"argentina"},
  {"name":"shinkansen","type":"TR","country":"japan","position":"[139.76,35.68]"},
  {"name":"dropped","type":"MN","country":"japan"}]})";

// Builds a new copy at each call, so a test that alters its files leaves the others as they were.
FakeData fixture() {
    return FakeData({{Geography::COUNTRIES_FILE, COUNTRIES},
                     {Geography::POSITIONNABLE_FILE, PLACEABLE},
                     {Geography::REGIONS_FILE, REGIONS},
                     {Geography::CULTURAL_FILE, CULTURAL}});
}

class GeographyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old instance must go first: init() throws on one that is already filled.
        Geography::destroyInstance();
        engine::Rng::clearForced();
        queue = std::make_shared<FakeQueue>();
        Geography& g = Geography::instance();
        g.init(data);
        g.setAssetQueue(queue);
        // An empty description puts the scale factor back to its default, for which the picture
        // paths start with textures/1x.
        framework::StageDescription::install({});
    }
    void TearDown() override {
        // A test may have left a scale factor of 0.5 or unused forced numbers behind; both would
        // change the results of later tests.
        framework::StageDescription::install({});
        Geography::destroyInstance();
        engine::Rng::clearForced();
    }
    Geography& geo() { return Geography::instance(); }

    /// Listens for completions; returns the payloads seen.
    std::vector<ElementRequestListPtr>& listen() {
        // The listener captures the fixture. TearDown destroys the service while the fixture still
        // exists, and the completions are stored in the fixture.
        geo().addEventListener(
            Geography::ELEMENT_LOADING_COMPLETE,
            [this](engine::Event& e) {
                // A payload of another type is stored as a null pointer, so the event still counts
                // but fails the comparison with the list.
                const auto* list = e.dataAs<ElementRequestListPtr>();
                completions.push_back(list ? *list : nullptr);
            },
            geo().lifetime());
        return completions;
    }

    FakeData data = fixture();
    // Shared with the service, so the test can read the queued paths and drive the progress after
    // handing the queue over.
    std::shared_ptr<FakeQueue> queue;
    std::vector<ElementRequestListPtr> completions;
};

// Reduces a list to its names in order, so one comparison checks content, order and count.
std::vector<std::string> names(const Geography::List& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.name);
    return out;
}

TEST_F(GeographyTest, InitSortsRecordsByTypeKeepingFileOrderAndDroppingOthers) {
    using V = std::vector<std::string>;
    EXPECT_EQ(names(geo().countries()), (V{"argentina", "france", "japan", "monaco", "singapore"}));
    EXPECT_EQ(names(geo().cities()), (V{"buenos_aires", "paris", "tokyo", "monaco", "singapore"}));
    EXPECT_EQ(names(geo().monuments()), (V{"eiffel_tower", "tokyo_tower", "himeji_castle"}));
    EXPECT_EQ(names(geo().mountains()), (V{"mount_fuji"}));
    EXPECT_EQ(names(geo().cultural()), (V{"tango"}));
    EXPECT_EQ(names(geo().transportations()), (V{"shinkansen"}));
    EXPECT_TRUE(geo().ethnicities().empty());
    EXPECT_EQ(names(geo().regions()), (V{"europe", "south_america", "world"}));
    // Not being in any list also means that the search over all types cannot find it.
    EXPECT_EQ(geo().getElement("mystery"), nullptr);

    const auto* sa = geo().getElementByType("south_america", Geography::TYPE_REGION);
    ASSERT_NE(sa, nullptr);
    EXPECT_DOUBLE_EQ(sa->longitudeWidth, 74.33593);
    EXPECT_EQ(sa->padding.right, 200);
    // A side missing from the file stays without a value, which differs from a padding of 0.
    EXPECT_FALSE(sa->padding.left.has_value());
    EXPECT_EQ(geo().getCountry("monaco")->difficulty, 4);
    // Counts the groups, not the names: [["france","japan"]] is one group of two.
    EXPECT_EQ(geo().getElement("world")->elements.size(), 1u);
}

TEST_F(GeographyTest, LookUpsByNameAndType) {
    const auto* france = geo().getElement("france");
    ASSERT_NE(france, nullptr);
    // Compares addresses: both look-ups must lead to the same record, not to equal copies.
    EXPECT_EQ(france, geo().getCountry("france"));
    EXPECT_EQ(geo().getElementByType("france", Geography::TYPE_CITY), nullptr);
    EXPECT_EQ(geo().getElementByType("paris", "FL"), nullptr) << "flags have no list";
    EXPECT_EQ(geo().getElementByType("paris", "ZZ"), nullptr);
    EXPECT_EQ(geo().getElement("paris", "CITY")->country, "france");
    EXPECT_EQ(geo().getElement("paris", std::string_view("MN")), nullptr);
    // A city-state's name finds the country without a type, the city with one.
    EXPECT_EQ(geo().getElement("singapore"), geo().getCountry("singapore"));
    EXPECT_EQ(geo().getElement("singapore", std::string_view("CITY"))->type, "CITY");
    EXPECT_EQ(geo().getElement("atlantis"), nullptr);
    EXPECT_EQ(geo().getCountry("paris"), nullptr);
}

TEST_F(GeographyTest, PositionLookUpIsExactTextEquality) {
    EXPECT_EQ(geo().getElementByPosition("[2.2945,48.8584]")->name, "eiffel_tower");
    EXPECT_EQ(geo().getElementByPosition("[4.28125,47.84029]")->name, "europe");
    // The same numbers as the eiffel_tower position with one added space: the text is compared,
    // not the coordinates.
    EXPECT_EQ(geo().getElementByPosition("[2.2945, 48.8584]"), nullptr);
    EXPECT_EQ(geo().getElementByPosition("[0, 39.37]")->name, "world");
    // The tango record has no position, so a plain comparison with an empty text would have found
    // it.
    EXPECT_EQ(geo().getElementByPosition(""), nullptr) << "records without a position never match";
}

// Two kinds of nothing are kept apart: a type with a list but no match gives an empty vector, a
// type without a list gives no value.
TEST_F(GeographyTest, ByCountry) {
    const auto mn = geo().getByCountry("MN", "japan");
    ASSERT_TRUE(mn.has_value());
    ASSERT_EQ(mn->size(), 2u);
    EXPECT_EQ((*mn)[0]->name, "tokyo_tower");
    EXPECT_EQ((*mn)[1]->name, "himeji_castle");
    // Country and region records carry no country of their own, so even the empty name must not
    // match them.
    for (const char* c : {"france", "japan", "argentina", ""}) {
        EXPECT_TRUE(geo().getByCountry("CO", c)->empty()) << c;
        EXPECT_TRUE(geo().getByCountry("RE", c)->empty()) << c;
    }
    EXPECT_FALSE(geo().getByCountry("FL", "japan").has_value());
    // A single pick returns a pointer, so here a type without a list and a country without a match
    // both come out as null.
    EXPECT_EQ(geo().getOneByCountry("FL", "japan"), nullptr);
}

TEST_F(GeographyTest, OneByCountry) {
    EXPECT_EQ(geo().getOneByCountry("MN", "argentina"), nullptr);
    // One number is used per pick, in order. With a single candidate, the whole range from 0.0 to
    // 0.99 must lead to it.
    engine::Rng::force({0.0, 0.3, 0.5, 0.99});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(geo().getOneByCountry("MN", "france")->name, "eiffel_tower");
    // Two candidates: r below one half takes the first.
    engine::Rng::force({0.49, 0.5});
    EXPECT_EQ(geo().getOneByCountry("MN", "japan")->name, "tokyo_tower");
    EXPECT_EQ(geo().getOneByCountry("MN", "japan")->name, "himeji_castle");
}

TEST_F(GeographyTest, RandomPickMakesTheEndsHalfAsLikely) {
    // Five countries, r on an even grid of 400 values: index = nearest integer to 4r, halves up.
    std::vector<double> grid;
    // With r = k / 400, 4r is k / 100. Values of k from 0 to 49 round to index 0, 50 to 149 to
    // index 1, and 350 to 399 to index 4, hence 50, 100 and 50 picks.
    for (int k = 0; k < 400; ++k) grid.push_back(k / 400.0);
    engine::Rng::force(grid);
    std::map<std::string, int> counts;
    // Difficulty 0 means no filter: no country in the data has it, yet all five take part.
    for (int k = 0; k < 400; ++k) ++counts[geo().getRandomCountry(0)->name];
    EXPECT_EQ(counts["argentina"], 50);
    EXPECT_EQ(counts["france"], 100);
    EXPECT_EQ(counts["japan"], 100);
    EXPECT_EQ(counts["monaco"], 100);
    EXPECT_EQ(counts["singapore"], 50);

    // Times 4 these are 0.496, 0.5, 3.496 and 3.5, which round to 0, 1, 3 and 4: one value on each
    // side of the first and the last boundary.
    engine::Rng::force({0.124, 0.125, 0.874, 0.875});
    EXPECT_EQ(geo().getRandomCountry()->name, "argentina");
    EXPECT_EQ(geo().getRandomCountry()->name, "france") << "a half goes up";
    EXPECT_EQ(geo().getRandomCountry()->name, "monaco");
    EXPECT_EQ(geo().getRandomCountry()->name, "singapore");
}

TEST_F(GeographyTest, DifficultyAndRegions) {
    const auto easy = geo().getCountriesByDifficulty(1);
    ASSERT_EQ(easy.size(), 3u);
    EXPECT_EQ(easy[2]->name, "japan");
    EXPECT_TRUE(geo().getCountriesByDifficulty(2).empty());
    // No candidate gives null, so a caller that filters by difficulty has to check the result.
    EXPECT_EQ(geo().getRandomCountry(2), nullptr);
    // A number near the top of the range must still stay inside a list of one country.
    engine::Rng::force({0.99});
    EXPECT_EQ(geo().getRandomCountry(4)->name, "monaco");
    // The bottom, middle and top of the range reach the three regions in file order.
    engine::Rng::force({0.0, 0.5, 0.99});
    EXPECT_EQ(geo().getRandomRegion()->name, "europe");
    EXPECT_EQ(geo().getRandomRegion()->name, "south_america");
    EXPECT_EQ(geo().getRandomRegion()->name, "world");
}

// Cities have no picture, yet the load is still started, so the caller gets its completion the
// same way as for pictures. The repeated paris is accepted as well.
TEST_F(GeographyTest, CitiesQueueNothingAndStillComplete) {
    listen();
    auto list = std::make_shared<ElementRequestList>();
    for (const char* c : {"buenos_aires", "paris", "tokyo", "monaco", "singapore", "paris"})
        list->push_back({c, "CITY", {}});
    ElementRequestListPtr passed = list;
    ASSERT_TRUE(geo().loadElementsAssets(passed));
    EXPECT_TRUE(queue->queued.empty());
    ASSERT_EQ(queue->loads, 1);
    // The event waits for this call: loadElementsAssets() returning true says that the list was
    // accepted, not that it is loaded.
    queue->progress(1);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0], passed) << "the payload is the very list passed";
}

TEST_F(GeographyTest, PicturesAreQueuedByTypeAndCompletionFollowsTheLoad) {
    listen();
    // A type local to the test, so the service cannot know it and can merely carry it along in the
    // extra field.
    struct Position {
        double lon, lat;
    };
    auto list = std::make_shared<ElementRequestList>(ElementRequestList{
        {"japan", "FL", Position{138.4, 36.2}},
        {"japan", "CO", {}},
        {"tokyo_tower", "MN", {}},
        {"mount_fuji", "MT", {}},
        {"tokyo", "CITY", {}},
        {"tango", "CU", {}},
        {"shinkansen", "TR", {}},
    });
    ASSERT_TRUE(geo().loadElementsAssets(list));
    // Seven requests give six paths in request order, since the city adds none. The flag and the
    // shape of japan differ by folder and suffix.
    EXPECT_EQ(queue->queued, (std::vector<std::string>{
                                 "textures/1x/game/flags/japan_flag.png",
                                 "textures/1x/game/countries/japan_shape.png",
                                 "textures/1x/game/monuments/tokyo_tower.png",
                                 "textures/1x/game/mountains/mount_fuji.png",
                                 "textures/1x/game/cultural/tango.png",
                                 "textures/1x/game/transportations/shinkansen.png",
                             }));
    queue->progress(0);
    queue->progress(0.5);
    EXPECT_TRUE(completions.empty());
    // Reports the end twice, as a queue might; the second report must not raise another event.
    queue->progress(1);
    queue->progress(1);
    ASSERT_EQ(completions.size(), 1u) << "one completion per load";
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so the next check covers both.
    const auto* pos = std::any_cast<Position>(&(*completions[0])[0].extra);
    ASSERT_NE(pos, nullptr) << "caller fields come back untouched";
    EXPECT_DOUBLE_EQ(pos->lat, 36.2);
}

TEST_F(GeographyTest, PathsFollowTheScaleFactor) {
    struct Case {
        double scale;
        const char* name;
        const char* type;
        const char* path;
    };
    // Paths are built from name and type without a look-up: tokyo is no ethnicity in the data, yet
    // it gets a path.
    for (const Case& c : {Case{1, "japan", "FL", "textures/1x/game/flags/japan_flag.png"},
                          Case{1, "japan", "CO", "textures/1x/game/countries/japan_shape.png"},
                          Case{0.5, "france", "FL", "textures/0.5x/game/flags/france_flag.png"},
                          Case{0.5, "mount_fuji", "MT", "textures/0.5x/game/mountains/mount_fuji.png"},
                          Case{0.5, "tokyo", "ET", "textures/0.5x/game/ethnicities/tokyo.png"}}) {
        // Installed after init(), so the scale must be read when a path is asked for, not kept
        // from the start.
        framework::StageDescription::install({.scaleFactor = c.scale});
        // The fallback text turns a missing path into a readable mismatch instead of an exception.
        EXPECT_EQ(geo().picturePath(c.name, c.type).value_or("none"), c.path);
    }
    EXPECT_FALSE(geo().picturePath("tokyo", "CITY").has_value());
    EXPECT_FALSE(geo().picturePath("europe", "RE").has_value());
}

// One bad request refuses the whole list. The europe region exists but has no picture, so being a
// known name is not enough.
TEST_F(GeographyTest, RefusedListsStartNoLoadAndRaiseNothing) {
    listen();
    struct Case {
        const char* what;
        ElementRequestList list;
        std::size_t queuedBefore;
    };
    // The last number follows from the order of the requests: paris queues nothing before europe
    // is refused, while the flag of japan is queued before the misspelt name is reached.
    const std::vector<Case> cases = {
        {"a region", {{"paris", "CITY", {}}, {"europe", "RE", {}}}, 0},
        {"a misspelt name", {{"japan", "FL", {}}, {"tokio_tower", "MN", {}}}, 1},
        {"an unknown code", {{"france", "ZZ", {}}}, 0},
    };
    for (const auto& c : cases) {
        // The cases share one queue, so paths and load count left by the previous case must be
        // cleared for the numbers to hold.
        queue->queued.clear();
        queue->loads = 0;
        EXPECT_FALSE(geo().loadElementsAssets(std::make_shared<ElementRequestList>(c.list))) << c.what;
        EXPECT_EQ(queue->loads, 0) << c.what;
        // Pictures queued before the refusal stay queued for the next load.
        EXPECT_EQ(queue->queued.size(), c.queuedBefore) << c.what;
    }
    EXPECT_TRUE(completions.empty());
    // A null list is refused with false, like a bad one, instead of being dereferenced.
    EXPECT_FALSE(geo().loadElementsAssets(nullptr));
}

TEST_F(GeographyTest, ALateProgressAfterTheServiceIsGoneIsIgnored) {
    auto list = std::make_shared<ElementRequestList>(ElementRequestList{{"france", "FL", {}}});
    ASSERT_TRUE(geo().loadElementsAssets(list));
    // A copy of the callback, called after the instance is destroyed, as when a load ends during
    // shutdown.
    auto progress = queue->progress;
    Geography::destroyInstance();
    progress(1);  // must not touch the destroyed service
    SUCCEED();
}

TEST(GeographyInstance, DirectConstructionIsRefused) {
    // Starts without an instance, so the constructor is refused before one exists; the later check
    // repeats it while one does.
    Geography::destroyInstance();
    // A try block rather than EXPECT_THROW, because the exact message is checked too.
    try {
        Geography g;
        FAIL() << "constructed";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiation failed: Use Geography.instance instead of new.");
    }
    Geography& a = Geography::instance();
    EXPECT_EQ(&a, &Geography::instance());
    EXPECT_THROW(Geography{}, std::logic_error) << "also once the instance exists";
    Geography::destroyInstance();
}

// Each case spoils one file of an otherwise good set: missing, cut short, wrong top-level key or
// shape, missing name, or a field of the wrong type. The error must mention the file or the field.
TEST(GeographyInit, BadFilesAreReportedByName) {
    struct Case {
        const char* field;
        const char* content;  // nullptr: the file is missing
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {Geography::REGIONS_FILE, nullptr, "regions.json"},
        {Geography::COUNTRIES_FILE, "{\"countries\": [", "countries.json"},
        {Geography::POSITIONNABLE_FILE, "{\"cities\": []}", "positionnable.json"},
        {Geography::CULTURAL_FILE, "[]", "cultural.json"},
        {Geography::COUNTRIES_FILE, "{\"countries\": [{\"position\": \"[0,0]\"}]}", "has no \"name\""},
        {Geography::COUNTRIES_FILE, "{\"countries\": [{\"name\": \"x\", \"difficulty\": \"hard\"}]}",
         "difficulty"},
        {Geography::POSITIONNABLE_FILE, "{\"positionnable\": [{\"name\": 3}]}", "positionnable.json"},
    };
    for (const auto& c : cases) {
        // A new instance for each case, so nothing from the previous round can hide a failure.
        Geography::destroyInstance();
        FakeData data = fixture();
        if (c.content)
            data._files[c.field] = c.content;
        else
            data._files.erase(c.field);
        try {
            Geography::instance().init(data);
            // Does not end the test, so the remaining cases still run.
            ADD_FAILURE() << c.mentions << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // A failed init() must leave the instance unfilled even when another file is at fault:
        // with a bad cultural.json, the valid countries must not appear either.
        EXPECT_FALSE(Geography::instance().initialized());
        EXPECT_TRUE(Geography::instance().countries().empty()) << "nothing is half-filled";
    }
    Geography::destroyInstance();
}

TEST(GeographyInit, SecondInitIsRefused) {
    Geography::destroyInstance();
    FakeData data = fixture();
    Geography::instance().init(data);
    EXPECT_THROW(Geography::instance().init(data), std::logic_error);
    // Still five and not ten: the refused call must not append the records again.
    EXPECT_EQ(Geography::instance().countries().size(), 5u);
    Geography::destroyInstance();
}

}  // namespace

namespace {

// Runs on the real data instead of the fixture. Lower bounds leave room for more countries,
// monuments and mountains, while the regions must number exactly seven.
TEST(GeographyShippedData, TheEmbeddedFilesFillEveryList) {
    Geography::destroyInstance();
    Geography& g = Geography::instance();
    g.init(app::EmbeddedData::builtIn());
    EXPECT_GE(g.countries().size(), 190u);
    // Ties the two lists together: adding a country without its city, or the reverse, breaks this
    // check.
    EXPECT_EQ(g.cities().size(), g.countries().size()) << "one capital per country";
    EXPECT_GE(g.monuments().size(), 40u);
    EXPECT_GE(g.mountains().size(), 20u);
    EXPECT_EQ(g.regions().size(), 7u);
    EXPECT_TRUE(g.cultural().empty() && g.ethnicities().empty() && g.transportations().empty());
    EXPECT_EQ(g.getElement("france"), g.getCountry("france"));
    EXPECT_EQ(g.getElementByType("france", Geography::TYPE_CITY), nullptr);
    EXPECT_EQ(g.getElement("paris")->country, "france");
    EXPECT_EQ(g.getElement("eiffel_tower")->type, Geography::TYPE_MONUMENT);
    EXPECT_EQ(g.getElementByType(Geography::WORLD, Geography::TYPE_REGION)->longitudeWidth, 210);
    for (const auto& c : g.countries()) EXPECT_TRUE(g.getByCountry("CO", c.name)->empty());

    // Over the full list the first and the last country come up half as often as the others:
    // with r on a grid of 2 (n - 1) steps, each inner index takes two steps, the ends one.
    const std::size_t n = g.countries().size();
    std::vector<double> grid;
    // The half step keeps r away from the rounding boundaries. With n = 5 there are eight values,
    // and (n - 1) r runs 0.25, 0.75, 1.25 up to 3.75, giving indexes 0, 1, 1, 2, 2, 3, 3, 4.
    for (std::size_t k = 0; k < 2 * (n - 1); ++k) grid.push_back((k + 0.5) / (2.0 * (n - 1)));
    engine::Rng::force(grid);
    std::map<std::string, int> counts;
    for (std::size_t k = 0; k < grid.size(); ++k) ++counts[g.getRandomCountry(0)->name];
    EXPECT_EQ(counts[g.countries().front().name], 1);
    EXPECT_EQ(counts[g.countries().back().name], 1);
    EXPECT_EQ(counts[g.countries()[n / 2].name], 2);
    // As many different names as countries: each one was reached, and no two share a name.
    EXPECT_EQ(counts.size(), n);
    // No fixture cleans up here, so the forced numbers must be removed by hand before other tests
    // draw.
    engine::Rng::clearForced();
    Geography::destroyInstance();
}

}  // namespace
