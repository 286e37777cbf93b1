/*
 * Reads a map plan from JSON, checks it, and paints it with cairo into an opaque picture. The
 * painter first plans the geometry (land outlines, the way between levels, landmarks, islets) into
 * shared lists, and then draws from the sea upwards, asking those lists where land, path and open
 * water are. One random generator feeds both planning and drawing, so adding, removing or
 * reordering a single draw changes everything random that follows. The index checks made while
 * reading are what lets the painter use level and land indices without testing them.
 */
#include "WorldMapPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace atlas {
namespace {

constexpr double PI = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};
// Splits 0xRRGGBB into cairo's 0 to 1 channels: 0xF6D89A becomes about 0.965, 0.847, 0.604.
constexpr Rgb hex(unsigned c) {
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

const Rgb INK = hex(0x2B2A4C);
const Rgb WHITE = hex(0xFFFFFF);

// The colour stays the context's source until it is set again and does not touch the current path,
// so it may be called between building a path and filling it.
void setRgb(cairo_t* cr, Rgb c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// Deterministic generator: the map must not change from one build to the next.
class Rand {
public:
    // The + 1 makes seed 0 start from state 1; a xorshift generator started at zero would return
    // zero for ever.
    explicit Rand(unsigned seed) : _s(seed * 2654435761u + 1u) {}
    // One xorshift step on 32 bits. The low 24 bits divided by 2^24 give a value from 0 up to but
    // not including 1; low bits of 0x800000 give 0.5.
    double next() {
        _s ^= _s << 13;
        _s ^= _s >> 17;
        _s ^= _s << 5;
        return (_s & 0xFFFFFF) / static_cast<double>(0x1000000);
    }
    double range(double a, double b) { return a + (b - a) * next(); }

private:
    uint32_t _s;
};

// `land` fills the inside of a blob, `beach` the ring around it, and `deco` colours the desert's
// ripples.
struct Biome {
    Rgb land, beach, deco;
};
// The throw is also how MapPlan::read validates names. A new biome needs a colour row here, and a
// branch in _textures and _decorations too, or it gets grass marks and the snow scenery.
Biome biomeOf(const std::string& b) {
    if (b == "meadow") return {hex(0x8CD46A), hex(0xF6D89A), hex(0x3FA34D)};
    if (b == "forest") return {hex(0x72C45C), hex(0xF6D89A), hex(0x2F8F45)};
    if (b == "desert") return {hex(0xF2C46D), hex(0xF8DFA5), hex(0xD89B45)};
    if (b == "canyon") return {hex(0xE7A566), hex(0xF6D89A), hex(0xB8643A)};
    if (b == "jungle") return {hex(0x58BE5C), hex(0xF6D89A), hex(0x24844A)};
    if (b == "volcano") return {hex(0x9CCB69), hex(0xE4CFA0), hex(0x5C5470)};
    if (b == "snow") return {hex(0xE4F1F7), hex(0xC9DCE8), hex(0x8FB3C9)};
    if (b == "ice") return {hex(0xF2FAFF), hex(0xCFE6F2), hex(0x9FC8DE)};
    throw std::runtime_error("unknown biome " + b);
}

// A wobbly circle from which the land is built. Three sine waves with 3, 5 and 9 lobes, shifted by
// the random phases p1 to p3, bend the radius; `land` indexes the plan's lands.
struct Blob {
    double x, y, r;
    double p1, p2, p3;
    int land;
    bool islet = false;
    // The amplitudes add up to 0.22, so a blob with r = 100 stays between 78 and 122 in any
    // direction.
    double radiusAt(double theta) const {
        return r * (1 + 0.11 * std::sin(3 * theta + p1) + 0.07 * std::sin(5 * theta + p2) +
                    0.04 * std::sin(9 * theta + p3));
    }
    // A positive margin shrinks the outline and a negative one grows it: where the radius is 100,
    // margin 14 accepts points nearer than 86 and margin -70 points nearer than 170.
    bool contains(double px, double py, double margin) const {
        const double dx = px - x, dy = py - y;
        const double d = std::hypot(dx, dy);
        return d < radiusAt(std::atan2(dy, dx)) - margin;
    }
};

struct Pt {
    double x, y;
};

class Painter {
public:
    // Keeps a reference to the plan and borrows the cairo context, so both must outlive the
    // painter; the context is destroyed by the caller.
    Painter(const MapPlan& plan, cairo_t* cr) : _plan(plan), _cr(cr), _rand(plan.seed) {}

    // The order matters. The path tests its points against the blobs of the levels, before
    // landmarks and islets add theirs, and the islets need the finished land and path to keep
    // clear of them. Drawing then goes from back to front.
    void paint() {
        _planBlobs();
        _planPath();
        _planLandmarks();
        _planIslets();
        _sea();
        _land();
        _textures();
        _path();
        _decorations();
        _seaLife();
        // Last, so that nothing tall (a volcano's smoke) covers the spot of a level's button.
        _clearings();
    }

private:
    // ---- planning --------------------------------------------------------------------------------
    void _addBlob(double x, double y, double r, int land) {
        // A braced list is evaluated from left to right, so the three phases are drawn in a fixed
        // order; as function arguments their order would be left to the compiler.
        _blobs.push_back(
            {x, y, r, _rand.range(0, 2 * PI), _rand.range(0, 2 * PI), _rand.range(0, 2 * PI), land});
    }

    // Gives each level a main blob and two bulges, then a chain of smaller blobs towards the next
    // level of the same land. No chain is laid between two lands, so water can remain between
    // them.
    void _planBlobs() {
        for (size_t li = 0; li < _plan.lands.size(); ++li) {
            const auto& land = _plan.lands[li];
            for (int i = land.first; i <= land.last; ++i) {
                const auto& p = _plan.places[i];
                _addBlob(p.x, p.y, _rand.range(96, 118), static_cast<int>(li));
                // Bulges make the coast organic and give room for scenery.
                for (int k = 0; k < 2; ++k) {
                    const double a = _rand.range(0, 2 * PI), d = _rand.range(60, 110);
                    _addBlob(p.x + std::cos(a) * d, p.y + std::sin(a) * d, _rand.range(55, 85),
                             static_cast<int>(li));
                }
                if (i < land.last) {
                    const auto& q = _plan.places[i + 1];
                    const double len = std::hypot(q.x - p.x, q.y - p.y);
                    // A distance of 200 gives 4 steps and blobs at 1/4, 1/2 and 3/4 of the way, 50
                    // apart, close enough for their radii of 72 and more to merge. Below 90 there
                    // are none, as the level blobs already meet.
                    const int steps = static_cast<int>(len / 45);
                    for (int s = 1; s < steps; ++s) {
                        const double t = static_cast<double>(s) / steps;
                        _addBlob(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, _rand.range(72, 92),
                                 static_cast<int>(li));
                    }
                }
            }
        }
    }

    // Both ends of a land's range belong to it. In a plan checked by MapPlan::read each level has
    // a land, so -1 appears only for an index outside the places.
    int _landOfLevel(int index) const {
        for (size_t li = 0; li < _plan.lands.size(); ++li)
            if (index >= _plan.lands[li].first && index <= _plan.lands[li].last) return static_cast<int>(li);
        return -1;
    }

    // Catmull-Rom spline: it passes through p1 at t = 0 and p2 at t = 1, while p0 and p3 only set
    // the direction at the ends. Neighbouring segments therefore join without a corner at the
    // levels.
    static Pt catmull(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, double t) {
        const double t2 = t * t, t3 = t2 * t;
        return {0.5 * (2 * p1.x + (-p0.x + p2.x) * t + (2 * p0.x - 5 * p1.x + 4 * p2.x - p3.x) * t2 +
                       (-p0.x + 3 * p1.x - 3 * p2.x + p3.x) * t3),
                0.5 * (2 * p1.y + (-p0.y + p2.y) * t + (2 * p0.y - 5 * p1.y + 4 * p2.y - p3.y) * t2 +
                       (-p0.y + 3 * p1.y - 3 * p2.y + p3.y) * t3)};
    }

    // Builds one curve of 41 points for each pair of neighbouring levels. At the two ends the
    // missing neighbour is replaced by the end level itself. With fewer than two levels there are
    // no segments.
    void _planPath() {
        const auto& pl = _plan.places;
        const int n = static_cast<int>(pl.size());
        for (int i = 0; i + 1 < n; ++i) {
            const Pt p0{pl[std::max(0, i - 1)].x, pl[std::max(0, i - 1)].y};
            const Pt p1{pl[i].x, pl[i].y}, p2{pl[i + 1].x, pl[i + 1].y};
            const Pt p3{pl[std::min(n - 1, i + 2)].x, pl[std::min(n - 1, i + 2)].y};
            std::vector<Pt> seg;
            for (int s = 0; s <= 40; ++s) seg.push_back(catmull(p0, p1, p2, p3, s / 40.0));
            // _segments and _seaRoute get one entry each per turn, so the same index addresses
            // both.
            _segments.push_back(seg);
            // A way that leaves the land anywhere is a sea route; between merged landmasses it stays a road.
            bool overSea = false;
            // Levels of one land are joined by a road without testing the points. Between lands a
            // single point off the blobs is enough to make the whole segment a sea route.
            if (_landOfLevel(i) != _landOfLevel(i + 1))
                for (const Pt& p : seg)
                    if (!_onLand(p.x, p.y, 0)) overSea = true;
            _seaRoute.push_back(overSea);
            for (const Pt& p : seg) _pathPoints.push_back(p);
        }
    }

    // Landmarks stand on a bulge of the nearest landmass.
    void _planLandmarks() {
        // Finds the nearest level by straight distance and takes over its land, so the new blob
        // has that land's colours. A tie goes to the lower index.
        for (const auto& m : _plan.landmarks) {
            int best = 0;
            double bestD = 1e9;
            for (const auto& p : _plan.places) {
                const double d = std::hypot(p.x - m.x, p.y - m.y);
                if (d < bestD) bestD = d, best = p.index;
            }
            // The blob's centre lies 10 below the landmark's foot. The volcano spans 160 units at
            // its base and the castle about 114, hence the two radii.
            _addBlob(m.x, m.y + 10, m.kind == "volcano" ? 105 : 85, _landOfLevel(best));
        }
    }

    // Small sandy islands with a palm or a rock in the open sea.
    void _planIslets() {
        // Throws random spots and keeps those that pass; the limit of tries ends the loop on a
        // crowded map, which then has fewer than 14 islets.
        for (int tries = 0; tries < 3000 && _islets.size() < 14; ++tries) {
            // The position and radius are drawn before any test, so a rejected try uses exactly
            // three random numbers.
            const double x = _rand.range(40, _plan.width - 40), y = _rand.range(60, _plan.height - 40);
            const double r = _rand.range(26, 42);
            // An islet keeps 50 units of water between its nominal radius and the path, 70 to
            // other blobs, and 220 between islet centres.
            bool free = _distToPath(x, y) > r + 50;
            for (const Blob& b : _blobs)
                if (b.contains(x, y, -(r + 70))) free = false;
            for (const Pt& o : _islets)
                if (std::hypot(o.x - x, o.y - y) < 220) free = false;
            if (!free) continue;
            // The land index 0 only serves the beach colour in _land: the inside is repainted as
            // sand, and _landAt passes over islets, so no textures or scattered scenery fall on
            // them.
            _addBlob(x, y, r, 0);
            _blobs.back().islet = true;
            _islets.push_back({x, y});
        }
    }

    // Accepts islets as well as lands, unlike _landAt.
    bool _onLand(double x, double y, double margin) const {
        for (const Blob& b : _blobs)
            if (b.contains(x, y, margin)) return true;
        return false;
    }
    // Returns -1 for the sea and for islets. Searching from the back matches the order in which
    // _land paints the insides, so a texture gets the biome visible at that spot.
    int _landAt(double x, double y, double margin) const {
        // The last painted blob wins, as on the picture.
        for (auto it = _blobs.rbegin(); it != _blobs.rend(); ++it)
            if (!it->islet && it->contains(x, y, margin)) return it->land;
        return -1;
    }
    // Measures to the sampled points of the curves and not to the lines between them. With no path
    // at all the result is 1e9, which passes as far away.
    double _distToPath(double x, double y) const {
        double best = 1e9;
        for (const Pt& p : _pathPoints) best = std::min(best, std::hypot(p.x - x, p.y - y));
        return best;
    }
    // Distance to the nearest level centre; the callers add the room for the clearing in their own
    // limits.
    double _distToLevels(double x, double y) const {
        double best = 1e9;
        for (const auto& p : _plan.places) best = std::min(best, std::hypot(p.x - x, p.y - y));
        return best;
    }

    // ---- painting --------------------------------------------------------------------------------
    void _blobPath(const Blob& b, double grow) {
        // A polygon with one corner each 5 degrees. `grow` is added to the radius in all
        // directions, so a ring between two values has an even width. The path is left open for
        // use: the caller fills it.
        const int N = 72;
        for (int k = 0; k <= N; ++k) {
            const double t = 2 * PI * k / N;
            const double r = b.radiusAt(t) + grow;
            const double x = b.x + std::cos(t) * r, y = b.y + std::sin(t) * r;
            if (k == 0)
                cairo_move_to(_cr, x, y);
            else
                cairo_line_to(_cr, x, y);
        }
        cairo_close_path(_cr);
    }

    // cairo_paint covers the whole surface, which the opaque copy in WorldMapPainter::paint relies
    // on.
    void _sea() {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, _plan.height);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.80, 0.94);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.22, 0.56, 0.80);
        cairo_set_source(_cr, g);
        cairo_paint(_cr);
        cairo_pattern_destroy(g);
        // Soft deep patches.
        for (int i = 0; i < 26; ++i) {
            const double x = _rand.range(0, _plan.width), y = _rand.range(0, _plan.height),
                         r = _rand.range(120, 260);
            // The gradient reaches zero opacity exactly at r, so the edge of the filled circle
            // does not show.
            cairo_pattern_t* rg = cairo_pattern_create_radial(x, y, 0, x, y, r);
            cairo_pattern_add_color_stop_rgba(rg, 0, 0.16, 0.45, 0.72, 0.35);
            cairo_pattern_add_color_stop_rgba(rg, 1, 0.16, 0.45, 0.72, 0.0);
            cairo_set_source(_cr, rg);
            cairo_arc(_cr, x, y, r, 0, 2 * PI);
            cairo_fill(_cr);
            cairo_pattern_destroy(rg);
        }
        // Little wave marks.
        cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(_cr, 3);
        for (int i = 0; i < 420; ++i) {
            const double x = _rand.range(0, _plan.width), y = _rand.range(0, _plan.height);
            setRgb(_cr, hex(0xBDEBFA), 0.7);
            cairo_move_to(_cr, x - 10, y);
            cairo_curve_to(_cr, x - 6, y - 5, x - 2, y - 5, x, y);
            cairo_curve_to(_cr, x + 2, y - 5, x + 6, y - 5, x + 10, y);
            cairo_stroke(_cr);
        }
    }

    // The callback sets the colour after the path is built and before it is filled; it must not
    // add to the path. cairo_fill clears the path, so the next blob starts from nothing.
    void _fillAll(double grow, const std::function<void(const Blob&)>& source) {
        for (const Blob& b : _blobs) {
            _blobPath(b, grow);
            source(b);
            cairo_fill(_cr);
        }
    }

    void _land() {
        // Layer by layer over all blobs, so that overlapping blobs merge into one coast.
        _fillAll(38, [&](const Blob&) { setRgb(_cr, hex(0x9FE0F5), 0.55); });
        _fillAll(20, [&](const Blob&) { setRgb(_cr, hex(0xB9EAF8), 0.8); });
        // The visible widths are the differences between the layers: ink at 9 under beach at 4
        // leaves a coast line of 5 units, and the inside at -6 leaves a beach 10 wide.
        _fillAll(9, [&](const Blob&) { setRgb(_cr, INK); });
        _fillAll(4, [&](const Blob& b) { setRgb(_cr, biomeOf(_plan.lands[b.land].biome).beach); });
        // The insides are filled blob by blob in list order, so a later blob covers an earlier one
        // where two biomes meet.
        for (const Blob& b : _blobs) {
            Biome bio = biomeOf(_plan.lands[b.land].biome);
            if (b.islet) bio.land = hex(0xF6D89A);
            _blobPath(b, -6);
            // The light starts from a point up and to the left of the centre and fades to the
            // plain colour at 1.2 times the radius, which gives each blob a slight dome.
            cairo_pattern_t* rg =
                cairo_pattern_create_radial(b.x - b.r * 0.3, b.y - b.r * 0.4, 0, b.x, b.y, b.r * 1.2);
            const Rgb light = mix(bio.land, WHITE, 0.18);
            cairo_pattern_add_color_stop_rgb(rg, 0, light.r, light.g, light.b);
            cairo_pattern_add_color_stop_rgb(rg, 1, bio.land.r, bio.land.g, bio.land.b);
            cairo_set_source(_cr, rg);
            cairo_fill(_cr);
            cairo_pattern_destroy(rg);
        }
    }

    // Scatters a fixed number of tries over the whole map, so a larger map gets sparser marks.
    // Those in the sea are dropped, and the margin of 14 keeps the marks off the beach.
    void _textures() {
        cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 2600; ++i) {
            const double x = _rand.range(0, _plan.width), y = _rand.range(0, _plan.height);
            const int li = _landAt(x, y, 14);
            if (li < 0) continue;
            const std::string& biome = _plan.lands[li].biome;
            const Biome bio = biomeOf(biome);
            if (biome == "snow" || biome == "ice") {
                setRgb(_cr, WHITE, 0.9);
                cairo_arc(_cr, x, y, 2.2, 0, 2 * PI);
                cairo_fill(_cr);
            } else if (biome == "desert") {
                setRgb(_cr, bio.deco, 0.45);
                cairo_set_line_width(_cr, 2.5);
                cairo_move_to(_cr, x - 12, y);
                cairo_curve_to(_cr, x - 4, y - 7, x + 4, y - 7, x + 12, y);
                cairo_stroke(_cr);
            } else {
                // The other biomes share one small grass tick, in their own land colour darkened
                // towards ink.
                setRgb(_cr, mix(bio.land, INK, 0.28), 0.55);
                cairo_set_line_width(_cr, 2.2);
                cairo_move_to(_cr, x - 4, y - 5);
                cairo_line_to(_cr, x - 1, y + 1);
                cairo_line_to(_cr, x + 2, y - 6);
                cairo_stroke(_cr);
            }
        }
    }

    // Only lays the path. cairo_stroke clears it, so _path calls this again for each layer. The
    // segment must not be empty; _planPath puts 41 points in it.
    void _strokeSegment(const std::vector<Pt>& seg) {
        cairo_move_to(_cr, seg[0].x, seg[0].y);
        for (size_t i = 1; i < seg.size(); ++i) cairo_line_to(_cr, seg[i].x, seg[i].y);
    }

    void _path() {
        cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
        for (size_t i = 0; i < _segments.size(); ++i) {
            const auto& seg = _segments[i];
            if (_seaRoute[i]) {
                // A dotted sea route between landmasses.
                const double dots[] = {0.1, 20};
                // A dash of 0.1 with round caps shows as a dot as wide as the line, one about each
                // 20 units. White dots of 7 over ink dots of 13 leave a rim of 3.
                cairo_set_dash(_cr, dots, 2, 0);
                _strokeSegment(seg);
                cairo_set_line_width(_cr, 13);
                setRgb(_cr, INK);
                cairo_stroke(_cr);
                _strokeSegment(seg);
                cairo_set_line_width(_cr, 7);
                setRgb(_cr, WHITE);
                cairo_stroke(_cr);
                // The dash pattern stays in the context, so without this reset the next road and
                // the scenery's outlines would be dashed.
                cairo_set_dash(_cr, nullptr, 0, 0);
                continue;
            }
            _strokeSegment(seg);
            // The road is three strokes on the same curve: ink 22 wide, cream 15 wide, which
            // leaves 3.5 of ink on either side, and a dashed centre line.
            cairo_set_line_width(_cr, 22);
            setRgb(_cr, INK);
            cairo_stroke(_cr);
            _strokeSegment(seg);
            cairo_set_line_width(_cr, 15);
            setRgb(_cr, hex(0xFFF3D6));
            cairo_stroke(_cr);
            const double dash[] = {12, 14};
            cairo_set_dash(_cr, dash, 2, 0);
            _strokeSegment(seg);
            cairo_set_line_width(_cr, 4);
            setRgb(_cr, hex(0xD9A066));
            cairo_stroke(_cr);
            cairo_set_dash(_cr, nullptr, 0, 0);
        }
    }

    // Draws a flattened disc for each level: 72 wide by 72 * 0.82 = 59 high, as radii. Under it
    // lies a faint shadow, 6 lower and 2 larger.
    void _clearings() {
        for (const auto& p : _plan.places) {
            cairo_save(_cr);
            cairo_translate(_cr, p.x, p.y + 6);
            cairo_scale(_cr, 1.0, 0.82);
            cairo_arc(_cr, 0, 0, 74, 0, 2 * PI);
            cairo_restore(_cr);
            setRgb(_cr, INK, 0.25);
            cairo_fill(_cr);
            cairo_save(_cr);
            cairo_translate(_cr, p.x, p.y);
            cairo_scale(_cr, 1.0, 0.82);
            cairo_arc(_cr, 0, 0, 72, 0, 2 * PI);
            // Restoring before the stroke keeps the path, which is already flattened, but returns
            // the pen to the plain scale; otherwise the outline would be thinner at top and
            // bottom.
            cairo_restore(_cr);
            const Rgb c = hex(WorldMapPainter::CLEARING_COLOUR);
            setRgb(_cr, c);
            cairo_fill_preserve(_cr);
            setRgb(_cr, INK);
            cairo_set_line_width(_cr, 5);
            cairo_stroke(_cr);
            // A ring of pebbles.
            for (int k = 0; k < 10; ++k) {
                // One pebble each 36 degrees, turned by 0.3 radians. The radii 60 and 49 repeat
                // the flattening of the disc, as 60 * 0.82 is about 49.
                const double a = 2 * PI * k / 10 + 0.3;
                cairo_arc(_cr, p.x + std::cos(a) * 60, p.y + std::sin(a) * 49, 4, 0, 2 * PI);
                setRgb(_cr, hex(0xE3CBA0));
                cairo_fill_preserve(_cr);
                setRgb(_cr, INK, 0.6);
                cairo_set_line_width(_cr, 1.5);
                cairo_stroke(_cr);
            }
        }
    }

    // ---- scenery ---------------------------------------------------------------------------------
    void _outlined(Rgb fill, double width = 3.5) {
        // Expects a finished path. The fill keeps it for the outline and the stroke then clears
        // it, so the next shape starts clean. The ink colour and the line width stay set
        // afterwards.
        setRgb(_cr, fill);
        cairo_fill_preserve(_cr);
        setRgb(_cr, INK);
        cairo_set_line_width(_cr, width);
        cairo_stroke(_cr);
    }

    // As in the other scenery methods, (x, y) is the foot, y decreases upwards, and `s` scales the
    // shape but not the outline. The crown is drawn after the trunk to hide its top, and reaches
    // 43 * s above the foot.
    void _tree(double x, double y, double s, Rgb leaf) {
        cairo_rectangle(_cr, x - 4 * s, y - 14 * s, 8 * s, 16 * s);
        _outlined(hex(0x9C6B45), 3);
        cairo_arc(_cr, x, y - 26 * s, 17 * s, 0, 2 * PI);
        _outlined(leaf);
        cairo_arc(_cr, x - 6 * s, y - 32 * s, 6 * s, 0, 2 * PI);
        setRgb(_cr, WHITE, 0.3);
        cairo_fill(_cr);
    }

    void _pine(double x, double y, double s, Rgb leaf, bool snowy) {
        cairo_rectangle(_cr, x - 3.5 * s, y - 10 * s, 7 * s, 12 * s);
        _outlined(hex(0x8A5A3A), 3);
        for (int k = 0; k < 3; ++k) {
            // The tiers go from top to bottom, each wider than the last and overlapping it: at s =
            // 1 the tips are 58, 44 and 30 above the foot and the half widths 12, 18 and 24. The
            // last one is drawn 4 lower to close over the trunk.
            const double top = y - (58 - k * 14) * s, base = y - (22 - k * 6) * s + (k == 2 ? 4 * s : 0);
            const double half = (12 + k * 6) * s;
            cairo_move_to(_cr, x, top);
            cairo_line_to(_cr, x + half, base);
            cairo_line_to(_cr, x - half, base);
            cairo_close_path(_cr);
            _outlined(snowy && k == 0 ? WHITE : leaf, 3);
        }
    }

    void _palm(double x, double y, double s) {
        cairo_move_to(_cr, x, y);
        cairo_curve_to(_cr, x + 4 * s, y - 20 * s, x + 10 * s, y - 34 * s, x + 6 * s, y - 46 * s);
        setRgb(_cr, INK);
        cairo_set_line_width(_cr, 9 * s);
        // The trunk is a stroke and not a filled shape, so its outline is a wider ink stroke
        // beneath: 9 against 5 leaves 2 on each side. The path is kept for the second stroke.
        cairo_stroke_preserve(_cr);
        setRgb(_cr, hex(0xB07A4A));
        cairo_set_line_width(_cr, 5 * s);
        cairo_stroke(_cr);
        for (int k = 0; k < 5; ++k) {
            // Five leaves fan out around straight up in steps of 0.75 radians, so the outer ones
            // lie nearly level, 86 degrees to either side. The tips are lowered by 10 * s to make
            // them droop.
            const double a = -PI / 2 + (k - 2) * 0.75;
            const double ex = x + 6 * s + std::cos(a) * 26 * s,
                         ey = y - 46 * s + std::sin(a) * 18 * s + 10 * s;
            cairo_move_to(_cr, x + 6 * s, y - 46 * s);
            cairo_curve_to(_cr, x + 6 * s + std::cos(a) * 12 * s, y - 58 * s, ex, ey - 6 * s, ex, ey);
            cairo_curve_to(_cr, ex - std::cos(a) * 6 * s, ey - 2 * s, x + 6 * s, y - 44 * s, x + 6 * s,
                           y - 46 * s);
            _outlined(hex(0x3FA34D), 2.5);
        }
    }

    void _mountain(double x, double y, double s, Rgb rock, bool cap) {
        cairo_move_to(_cr, x - 38 * s, y);
        cairo_line_to(_cr, x - 6 * s, y - 56 * s);
        cairo_curve_to(_cr, x - 2 * s, y - 62 * s, x + 2 * s, y - 62 * s, x + 6 * s, y - 56 * s);
        cairo_line_to(_cr, x + 38 * s, y);
        cairo_close_path(_cr);
        _outlined(rock, 4);
        // Shaded side.
        cairo_move_to(_cr, x + 2 * s, y - 58 * s);
        cairo_line_to(_cr, x + 36 * s, y - 2 * s);
        cairo_line_to(_cr, x + 10 * s, y - 2 * s);
        cairo_close_path(_cr);
        setRgb(_cr, INK, 0.18);
        cairo_fill(_cr);
        // The cap repeats the curve of the summit so that the outlines coincide. Its lower corners
        // lie on the slopes: 37 up, the side is 38 - 32 * 37 / 56, about 17, from the middle.
        if (cap) {
            cairo_move_to(_cr, x - 17 * s, y - 37 * s);
            cairo_line_to(_cr, x - 6 * s, y - 56 * s);
            cairo_curve_to(_cr, x - 2 * s, y - 62 * s, x + 2 * s, y - 62 * s, x + 6 * s, y - 56 * s);
            cairo_line_to(_cr, x + 17 * s, y - 37 * s);
            cairo_line_to(_cr, x + 8 * s, y - 41 * s);
            cairo_line_to(_cr, x, y - 35 * s);
            cairo_line_to(_cr, x - 8 * s, y - 41 * s);
            cairo_close_path(_cr);
            _outlined(WHITE, 3);
        }
    }

    void _cactus(double x, double y, double s) {
        auto capsule = [&](double cx, double top, double bottom, double w) {
            // Starts a new sub-path so that the arc is not joined by a line to an earlier point.
            cairo_new_sub_path(_cr);
            cairo_arc(_cr, cx, top + w, w, PI, 2 * PI);
            cairo_line_to(_cr, cx + w, bottom);
            cairo_line_to(_cr, cx - w, bottom);
            cairo_close_path(_cr);
        };
        capsule(x - 12 * s, y - 30 * s, y - 14 * s, 4.5 * s);
        _outlined(hex(0x4FB35A), 3);
        capsule(x + 12 * s, y - 36 * s, y - 20 * s, 4.5 * s);
        _outlined(hex(0x4FB35A), 3);
        cairo_rectangle(_cr, x - 12 * s, y - 18 * s, 24 * s, 6 * s);
        _outlined(hex(0x4FB35A), 3);
        // The body comes last, over the crossbar that joins the two arms, and hides the joint.
        capsule(x, y - 46 * s, y, 7 * s);
        _outlined(hex(0x5DCB5B), 3.5);
    }

    void _pyramid(double x, double y, double s) {
        cairo_move_to(_cr, x - 40 * s, y);
        cairo_line_to(_cr, x, y - 44 * s);
        cairo_line_to(_cr, x + 40 * s, y);
        cairo_close_path(_cr);
        _outlined(hex(0xF0C777), 4);
        cairo_move_to(_cr, x, y - 44 * s);
        cairo_line_to(_cr, x + 40 * s, y);
        cairo_line_to(_cr, x + 8 * s, y);
        cairo_close_path(_cr);
        setRgb(_cr, INK, 0.15);
        cairo_fill(_cr);
        setRgb(_cr, INK, 0.5);
        cairo_set_line_width(_cr, 2);
        for (int k = 1; k < 4; ++k) {
            // The courses end exactly on the slopes, since the half width shrinks in step with the
            // height: at k = 1 the line is 11 up and 30 to each side, at k = 3 it is 33 up and 10
            // to each side.
            const double yy = y - 11 * k * s, half = 40 * s * (1 - k / 4.0);
            cairo_move_to(_cr, x - half, yy);
            cairo_line_to(_cr, x + half, yy);
            cairo_stroke(_cr);
        }
    }

    void _volcano(double x, double y, double s) {
        cairo_move_to(_cr, x - 80 * s, y);
        cairo_curve_to(_cr, x - 40 * s, y - 20 * s, x - 26 * s, y - 70 * s, x - 18 * s, y - 84 * s);
        cairo_line_to(_cr, x + 18 * s, y - 84 * s);
        cairo_curve_to(_cr, x + 26 * s, y - 70 * s, x + 40 * s, y - 20 * s, x + 80 * s, y);
        cairo_close_path(_cr);
        _outlined(hex(0x7D6B8F), 5);
        cairo_move_to(_cr, x - 18 * s, y - 84 * s);
        cairo_curve_to(_cr, x - 10 * s, y - 60 * s, x - 22 * s, y - 50 * s, x - 12 * s, y - 34 * s);
        cairo_curve_to(_cr, x - 6 * s, y - 48 * s, x + 4 * s, y - 56 * s, x + 2 * s, y - 70 * s);
        cairo_curve_to(_cr, x + 10 * s, y - 58 * s, x + 14 * s, y - 64 * s, x + 18 * s, y - 84 * s);
        cairo_close_path(_cr);
        _outlined(hex(0xFF7A3C), 3);
        for (int k = 0; k < 3; ++k) {
            // Three puffs drift to the right and grow as they rise. The last is centred 136 above
            // the foot with radius 20, so the smoke reaches 156 * s.
            cairo_arc(_cr, x + (k - 1) * 14 * s + 6 * s, y - (100 + k * 18) * s, (12 + k * 4) * s, 0, 2 * PI);
            _outlined(hex(0xE8E4EE), 3);
        }
    }

    void _igloo(double x, double y, double s) {
        // From PI to 2 * PI is the upper half, because y points down; closing the path draws the
        // flat floor. The door is made the same way.
        cairo_arc(_cr, x, y, 26 * s, PI, 2 * PI);
        cairo_close_path(_cr);
        _outlined(WHITE, 3.5);
        cairo_arc(_cr, x + 10 * s, y, 9 * s, PI, 2 * PI);
        cairo_close_path(_cr);
        _outlined(hex(0x5C6F8F), 3);
        setRgb(_cr, hex(0x9FC8DE));
        cairo_set_line_width(_cr, 2);
        cairo_move_to(_cr, x - 24 * s, y - 10 * s);
        cairo_line_to(_cr, x + 24 * s, y - 10 * s);
        cairo_stroke(_cr);
    }

    void _castle(double x, double y, double s) {
        cairo_save(_cr);
        cairo_translate(_cr, x, y);
        // Here the context itself is scaled, so the outlines grow and shrink with `s`, unlike
        // those of the shapes that multiply their coordinates.
        cairo_scale(_cr, s, s);
        auto tower = [&](double tx, double w, double h, Rgb roof) {
            cairo_rectangle(_cr, tx - w / 2, -h, w, h);
            _outlined(hex(0xF2EEF8), 4);
            cairo_move_to(_cr, tx - w / 2 - 6, -h);
            cairo_line_to(_cr, tx, -h - w * 1.1);
            cairo_line_to(_cr, tx + w / 2 + 6, -h);
            cairo_close_path(_cr);
            _outlined(roof, 4);
            cairo_move_to(_cr, tx, -h - w * 1.1);
            cairo_line_to(_cr, tx, -h - w * 1.1 - 22);
            setRgb(_cr, INK);
            cairo_set_line_width(_cr, 3);
            cairo_stroke(_cr);
            cairo_move_to(_cr, tx, -h - w * 1.1 - 22);
            cairo_line_to(_cr, tx + 16, -h - w * 1.1 - 16);
            cairo_line_to(_cr, tx, -h - w * 1.1 - 10);
            cairo_close_path(_cr);
            _outlined(hex(0xFFC93C), 2.5);
        };
        cairo_rectangle(_cr, -46, -46, 92, 46);
        _outlined(hex(0xE4DDF0), 4);
        tower(-44, 26, 78, hex(0x9C6ADE));
        tower(44, 26, 78, hex(0x9C6ADE));
        // The middle tower is drawn after the side towers and the wall so that it stands in front,
        // and the gate and windows come later still. With roof and mast it is 104 + 37.4 + 22,
        // about 163, high.
        tower(0, 34, 104, hex(0xFF5E57));
        cairo_move_to(_cr, -12, 0);
        cairo_line_to(_cr, -12, -22);
        cairo_curve_to(_cr, -12, -36, 12, -36, 12, -22);
        cairo_line_to(_cr, 12, 0);
        cairo_close_path(_cr);
        _outlined(hex(0x9C6B45), 3.5);
        for (double wx : {-44.0, 44.0, 0.0}) {
            cairo_rectangle(_cr, wx - 5, wx == 0 ? -80 : -60, 10, 14);
            _outlined(hex(0xFFE066), 2.5);
        }
        cairo_restore(_cr);
    }

    void _rock(double x, double y, double s) {
        cairo_move_to(_cr, x - 22 * s, y);
        cairo_curve_to(_cr, x - 24 * s, y - 20 * s, x - 6 * s, y - 30 * s, x + 6 * s, y - 24 * s);
        cairo_curve_to(_cr, x + 20 * s, y - 22 * s, x + 26 * s, y - 8 * s, x + 22 * s, y);
        cairo_close_path(_cr);
        _outlined(hex(0xB5A2C8), 3.5);
        cairo_arc(_cr, x - 6 * s, y - 16 * s, 4 * s, 0, 2 * PI);
        setRgb(_cr, WHITE, 0.5);
        cairo_fill(_cr);
    }

    // Collects the pieces first and draws them at the end, because each new one is tested against
    // those already placed and the drawing order depends on all of them. The largest and fixed
    // pieces are entered first, so the small scenery gives way to them.
    void _decorations() {
        struct Deco {
            double x, y;
            // Selects the drawing in the switch below; values from 10 up are the big or special
            // pieces, and the spacing test relies on that split.
            int kind;
            double s;
        };
        std::vector<Deco> decos;
        for (const auto& m : _plan.landmarks) decos.push_back({m.x, m.y, m.kind == "volcano" ? 10 : 13, 1.0});
        // One random number per islet: a palm in 70 of 100 cases, otherwise a rock.
        for (const Pt& o : _islets) decos.push_back({o.x + 4, o.y + 6, _rand.next() < 0.7 ? 5 : 14, 0.9});
        // Then a few per landmass where there is room.
        for (size_t li = 0; li < _plan.lands.size(); ++li) {
            const std::string& biome = _plan.lands[li].biome;
            // With `want` left at 0 the search loop does not run, so only desert, snow and ice get
            // these pieces.
            int want = 0, kind = 0;
            if (biome == "desert") want = 3, kind = 11;
            if (biome == "snow" || biome == "ice") want = 3, kind = 12;
            for (int tries = 0; tries < 4000 && want > 0; ++tries) {
                const auto& a = _plan.places[_plan.lands[li].first];
                const auto& b = _plan.places[_plan.lands[li].last];
                // The columns searched come from the first and last level of the land, widened by
                // 120; the land test below rejects spots that belong to a neighbour.
                const double x = _rand.range(std::min(a.x, b.x) - 120, std::max(a.x, b.x) + 120);
                const double y = _rand.range(60, _plan.height - 20);
                if (_landAt(x, y, 30) != static_cast<int>(li)) continue;
                if (_distToPath(x, y) < (kind == 10 ? 90 : 50) ||
                    _distToLevels(x, y) < (kind == 10 ? 170 : 95))
                    continue;
                bool crowded = false;
                for (const auto& d : decos)
                    if (std::hypot(d.x - x, d.y - y) < 70) crowded = true;
                if (crowded) continue;
                decos.push_back({x, y, kind, kind == 10 ? 1.0 : 0.9});
                --want;
            }
        }
        for (int i = 0; i < 5200; ++i) {
            // The foot may lie up to 10 below the lower edge, where a piece is cut off by the
            // border.
            const double x = _rand.range(0, _plan.width), y = _rand.range(40, _plan.height + 10);
            const int li = _landAt(x, y, 18);
            if (li < 0) continue;
            // Scenery stands up from its foot: keep its top off the clearings too.
            if (_distToPath(x, y) < 26 || _distToLevels(x, y) < 88 || _distToLevels(x, y - 40) < 84) continue;
            // The spacing depends on the piece already there: 90 from the big ones, 40 from an
            // islet's rock and 24 from the small ones. The tries are many because most of this
            // room is used up as the list grows.
            bool crowded = false;
            for (const auto& d : decos)
                if (std::hypot(d.x - x, d.y - y) < (d.kind >= 10 ? (d.kind == 14 ? 40 : 90) : 24))
                    crowded = true;
            if (crowded) continue;
            const std::string& biome = _plan.lands[li].biome;
            int kind;
            // Drawn only for a spot that has passed the tests. In a forest, values below 0.55 give
            // a pine, those up to 0.85 a tree and the rest a mountain: 55, 30 and 15 in 100.
            const double r = _rand.next();
            if (biome == "meadow")
                kind = r < 0.8 ? 0 : 2;
            else if (biome == "forest")
                kind = r < 0.55 ? 1 : (r < 0.85 ? 0 : 3);
            else if (biome == "desert")
                kind = r < 0.6 ? 4 : 3;
            else if (biome == "canyon")
                kind = r < 0.6 ? 3 : 4;
            else if (biome == "jungle")
                kind = r < 0.55 ? 5 : 0;
            else if (biome == "volcano")
                kind = r < 0.5 ? 5 : 3;
            else
                kind = r < 0.55 ? 6 : 7;
            decos.push_back({x, y, kind, _rand.range(0.8, 1.15)});
        }
        // Sorted by foot from top to bottom, so a piece nearer to the viewer covers the ones
        // behind it.
        std::sort(decos.begin(), decos.end(), [](const Deco& a, const Deco& b) { return a.y < b.y; });
        for (const auto& d : decos) {
            // A kind without a case here would be placed and take up room but draw nothing.
            switch (d.kind) {
                case 0:
                    _tree(d.x, d.y, d.s, hex(0x4DAA57));
                    break;
                case 1:
                    _pine(d.x, d.y, d.s, hex(0x2F8F45), false);
                    break;
                case 2:
                    _tree(d.x, d.y, d.s * 0.8, hex(0xFF9A3C));
                    break;
                case 3:
                    _mountain(d.x, d.y, d.s, hex(0xC08D68), false);
                    break;
                case 4:
                    _cactus(d.x, d.y, d.s);
                    break;
                case 5:
                    _palm(d.x, d.y, d.s);
                    break;
                case 6:
                    _pine(d.x, d.y, d.s, hex(0x3E8F6A), true);
                    break;
                case 7:
                    _mountain(d.x, d.y, d.s * 1.1, hex(0xA7BFD3), true);
                    break;
                case 10:
                    _volcano(d.x, d.y, d.s);
                    break;
                case 11:
                    _pyramid(d.x, d.y, d.s);
                    break;
                case 12:
                    _igloo(d.x, d.y, d.s);
                    break;
                case 13:
                    _castle(d.x, d.y, d.s);
                    break;
                case 14:
                    _rock(d.x, d.y, d.s);
                    break;
            }
        }
    }

    void _boat(double x, double y, double s, bool flip) {
        cairo_save(_cr);
        cairo_translate(_cr, x, y);
        // A negative x scale mirrors the boat about its mast. The origin is on the deck line, with
        // the hull 14 below it.
        cairo_scale(_cr, flip ? -s : s, s);
        cairo_move_to(_cr, -30, 0);
        cairo_line_to(_cr, 30, 0);
        cairo_line_to(_cr, 20, 14);
        cairo_line_to(_cr, -20, 14);
        cairo_close_path(_cr);
        _outlined(hex(0xD8661E), 3.5);
        cairo_move_to(_cr, 0, -2);
        cairo_line_to(_cr, 0, -44);
        cairo_line_to(_cr, 24, -8);
        cairo_close_path(_cr);
        _outlined(hex(0xFFF8E7), 3);
        cairo_move_to(_cr, -3, -40);
        cairo_line_to(_cr, -22, -8);
        cairo_line_to(_cr, -3, -8);
        cairo_close_path(_cr);
        _outlined(hex(0xFF5E57), 3);
        cairo_restore(_cr);
    }

    void _whale(double x, double y, double s) {
        cairo_save(_cr);
        cairo_translate(_cr, x, y);
        cairo_scale(_cr, s, s);
        cairo_move_to(_cr, -40, 0);
        cairo_curve_to(_cr, -40, -30, 30, -34, 34, 0);
        cairo_close_path(_cr);
        _outlined(hex(0x5B7FC7), 4);
        // The tail's outline is left open towards the body: cairo_fill closes it by itself, while
        // the stroke leaves that side without ink, so the tail seems to grow out of the body.
        cairo_move_to(_cr, -38, -4);
        cairo_curve_to(_cr, -52, -10, -56, -24, -50, -28);
        cairo_curve_to(_cr, -46, -18, -40, -16, -36, -12);
        _outlined(hex(0x5B7FC7), 3.5);
        cairo_arc(_cr, 18, -10, 3.5, 0, 2 * PI);
        setRgb(_cr, INK);
        cairo_fill(_cr);
        setRgb(_cr, WHITE);
        cairo_set_line_width(_cr, 4);
        cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(_cr, 8, -30);
            cairo_line_to(_cr, 8 + k * 10, -44);
            cairo_stroke(_cr);
        }
        cairo_restore(_cr);
    }

    void _iceberg(double x, double y, double s) {
        cairo_move_to(_cr, x - 30 * s, y);
        cairo_line_to(_cr, x - 18 * s, y - 26 * s);
        cairo_line_to(_cr, x - 4 * s, y - 18 * s);
        cairo_line_to(_cr, x + 8 * s, y - 36 * s);
        cairo_line_to(_cr, x + 30 * s, y);
        cairo_close_path(_cr);
        _outlined(hex(0xF2FAFF), 3.5);
    }

    void _compass(double x, double y) {
        cairo_arc(_cr, x, y, 46, 0, 2 * PI);
        _outlined(hex(0xFFF8E7), 4);
        cairo_arc(_cr, x, y, 36, 0, 2 * PI);
        setRgb(_cr, INK, 0.5);
        cairo_set_line_width(_cr, 2);
        cairo_stroke(_cr);
        for (int k = 0; k < 4; ++k) {
            // Starts at the top and goes clockwise, so the red needle, k = 0, points up. Each
            // needle is a triangle 44 long on a base 18 wide through the centre, which the hub
            // then covers.
            const double a = k * PI / 2 - PI / 2;
            cairo_move_to(_cr, x + std::cos(a) * 44, y + std::sin(a) * 44);
            cairo_line_to(_cr, x + std::cos(a + PI / 2) * 9, y + std::sin(a + PI / 2) * 9);
            cairo_line_to(_cr, x + std::cos(a - PI / 2) * 9, y + std::sin(a - PI / 2) * 9);
            cairo_close_path(_cr);
            _outlined(k == 0 ? hex(0xFF5E57) : hex(0x43B3F0), 2.5);
        }
        cairo_arc(_cr, x, y, 6, 0, 2 * PI);
        _outlined(hex(0xFFC93C), 2.5);
    }

    // The margin is negated to grow the blobs, so a spot must be that far outside lands and islets
    // alike. The path counts too, which keeps things off the sea routes.
    bool _freeSea(double x, double y, double margin) const {
        for (const Blob& b : _blobs)
            if (b.contains(x, y, -margin)) return false;
        return _distToPath(x, y) > margin;
    }

    void _seaLife() {
        // Boats on the sea routes.
        for (size_t i = 0; i < _segments.size(); ++i) {
            if (!_seaRoute[i]) continue;
            // The middle one of the 41 points, at t = 0.5 of the curve.
            const Pt mid = _segments[i][_segments[i].size() / 2];
            // Looks within 80 units of the middle for a spot that is also more than 36 from the
            // route, so the boat sails beside the dots. After 200 failed tries the route has no
            // boat.
            for (int tries = 0; tries < 200; ++tries) {
                const double x = mid.x + _rand.range(-80, 80), y = mid.y + _rand.range(-80, 80);
                if (_freeSea(x, y, 36) && y > 60 && y < _plan.height - 20) {
                    _boat(x, y, 0.9, _rand.next() < 0.5);
                    break;
                }
            }
        }
        int whales = 0, bergs = 0;
        bool compass = false;
        for (int i = 0; i < 6000; ++i) {
            const double x = _rand.range(60, _plan.width - 60), y = _rand.range(70, _plan.height - 40);
            // The first open spot in the left 1024 units takes the compass, the only one on the
            // map.
            if (!compass && x < 1024 && _freeSea(x, y, 60)) {
                _compass(x, y);
                compass = true;
                continue;
            }
            // The random number is drawn only if the tests before it pass, so changing the order
            // of the conditions would change the map. The 5 in 100 chance keeps the whales from
            // all taking the first free spots.
            if (whales < 3 && _freeSea(x, y, 55) && _rand.next() < 0.05) {
                _whale(x, y, 0.9);
                ++whales;
                continue;
            }
            // Icebergs appear only to the right of x = 2900; since x stays 60 short of the edge, a
            // map up to 2960 wide has none.
            if (bergs < 9 && x > 2900 && _freeSea(x, y, 40) && _rand.next() < 0.08) {
                _iceberg(x, y, _rand.range(0.7, 1.1));
                ++bergs;
            }
        }
    }

    const MapPlan& _plan;
    cairo_t* _cr;
    Rand _rand;
    // In painting order, and only ever appended to; _landAt depends on that order.
    std::vector<Blob> _blobs;
    std::vector<std::vector<Pt>> _segments;
    std::vector<bool> _seaRoute;
    // The points of all segments in one list for the distance tests; a level between two segments
    // is in it twice.
    std::vector<Pt> _pathPoints;
    std::vector<Pt> _islets;
};

}  // namespace

