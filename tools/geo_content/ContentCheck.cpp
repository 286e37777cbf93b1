/*
 * Checks the loaded game content (records, map art, translations, pictures, licences and levels)
 * against one another and gathers readable errors plus a table of counts. ContentCheck::run hands
 * the data to a Checker, which first indexes places and regions by name and then runs its checks
 * one after another. Problems found are appended to the shared report, so one run shows many at
 * once. The level checks also collect which names are asked and how hard each level is; the
 * campaign check needs both, so it comes after the last level. The counts are written at the very
 * end because earlier checks fill their counters.
 */
#include "ContentCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "ContentData.h"
#include "RegionView.h"
#include "geo/MercatorProjection.h"
#include "geo/PolygonMath.h"

namespace geo_content {

using nlohmann::json;

namespace {

// These codes are looked up as keys in the loaded translations. A language listed here but not
// loaded makes its texts count as missing.
const std::vector<std::string> LANGUAGES = {"en", "es", "fr", "pt", "zh"};
// Texture folder scales as they are spelled in paths: "0.5" becomes textures/0.5x/. picture()
// compares against the exact text "1" to tell the two widths apart.
const std::vector<std::string> SCALES = {"1", "0.5"};

// A screen format on which Drag lists are tested. The same region shows a different part of the
// map on a wider stage, so a list has to pass on both.
struct Aspect {
    const char* name;
    double stageWidth;
    double margin;  // negative: the region's own visibility padding
};
const std::vector<Aspect> ASPECTS = {{"4:3", 1024, -1}, {"16:9", 1365, ContentCheck::WIDE_SCREEN_MARGIN}};

// Makes the translation key of a name. The cast to unsigned char is needed because toupper is
// undefined for negative values, which UTF-8 bytes can be where char is signed.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Four significant digits, not four decimals: 12.3456 gives 12.35, and 123456 gives 1.235e+05.
// Meant for messages only.
std::string fmt(double v) {
    std::ostringstream out;
    out.precision(4);
    out << v;
    return out.str();
}

// Projects p on the line through a and b, then clamps the position t to the segment. For p (3,4),
// a (0,0), b (2,0), t is 6/4 = 1.5, clamped to 1, so the nearest point is b and the distance is
// hypot(1,4), about 4.12.
double distanceToSegment(geo::Vec2 p, geo::Vec2 a, geo::Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Two equal end points give len2 = 0; t then stays 0 and the result is the plain distance to
    // a, with no division by zero.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/// Map-local distance from p to the nearest edge of the shape's outer rings.
double distanceToShape(const geo::CountryShape& shape, geo::Vec2 p) {
    // Returned unchanged when the shape has no edges, which reads as infinitely far. The loops
    // below visit all rings of a polygon, and the modulo joins the last point of a ring back to
    // its first.
    double best = 1e300;
    for (const auto& polygon : shape.polygons)
        for (const auto& ring : polygon.rings)
            for (std::size_t i = 0; i < ring.size(); ++i)
                best = std::min(best, distanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

// What a shipped level must look like. A null minigame means the level has none, and regions are
// compared in order, so a repeated region is listed as often as it is played.
struct Shipped {
    const char* gameplay;
    int nbQuestions;
    std::vector<std::string> regions;
    std::size_t elementsPerList;
    const char* minigame;
    std::vector<double> scoring;
};

// Entry i is compared with levels[i], so the order here is the order of play. Changing one of
// these levels in levels.json means changing its entry here too.
const std::vector<Shipped> SHIPPED = {
    {"Drag", 3, {"world", "world", "world"}, 6, nullptr, {10, 18}},
    {"Quizz", 10, {"world"}, 18, "Corrida", {5, 10}},
    {"Precision", 10, {"world"}, 18, nullptr, {40000}},
    {"Drag", 3, {"north_america", "south_america", "world"}, 6, nullptr, {10, 18}},
    {"Quizz", 10, {"europe"}, 10, "Savanna", {5, 10}},
    {"Precision", 10, {"europe"}, 10, nullptr, {40000}},
    {"Drag", 3, {"south_america", "south_america", "oceania"}, 6, nullptr, {10, 18}},
};

// Holds a reference to the data and pointers into its lists, so the data must outlive the checker
// and stay unmodified meanwhile. Counters and seen lists build up during run(), so an object is
// good for one run.
class Checker {
public:
    // Builds the name indexes that the checks search. If a country or region name occurs twice,
    // the later record wins; placeables with the same name are all kept, in list order.
    Checker(const ContentData& d, ContentCheck::Options o, ContentReport& r) : _d(d), _o(o), _r(r) {
        for (const auto& c : d.countries) _countries[c.name] = &c;
        for (const auto& p : d.placeable) {
            _placeable[p.name].push_back(&p);
            // Keyed by the country, not by the city's own name, so that a country leads straight
            // to its capitals.
            if (p.type == "CITY") _cities[p.country].push_back(&p);
        }
        for (const auto& g : d.regions) _regions[g.name] = &g;
    }

    // counts() must stay last: colours(), translations() and catalogue() fill the numbers it
    // reports. Within catalogue(), campaign() likewise relies on level() having seen the whole
    // list.
    void run() {
        records();
        shapes();
        taps();
        colours();
        difficulties();
        translations();
        pictures();
        licences();
        catalogue();
        counts();
    }

private:
    // Records the problem and lets the check go on. Callers that cannot continue with an item must
    // skip it or return themselves.
    void error(const std::string& what) { _r.errors.push_back(what); }

    /// The place an element name stands for, as the game finds it without a type: a country first.
    const Place* find(const std::string& name) const {
        // A name shared by a country and a city therefore gives the country, and its coordinates
        // and difficulty are the ones used by the level checks.
        if (const auto it = _countries.find(name); it != _countries.end()) return it->second;
        // front() is the first such record in the placeable list. It exists because an index entry
        // is only created when a record is added to it.
        if (const auto it = _placeable.find(name); it != _placeable.end()) return it->second.front();
        return nullptr;
    }

    /// The difficulty of asking an element: a country's own; a monument's is its country's; a capital or
    /// a mountain is one more fact than its country.
    std::optional<double> elementDifficulty(const std::string& name) const {
        // An empty result means that the name, or the country of the place, is unknown. level()
        // leaves such an element out of its average instead of counting it as 0.
        const Place* p = find(name);
        if (!p) return std::nullopt;
        if (p->type == "CO") return p->difficulty;
        const auto country = _countries.find(p->country);
        if (country == _countries.end()) return std::nullopt;
        // With a country of difficulty 2, its monument rates 2 and its capital or mountain 3, so a
        // rating can go one above the highest country difficulty.
        return country->second->difficulty + (p->type == "MN" ? 0 : 1);
    }

    /// The continent an element belongs to: its own where listed, else its country's; "" unknown.
    std::string continentOf(const std::string& name) const {
        // The element's own entry comes first because a place can lie on another continent than
        // the rest of its country.
        if (const auto it = _d.elementContinents.find(name); it != _d.elementContinents.end()) return it->second;
        const Place* p = find(name);
        if (!p) return "";
        const auto it = _d.continents.find(p->type == "CO" ? p->name : p->country);
        return it == _d.continents.end() ? "" : it->second;
    }

    // Tests the records by themselves, before shapes, texts or levels come in: duplicates, order,
    // value ranges and links between places and countries.
    void records() {
        std::set<std::string> seen;
        std::string previous;
        for (const auto& c : _d.countries) {
            if (!seen.insert(c.name).second) error("countries.json: " + c.name + " appears twice");
            // Plain byte order, so capitals sort before small letters and accented letters after
            // both. A repeated neighbour is equal, not smaller, and gives only the duplicate
            // error.
            if (c.name < previous) error("countries.json: " + c.name + " is out of alphabetical order");
            // Updated even after an error, so one misplaced name does not flag all that follow:
            // for A, C, B, D only B is reported.
            previous = c.name;
            if (c.difficulty < 1 || c.difficulty > 4)
                error("countries.json: " + c.name + ": difficulty not 1 to 4");
            if (_cities.find(c.name) == _cities.end()) error("country " + c.name + " has no capital");
        }
        // Name and type together form the identity, so a city and a mountain may share a name, but
        // two cities may not.
        std::set<std::pair<std::string, std::string>> placed;
        for (const auto& p : _d.placeable) {
            if (p.type != "CITY" && p.type != "MN" && p.type != "MT")
                error(p.name + ": unknown placeable type \"" + p.type + "\"");
            if (!placed.insert({p.name, p.type}).second) error(p.name + " (" + p.type + ") appears twice");
            if (!_countries.count(p.country)) error(p.name + ": unknown country \"" + p.country + "\"");
        }
        for (const char* r :
             {"europe", "oceania", "south_america", "north_america", "asia", "africa", "world"})
            if (!_regions.count(r)) error("regions.json: region " + std::string(r) + " is missing");
        // The loop above finds missing regions; the total finds extra or repeated ones.
        if (_d.regions.size() != 7)
            error("regions.json: " + std::to_string(_d.regions.size()) + " regions, not 7");
        if (_d.culturalCount != 0) error("cultural.json: the shipped list is empty");
        // Continent data is optional: with an empty table both directions of this comparison are
        // skipped, and so is the continent test in level().
        if (!_d.continents.empty()) {
            for (const auto& c : _d.countries)
                if (!_d.continents.count(c.name)) error("continents.json: country " + c.name + " has no continent");
            for (const auto& [name, continent] : _d.continents)
                if (!_countries.count(name)) error("continents.json: " + name + " is no country");
        }
    }

    // Compares the map art with the records: countries need a shape, small ones need a touch area,
    // and places must lie in or near their country.
    void shapes() {
        if (!_d.mapArt) {
            error("the country map art (embedded/geography/map_countries.bin) is missing");
            return;
        }
        const geo::MapArt& art = *_d.mapArt;
        // Built with the art's own size so that toLocal() gives points in the same coordinates as
        // the shapes.
        const geo::MercatorProjection projection(art.width(), art.height());
        // Stage units per map-local unit at the base view. Multiplying by it turns sizes in the
        // art into sizes on screen; taps() divides by it to go the other way.
        const double base = RegionView::baseScale() * RegionView::MAP_SIZE / art.width();
        for (const auto& c : _d.countries) {
            const geo::CountryShape* shape = art.find(c.name);
            if (!shape) {
                error("country " + c.name + " has no shape in the map art");
                continue;
            }
            const double w = shape->bounds.w * base, h = shape->bounds.h * base;
            // Both sides must be small. A long, thin country passes on its longer side and needs
            // no touch area here.
            if (w < ContentCheck::SMALL_SHAPE_SIZE && h < ContentCheck::SMALL_SHAPE_SIZE) {
                // The diameter of the largest disc on stage. It stays 0 when the shape has no
                // discs at all, so the error then prints 0.
                double touch = 0;
                for (const auto& disc : shape->hitbox) touch = std::max(touch, 2 * disc.radius * base);
                if (touch < ContentCheck::MIN_TOUCH_SIZE)
                    error("country " + c.name + " is " + fmt(w) + " x " + fmt(h) +
                          " units at the base view and has no usable touch area (" + fmt(touch) + ")");
            }
        }
        // Reports a place that is too far from its country. A country without a shape is passed
        // over quietly, since the missing shape or unknown name is already reported elsewhere.
        auto inside = [&](const Place& p, const std::string& country, const char* what) {
            const geo::CountryShape* shape = art.find(country);
            if (!shape) return;
            const geo::Vec2 local = projection.toLocal(p.longitude, p.latitude);
            // Being in the touch area is enough, which matters for tiny countries whose drawn
            // outline may miss the point.
            if (shape->contains(local) || shape->hitboxReach(local, art.width()) >= 0) return;
            // Mercator stretches distances by 1/cos(latitude), so a map unit covers less ground
            // away from the equator: at 60 degrees the cosine is 0.5 and a unit is worth half as
            // many kilometres.
            const double kmPerUnit = projection.kmPerUnit() * std::cos(p.latitude * std::numbers::pi / 180);
            // The point is known to be outside by now, so the distance to the nearest edge is the
            // distance to the country. The scale is taken at the point's own latitude, which is
            // good enough for short distances.
            const double km = distanceToShape(*shape, local) * kmPerUnit;
            if (km > ContentCheck::POSITION_TOLERANCE_KM)
                error(std::string(what) + " " + p.name + " lies " + fmt(km) + " km outside " + country);
        };
        for (const auto& c : _d.countries) inside(c, c.name, "reference position of");
        for (const auto& p : _d.placeable)
            inside(p, p.country, p.type == "CITY" ? "capital" : p.type == "MN" ? "monument" : "mountain");
    }

    /// A tap on a country's capital names that country: exactly at the largest zoom; at the base view
    /// also a finger's slack around it, for a country with a touch area that holds no other capital
    /// (elsewhere a neighbour's capital rightly wins).
    void taps() {
        if (!_d.mapArt) return;
        const geo::MapArt& art = *_d.mapArt;
        const geo::MercatorProjection projection(art.width(), art.height());
        const double base = RegionView::baseScale() * RegionView::MAP_SIZE / art.width();
        // Collected in full before the test loop, because each capital is also compared with those
        // of other countries.
        std::vector<std::pair<const Place*, geo::Vec2>> capitals;
        for (const auto& c : _d.countries)
            if (const auto it = _cities.find(c.name); it != _cities.end())
                for (const Place* city : it->second)
                    capitals.emplace_back(city, projection.toLocal(city->longitude, city->latitude));
        for (const auto& capital : capitals) {
            const Place* city = capital.first;
            const geo::Vec2 p = capital.second;
            const geo::CountryShape* shape = art.find(city->country);
            if (!shape) continue;
            // Asks the map art for the shape at the exact point, with no slack, so a neighbour
            // that covers the capital shows up here.
            const geo::CountryShape* hit = art.shapeAt(p);
            if (hit != shape)
                error("a tap on " + city->name + ", the capital of " + city->country + ", names " +
                      (hit ? hit->name : std::string("nothing")) + " at the largest zoom");
            if (shape->hitbox.empty()) continue;
            // Another country's capital inside this touch area means that a nearby tap may rightly
            // name that country, so the slack test is dropped for the whole capital. Further
            // cities of the same country do not count.
            const bool coversAnother = std::any_of(capitals.begin(), capitals.end(), [&](const auto& other) {
                return other.first->country != city->country && shape->hitboxReach(other.second, art.width()) >= 0;
            });
            if (coversAnother) continue;
            // Samples a circle around the capital at eight points, 45 degrees apart. The slack is
            // in stage units, so it is divided by base: with a slack of 10 and a base of 2 the
            // circle would have a radius of 5 map units.
            for (int k = 0; k < 8; ++k) {
                const double a = k * std::numbers::pi / 4;
                const geo::Vec2 q{p.x + std::cos(a) * ContentCheck::FINGER_SLACK / base,
                                  p.y + std::sin(a) * ContentCheck::FINGER_SLACK / base};
                const geo::CountryShape* s = art.shapeAt(q);
                if (s && s != shape && s->contains(q)) continue;  // a neighbour's land beats a touch area
                // This also catches a null result, where the tap hits nothing at all.
                if (s != shape) {
                    error("at the base view a tap " + fmt(ContentCheck::FINGER_SLACK) + " units from " +
                          city->name + ", the capital of " + city->country + ", names " +
                          (s ? s->name : std::string("nothing")));
                    // One error per capital is enough; the other directions would mostly repeat
                    // it.
                    break;
                }
            }
        }
    }

    /// Every pair of shapes whose outlines touch gets two different colours on the world picture.
    void colours() {
        // Comparing all points with all edges would be slow, so edges are first sorted into a grid
        // of square cells. Each outline point then looks only at the edges filed under its own
        // cell.
        if (!_d.mapArt || _d.landColours.empty()) return;
        const auto& shapes = _d.mapArt->shapes();
        // One side of an outline, with the index of its shape so that a shape is never compared
        // with itself.
        struct Edge {
            int shape;
            geo::Vec2 a, b;
        };
        constexpr double CELL = 2;
        const double eps = ContentCheck::TOUCH_DISTANCE;
        std::vector<Edge> edges;
        std::unordered_map<long long, std::vector<std::size_t>> grid;
        // Folds a cell's column and row into one number. Should two cells ever share a key, the
        // only effect is extra candidates, because the distance test below still decides.
        const auto key = [](long long ix, long long iy) { return ix * 1000003LL + iy; };
        for (std::size_t s = 0; s < shapes.size(); ++s)
            for (const auto& polygon : shapes[s].polygons)
                for (const auto& ring : polygon.rings)
                    for (std::size_t i = 0; i < ring.size(); ++i) {
                        const Edge e{static_cast<int>(s), ring[i], ring[(i + 1) % ring.size()]};
                        // The edge's box is widened by eps before the cells are worked out, so a
                        // point just across a cell border still finds it. With eps 0.05, an edge
                        // from x = 3.9 to 6.1 covers floor(3.85/2) = 1 to floor(6.15/2) = 3. Using
                        // floor instead of a plain cast keeps negative coordinates in the right
                        // cell.
                        const auto x0 = static_cast<long long>(std::floor((std::min(e.a.x, e.b.x) - eps) / CELL));
                        const auto x1 = static_cast<long long>(std::floor((std::max(e.a.x, e.b.x) + eps) / CELL));
                        const auto y0 = static_cast<long long>(std::floor((std::min(e.a.y, e.b.y) - eps) / CELL));
                        const auto y1 = static_cast<long long>(std::floor((std::max(e.a.y, e.b.y) + eps) / CELL));
                        // edges.size() is the index the edge is about to get, so this loop has to
                        // run before the push_back.
                        for (long long x = x0; x <= x1; ++x)
                            for (long long y = y0; y <= y1; ++y) grid[key(x, y)].push_back(edges.size());
                        edges.push_back(e);
                    }
        // Each shape takes its turn as the source of points against the others' edges. Both
        // directions are needed: a long straight edge may have no point of its own where a
        // neighbour's corner meets it. For two segments that do not cross, the smallest distance
        // is always reached at an end point.
        std::set<std::pair<int, int>> touching;
        for (std::size_t s = 0; s < shapes.size(); ++s)
            for (const auto& polygon : shapes[s].polygons)
                for (const auto& ring : polygon.rings)
                    for (const geo::Vec2& v : ring) {
                        const auto it = grid.find(key(static_cast<long long>(std::floor(v.x / CELL)),
                                                      static_cast<long long>(std::floor(v.y / CELL))));
                        if (it == grid.end()) continue;
                        for (std::size_t e : it->second) {
                            const Edge& edge = edges[e];
                            if (edge.shape == static_cast<int>(s)) continue;
                            const int self = static_cast<int>(s);
                            // The smaller index goes first, so shapes 3 and 7 form the pair (3, 7)
                            // whichever of them supplied the point.
                            const std::pair<int, int> pair{std::min(edge.shape, self), std::max(edge.shape, self)};
                            // Neighbours usually meet along many points; once a pair is known,
                            // further distance computations are skipped.
                            if (touching.count(pair)) continue;
                            if (distanceToSegment(v, edge.a, edge.b) <= eps) touching.insert(pair);
                        }
                    }
        for (const auto& [a, b] : touching) {
            const std::string& na = shapes[a].name;
            const std::string& nb = shapes[b].name;
            const auto ca = _d.landColours.find(na), cb = _d.landColours.find(nb);
            // Without both colours there is nothing to compare, so the gap itself is the error.
            if (ca == _d.landColours.end() || cb == _d.landColours.end()) {
                error("shapes " + na + " and " + nb + " touch but one of them is not painted");
                continue;
            }
            if (ca->second == cb->second)
                error(na + " and " + nb + " touch and share colour " + std::to_string(ca->second) +
                      " on the world picture");
        }
        _touchingPairs = static_cast<int>(touching.size());
    }

    /// Difficulty from the rule: log10 of the land on the map at the base view (stage units squared)
    /// plus log10 of the population (millions), plus a bonus for the countries children meet most;
    /// tiers from the thresholds.
    void difficulties() {
        // Both inputs are needed for the rule. Without population data the stored difficulties are
        // accepted as they are, apart from the range test in records().
        if (_d.population.empty() || !_d.mapArt) return;
        const DifficultyRule& rule = _d.difficultyRule;
        // Expects the thresholds from high to low and returns the position of the first one
        // reached. With {5, 4, 3}, a score of 4.2 gives 2, and 2.5 reaches none and gives 4. A
        // higher score means an easier country.
        const auto tier = [&](double score) {
            int d = 1;
            for (double t : rule.thresholds) {
                if (score >= t) return d;
                ++d;
            }
            return d;
        };
        for (const auto& [name, population] : _d.population)
            if (!_countries.count(name)) error("population.tsv: " + name + " is no country");
        for (const auto& c : _d.countries) {
            const auto pop = _d.population.find(c.name);
            const geo::CountryShape* shape = _d.mapArt->find(c.name);
            // Zero or less is refused along with a missing entry, because log10 has no finite
            // value there.
            if (pop == _d.population.end() || pop->second <= 0) {
                error("population.tsv: no population for " + c.name);
                continue;
            }
            if (!shape) continue;
            double area = 0;
            for (const auto& polygon : shape->polygons) area += geo::polygonArea(polygon);
            // An area grows with the square of the scale, hence the factor twice.
            const double stageArea = area * rule.baseViewScale * rule.baseViewScale;
            // A land area of 100 stage units squared and 10 million people give 2 + 1 = 3, before
            // any bonus.
            const double score = std::log10(stageArea) + std::log10(pop->second) +
                                 (rule.familiar.count(c.name) ? rule.familiarBonus : 0);
            // Scores close to a threshold may take either tier. With thresholds {5, 4, 3}, a
            // tolerance of 0.05 and a score of 4.02, the lower end 3.97 gives 3 and the upper end
            // 4.07 gives 2, so both 2 and 3 are accepted. The lower score yields the larger
            // number, hence the names.
            const int hard = tier(score - ContentCheck::SCORE_TOLERANCE);
            const int easy = tier(score + ContentCheck::SCORE_TOLERANCE);
            if (c.difficulty < easy || c.difficulty > hard)
                error("country " + c.name + " has difficulty " + std::to_string(c.difficulty) + "; its rule gives " +
                      std::to_string(tier(score)) + " (score " + fmt(score) + ")");
        }
        for (const auto& n : rule.familiar)
            if (!_countries.count(n)) error("difficulty.json: familiar " + n + " is no country");
    }

    // Uses the same lookup as the pictures, with paths relative to the application directory. If
    // no lookup was supplied, all listed licences are reported as missing.
    void licences() {
        for (const auto& name : _d.licences)
            if (!_d.pictureExists || !_d.pictureExists("licences/" + name))
                error("licence licences/" + name + " is missing from the application directory");
    }

    // Works in both directions: needed names must have a text in each language, and geography keys
    // in the language files must belong to something known.
    void translations() {
        std::vector<std::string> names;
        for (const auto& c : _d.countries) names.push_back(c.name);
        for (const auto& p : _d.placeable) names.push_back(p.name);
        for (const auto& g : _d.regions) names.push_back(g.name);
        // Must be complete, shape names included, before the language loop below uses it to find
        // stray keys.
        std::set<std::string> known;
        for (const auto& n : names) known.insert(upper(n));
        // Whatever shape a tap touches, the map shows its name: never a bare key.
        if (_d.mapArt) {
            for (const auto& shape : _d.mapArt->shapes()) {
                const std::string key = upper(shape.name);
                // The art may hold shapes that are not countries of the game. Their keys are
                // legitimate too, so they must not be reported as stray.
                known.insert(key);
                bool named = true;
                for (const auto& lang : LANGUAGES) {
                    const auto table = _d.translations.find(lang);
                    // Stays null when the language or the key is absent, which lets one condition
                    // below cover missing, empty and untranslated texts.
                    const std::string* text = nullptr;
                    if (table != _d.translations.end())
                        if (const auto it = table->second.find(key); it != table->second.end()) text = &it->second;
                    if (!text || text->empty() || *text == key) {
                        error("shape " + shape.name + " has no display name in " + lang + ": a tap would show " + key);
                        named = false;
                    }
                }
                // Adds 1 only if the shape has a name in all the languages, so this counter equals
                // the number of shapes when nothing is missing.
                _namedShapes += named;
            }
        }
        for (const auto& lang : LANGUAGES) {
            const auto table = _d.translations.find(lang);
            for (const auto& n : names) {
                const std::string key = upper(n);
                // The order of the tests matters: at() throws for an absent key and is reached
                // only once the table and the key are known to exist.
                if (table == _d.translations.end() || !table->second.count(key) ||
                    table->second.at(key).empty())
                    error("translation " + lang + ": " + key + " is missing");
            }
            if (const auto geoKeys = _d.geographyKeys.find(lang); geoKeys != _d.geographyKeys.end())
                for (const auto& [key, file] : geoKeys->second)
                    if (!known.count(key)) error(file + ": " + key + " names no element or region");
        }
    }

    // Requires a picture at both scales and, where widths can be read, checks that the large one
    // is twice the small one.
    void picture(const std::string& folder, const std::string& file) {
        int width1x = 0, width05x = 0;
        for (const auto& scale : SCALES) {
            const std::string rel = "textures/" + scale + "x/game/" + folder + "/" + file + ".png";
            if (!_d.pictureExists || !_d.pictureExists(rel)) {
                error("picture " + rel + " is missing");
                continue;
            }
            // Reading widths is optional. Without it, or when a file is missing, a width stays 0
            // and the comparison below is skipped.
            if (_d.pictureWidth) (scale == "1" ? width1x : width05x) = _d.pictureWidth(rel);
        }
        // One pixel of difference is allowed for rounding odd widths: 101 against 50 differs by 1
        // and passes, 102 against 50 differs by 2 and is reported.
        if (width1x > 0 && width05x > 0 && std::abs(width1x - 2 * width05x) > 1)
            error("picture " + folder + "/" + file + " is " + std::to_string(width1x) +
                  " px wide at 1x but " + std::to_string(width05x) + " at 0.5x");
    }

    // File names follow the record names: countries get a suffix, monuments and mountains do not.
    // Capitals need no picture.
    void pictures() {
        for (const auto& c : _d.countries) {
            picture("flags", c.name + "_flag");
            picture("countries", c.name + "_shape");
        }
        for (const auto& p : _d.placeable) {
            if (p.type == "MN") picture("monuments", p.name);
            if (p.type == "MT") picture("mountains", p.name);
        }
    }

    // Reads a region's element lists without throwing on badly formed entries. A list that is no
    // array becomes an empty list, and a name that is no string becomes an empty name, so
    // positions and lengths are kept for the checks that follow.
    static std::vector<std::vector<std::string>> lists(const json& region) {
        std::vector<std::vector<std::string>> out;
        if (!region.contains("elements") || !region["elements"].is_array()) return out;
        for (const auto& l : region["elements"]) {
            std::vector<std::string> names;
            if (l.is_array())
                for (const auto& n : l) names.push_back(n.is_string() ? n.get<std::string>() : "");
            out.push_back(std::move(names));
        }
        return out;
    }

    // False for all countries when there is no map art, so question levels then report each
    // country they ask.
    bool hasShape(const std::string& country) const { return _d.mapArt && _d.mapArt->find(country); }

    void catalogue() {
        const json& levels = _d.levels;
        if (_o.shippedCatalogue && levels.size() != ContentCheck::LEVEL_COUNT)
            error("levels.json: " + std::to_string(levels.size()) + " levels, not " +
                  std::to_string(ContentCheck::LEVEL_COUNT));
        // Sized before the levels are read because level() writes by index. NaN marks a level that
        // could not be rated, and campaign() skips it.
        _r.levelDifficulties.assign(levels.size(), std::numeric_limits<double>::quiet_NaN());
        for (std::size_t i = 0; i < levels.size(); ++i) level(i, levels[i], i + 1 == levels.size());
        // Needs the names asked and the difficulties of all levels, so it cannot move before the
        // loop.
        campaign();
        if (!_o.shippedCatalogue) return;
        // Stops at the shorter of the two lists, so a catalogue with too few levels is reported by
        // its size and not read past its end.
        for (std::size_t i = 0; i < SHIPPED.size() && i < levels.size(); ++i)
            shippedLevel(i, levels[i], SHIPPED[i]);
        if (levels.size() > 7 && levels[7].value("gameplay", std::string()) != "Quizz")
            error("level 7: the eighth level is a Quizz level");
    }

    void shippedLevel(std::size_t i, const json& lv, const Shipped& s) {
        const std::string at = "level " + std::to_string(i) + ": ";
        if (lv.value("gameplay", std::string()) != s.gameplay) error(at + "gameplay is not " + s.gameplay);
        // The default -1 equals none of the expected numbers, so a missing field is reported as a
        // difference.
        if (lv.value("nbQuestions", -1) != s.nbQuestions)
            error(at + "nbQuestions is not " + std::to_string(s.nbQuestions));
        std::vector<std::string> regions;
        for (const auto& r : lv.value("regions", json::array()))
            regions.push_back(r.value("name", std::string()));
        if (regions != s.regions) error(at + "regions differ from the shipped ones");
        for (const auto& r : lv.value("regions", json::array()))
            for (const auto& l : lists(r))
                if (l.size() != s.elementsPerList)
                    error(at + "lists of " + std::to_string(s.elementsPerList) + " elements expected");
        const std::string minigame = lv.value("minigame", std::string());
        // A missing minigame reads as an empty text, and so does the null in the expected level,
        // which makes the two agree.
        if (minigame != (s.minigame ? s.minigame : "")) error(at + "minigame differs from the shipped one");
        std::vector<double> scoring;
        for (const auto& v : lv.value("scoring", json::array()))
            scoring.push_back(v.is_number() ? v.get<double>() : -1);
        // Exact comparison is fine here: the expected scores are whole numbers, which a double
        // holds exactly. A value that is not a number was stored as -1 and cannot match.
        if (scoring != s.scoring) error(at + "scoring differs from the shipped one");
    }

    // Checks one level on its own and feeds what campaign() needs. Messages use the index from 0,
    // while the "level" field in the data counts from 1.
    void level(std::size_t i, const json& lv, bool last) {
        const std::string at = "level " + std::to_string(i) + ": ";
        if (!lv.is_object()) {
            error(at + "not an object");
            return;
        }
        const std::string gameplay = lv.value("gameplay", std::string());
        if (gameplay != "Drag" && gameplay != "Quizz" && gameplay != "Precision") {
            error(at + "unknown gameplay \"" + gameplay + "\"");
            // The remaining rules depend on the gameplay, so nothing more can be tested. The
            // difficulty stays NaN, and the level's names do not count as asked.
            return;
        }
        ++_byGameplay[gameplay];
        if (lv.value("level", -1) != static_cast<int>(i + 1))
            error(at + "\"level\" is not " + std::to_string(i + 1));
        if (lv.value("win", std::string()) != "win_condition" || lv.value("lose", -1) != 0)
            error(at + "\"win\" and \"lose\" are not \"win_condition\" and 0");
        // A missing or non-integer value becomes 0, which the next test reports. The checks that
        // take nb afterwards then find no shortage of names or regions and add no further errors.
        const int nb = lv.contains("nbQuestions") && lv["nbQuestions"].is_number_integer()
                           ? lv["nbQuestions"].get<int>()
                           : 0;
        if (nb <= 0) error(at + "nbQuestions is not a positive integer");
        if (lv.contains("minigame")) {
            const json& m = lv["minigame"];
            if (!m.is_string() || (m != "Baseball" && m != "Corrida" && m != "Savanna"))
                error(at + "unknown minigame " + m.dump());
            else if (last)
                error(at + "the last level leads to the win screen; its minigame would never be played");
        }
        // The duration may be left out; only a value that is present is tested.
        if (lv.contains("duration") &&
            (!lv["duration"].is_number_integer() || lv["duration"].get<int>() <= 0))
            error(at + "duration is not a positive number of milliseconds");
        const json scoring = lv.value("scoring", json::array());
        // Precision has a single threshold, such as 40000 in the shipped levels; the other two
        // have a lower and an upper one, such as 10 and 18. Equal thresholds are accepted.
        const std::size_t thresholds = gameplay == "Precision" ? 1 : 2;
        bool numbers = scoring.is_array() && scoring.size() == thresholds;
        for (const auto& v : scoring) numbers = numbers && v.is_number() && v.get<double>() > 0;
        if (!numbers)
            error(at + "scoring needs " + std::to_string(thresholds) + " positive thresholds");
        else if (thresholds == 2 && scoring[0].get<double>() > scoring[1].get<double>())
            error(at + "scoring thresholds are not in increasing order");

        const json regions = lv.value("regions", json::array());
        if (!regions.is_array() || regions.empty()) {
            error(at + "no regions");
            return;
        }
        // Sum and number of the rated names over all regions and lists of the level. A name that
        // appears in several lists counts each time.
        double difficulty = 0;
        int rated = 0;
        for (const auto& r : regions) {
            const std::string name = r.value("name", std::string());
            if (!_regions.count(name)) error(at + "unknown region \"" + name + "\"");
            const auto ls = lists(r);
            if (ls.empty()) error(at + "region " + name + " has no element list");
            for (const auto& l : ls) {
                // Sorted so that the same names in another order still count as a repeat. The copy
                // leaves the original order alone for the checks further down.
                std::vector<std::string> sorted = l;
                std::sort(sorted.begin(), sorted.end());
                const std::string here = "level " + std::to_string(i) + " (" + name + ")";
                // _lists spans the whole catalogue, so repeats are found across levels as well as
                // within one. emplace keeps the first entry, and the message therefore points to
                // the earliest place.
                if (const auto [it, fresh] = _lists.emplace(sorted, here); !fresh)
                    error(at + "the " + name + " list repeats the list of " + it->second);
                for (const auto& n : l) {
                    if (!find(n)) {
                        error(at + "unknown element \"" + n + "\"");
                        continue;
                    }
                    // Only known names get here. They are stored as written, so asking a capital
                    // does not mark its country as asked.
                    _asked.insert(n);
                    if (const auto d = elementDifficulty(n)) difficulty += *d, ++rated;
                    // A round of a continent asks that continent's elements; the world asks anything.
                    if (!_d.continents.empty() && name != "world" && _regions.count(name)) {
                        // An unknown continent comes back empty, which differs from any region
                        // name, and is reported as "no continent".
                        const std::string continent = continentOf(n);
                        if (continent != name)
                            error(at + n + " (" + (continent.empty() ? "no continent" : continent) +
                                  ") is asked in a " + name + " round");
                    }
                }
            }
        }
        // A country of difficulty 1, a monument in one of difficulty 2 and the capital of one of
        // difficulty 2 give (1 + 2 + 3) / 3 = 2.
        if (rated > 0) _r.levelDifficulties[i] = difficulty / rated;
        // A Drag level uses one region per round, so all are passed on. The other two kinds are
        // checked against their first region only.
        if (gameplay == "Drag")
            drag(at, regions, nb);
        else
            question(at, gameplay, regions[0], nb);
    }

    // Rules for Quizz and Precision lists: enough different countries for the questions, each with
    // a shape and, for Quizz, a city.
    void question(const std::string& at, const std::string& gameplay, const json& region, int nb) {
        for (const auto& l : lists(region)) {
            if (static_cast<int>(l.size()) < nb)
                error(at + "a list of " + std::to_string(l.size()) + " names for " + std::to_string(nb) +
                      " questions");
            std::set<std::string> seen;
            for (const auto& n : l) {
                if (!seen.insert(n).second) error(at + n + " appears twice in a list");
                if (!_countries.count(n)) {
                    // Unknown names were already reported by level(); only known places that are
                    // not countries are added here.
                    if (find(n)) error(at + n + " is not a country");
                    continue;
                }
                if (!hasShape(n)) error(at + n + " has no shape to tap or show");
                if (gameplay == "Quizz" && !_cities.count(n)) error(at + n + " has no city for its clues");
            }
        }
    }

    // Checks the number of rounds and the list lengths of a Drag level, then passes each list to
    // dragList() for its layout on the map.
    void drag(const std::string& at, const json& regions, int nb) {
        if (static_cast<int>(regions.size()) < nb)
            error(at + std::to_string(nb) + " rounds but " + std::to_string(regions.size()) + " regions");
        // Set by the first list found and shared by all the regions of the level, so the lists
        // must agree across rounds too.
        std::size_t length = 0;
        bool first = true;
        for (const auto& r : regions) {
            for (const auto& l : lists(r)) {
                if (first) {
                    length = l.size();
                    first = false;
                    // Zero is tested separately because 0 is a multiple of anything and would pass
                    // the remainder test.
                    if (length == 0 ||
                        length % static_cast<std::size_t>(ContentCheck::NB_ELEMENTS_BY_TURN) != 0)
                        error(at + "lists of " + std::to_string(length) + " elements: not a multiple of 3");
                } else if (l.size() != length) {
                    error(at + "a list of " + std::to_string(l.size()) + " elements where the first has " +
                          std::to_string(length));
                }
                dragList(at, r.value("name", std::string()), l);
            }
        }
    }

    // Checks that the elements of one list can be seen and told apart on the region's view, once
    // for each screen format.
    void dragList(const std::string& at, const std::string& regionName,
                  const std::vector<std::string>& names) {
        const auto it = _regions.find(regionName);
        // The unknown region is already reported by level(), and without its position there is no
        // view to test.
        if (it == _regions.end()) return;
        const Region& g = *it->second;
        std::set<std::string> seen;
        for (const auto& n : names)
            if (!seen.insert(n).second) error(at + n + " appears twice in a list of " + regionName);
        for (const Aspect& a : ASPECTS) {
            // Rebuilt for each format because the stage width takes part in placing the points.
            const RegionView view(a.stageWidth, g.longitude, g.latitude, g.longitudeWidth, g.padding);
            std::vector<std::pair<std::string, StagePoint>> points;
            for (const auto& n : names) {
                const Place* p = find(n);
                if (!p) continue;
                const StagePoint s = view.toStage(p->longitude, p->latitude);
                if (!view.visible(p->longitude, p->latitude, a.margin))
                    error(at + n + " falls outside the " + regionName + " view at " + a.name + " (stage " +
                          fmt(s.x) + ", " + fmt(s.y) + ")");
                // Added even when the point is out of view, so that one run reports both kinds of
                // problem.
                points.emplace_back(n, s);
            }
            // Starting j after i tests each pair once: a list of 6 gives 15 pairs per format.
            for (std::size_t i = 0; i < points.size(); ++i)
                for (std::size_t j = i + 1; j < points.size(); ++j) {
                    // Measured in stage units, as the player sees it, so two places may be fine on
                    // a close view and too near each other on the world view.
                    const double d = std::hypot(points[i].second.x - points[j].second.x,
                                                points[i].second.y - points[j].second.y);
                    if (d < ContentCheck::MIN_SNAP_DISTANCE)
                        error(at + points[i].first + " and " + points[j].first + " are " + fmt(d) +
                              " units apart on the " + regionName + " view at " + a.name +
                              ": their marks overlap");
                }
        }
    }

    /// The campaign as a whole: every level at least as hard as the one before it, and (complete
    /// campaign) every country and every pictured monument and mountain asked somewhere.
    void campaign() {
        const auto& d = _r.levelDifficulties;
        for (std::size_t i = 1; i < d.size(); ++i) {
            // A level without a rating is compared with neither neighbour; the levels on its two
            // sides are not compared with each other.
            if (std::isnan(d[i]) || std::isnan(d[i - 1])) continue;
            // The small allowance keeps rounding in the averages from making two equally hard
            // levels look out of order.
            if (d[i] < d[i - 1] - 1e-9)
                error("level " + std::to_string(i) + " (difficulty " + fmt(d[i]) + ") is easier than level " +
                      std::to_string(i - 1) + " (" + fmt(d[i - 1]) + ")");
        }
        // Counted before the early return below, so the report shows the coverage of an unfinished
        // campaign too.
        for (const auto& c : _d.countries) _countriesAsked += _asked.count(c.name) > 0;
        for (const auto& p : _d.placeable)
            if (p.type == "MN" || p.type == "MT") _landmarksAsked += _asked.count(p.name) > 0;
        if (!_o.completeCampaign) return;
        for (const auto& c : _d.countries)
            if (!_asked.count(c.name)) error("country " + c.name + " is asked by no level");
        for (const auto& p : _d.placeable)
            if ((p.type == "MN" || p.type == "MT") && !_asked.count(p.name))
                error((p.type == "MN" ? "monument " : "mountain ") + p.name + " is asked by no level");
    }

    // Gathers the totals for the report. They are plain numbers, not errors, and without map art
    // the shape count is 0.
    void counts() {
        int capitals = 0, monuments = 0, mountains = 0;
        for (const auto& p : _d.placeable) {
            capitals += p.type == "CITY";
            monuments += p.type == "MN";
            mountains += p.type == "MT";
        }
        _r.counts = {{"countries", static_cast<int>(_d.countries.size())},
                     {"shapes", _d.mapArt ? static_cast<int>(_d.mapArt->shapes().size()) : 0},
                     {"capitals", capitals},
                     {"monuments", monuments},
                     {"mountains", mountains},
                     {"regions", static_cast<int>(_d.regions.size())},
                     {"levels", static_cast<int>(_d.levels.size())},
                     {"levels Drag", _byGameplay["Drag"]},
                     {"levels Quizz", _byGameplay["Quizz"]},
                     {"levels Precision", _byGameplay["Precision"]},
                     {"shapes named", _namedShapes},
                     {"touching shape pairs", _touchingPairs},
                     {"countries asked", _countriesAsked},
                     {"monuments and mountains asked", _landmarksAsked}};
    }

    // Not owned: the index maps below point into this object's lists.
    const ContentData& _d;
    ContentCheck::Options _o;
    ContentReport& _r;
    std::map<std::string, const Place*> _countries;
    std::map<std::string, std::vector<const Place*>> _placeable;
    std::map<std::string, std::vector<const Place*>> _cities;
    std::map<std::string, const Region*> _regions;
    std::map<std::string, int> _byGameplay;
    // From the sorted names of a list to the level and region where it was first seen.
    std::map<std::vector<std::string>, std::string> _lists;
    // Names asked by at least one level, filled by level() and read by campaign().
    std::set<std::string> _asked;
    int _namedShapes = 0;
    int _touchingPairs = 0;
    int _countriesAsked = 0;
    int _landmarksAsked = 0;
};

}  // namespace

// A new Checker for each call means that no counters or seen lists carry over. It writes straight
// into the local report, which is complete once its run() returns.
ContentReport ContentCheck::run(const ContentData& data) const {
    ContentReport report;
    Checker(data, _options, report).run();
    return report;
}

}  // namespace geo_content