// Fills a plan and checks what the painter takes for granted. Missing keys and wrong types throw
// through at() and get(), and all failures while parsing or checking leave as std::runtime_error
// with the path in front.
MapPlan MapPlan::read(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
        MapPlan plan;
        plan.width = j.at("width").get<int>();
        plan.height = j.at("height").get<int>();
        plan.tile = j.at("tile").get<int>();
        plan.seed = j.at("seed").get<unsigned>();
        for (const auto& p : j.at("places"))
            plan.places.push_back(
                {p.at("index").get<int>(), p.at("x").get<double>(), p.at("y").get<double>()});
        // The only optional key; without it the map simply has no landmarks.
        if (j.contains("landmarks"))
            for (const auto& m : j.at("landmarks")) {
                const std::string kind = m.at("kind").get<std::string>();
                if (kind != "volcano" && kind != "castle")
                    throw std::runtime_error("unknown landmark " + kind);
                plan.landmarks.push_back({kind, m.at("x").get<double>(), m.at("y").get<double>()});
            }
        for (const auto& l : j.at("lands"))
            plan.lands.push_back(
                {l.at("biome").get<std::string>(), l.at("first").get<int>(), l.at("last").get<int>()});
        // The painter uses a place's index and its position in the list interchangeably, so they
        // must be equal.
        for (size_t i = 0; i < plan.places.size(); ++i)
            if (plan.places[i].index != static_cast<int>(i))
                throw std::runtime_error("places must be listed by index from 0");
        // `expected` is the first level not yet covered. For ten places, lands 0-4 and 5-9 move it
        // from 0 to 5 to 10, which matches the count; a gap, an overlap or a wrong order breaks
        // the chain.
        int expected = 0;
        for (const auto& l : plan.lands) {
            // Called for its exception alone; the colours are dropped.
            biomeOf(l.biome);
            if (l.first != expected || l.last < l.first || l.last >= static_cast<int>(plan.places.size()))
                throw std::runtime_error("lands must cover the places in order, without gaps");
            expected = l.last + 1;
        }
        if (expected != static_cast<int>(plan.places.size()))
            throw std::runtime_error("lands must cover every place");
        if (plan.width % plan.tile != 0)
            throw std::runtime_error("the width must be a whole number of tiles");
        return plan;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// The plan's units are scaled once, on the context, so the painter works in the same coordinates
// at any output size and the random layout does not depend on `scale`.
Image WorldMapPainter::paint(const MapPlan& plan, double scale) {
    const int w = static_cast<int>(std::lround(plan.width * scale)),
              h = static_cast<int>(std::lround(plan.height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    Painter(plan, cr).paint();
    cairo_destroy(cr);
    // Needed before the pixel memory is read directly, as the drawing may still be pending.
    cairo_surface_flush(surface);
    Image out(w, h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // With full opacity premultiplied and straight colour are the same, so the channels
            // are copied without the division that SvgRenderer needs.
            uint8_t* d = out.pixel(x, y);
            d[0] = (row[x] >> 16) & 0xFF;  // the sea is painted first, so every pixel is opaque
            d[1] = (row[x] >> 8) & 0xFF;
            d[2] = row[x] & 0xFF;
            d[3] = 255;
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace atlas
