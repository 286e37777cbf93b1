/*
 * Wraps the geography library's parsed map art, giving out names, boxes, outlines and touch discs
 * in engine types and turning a shape into a white silhouette with smooth edges. Shapes are
 * addressed by their index in the library's list: find and shapeAt produce an index, and the other
 * queries take one. Nothing here changes the art after parsing. Coordinates stay in the art's own
 * units, and only rasterize scales them, by its density.
 */
#include "app/game/display/MapArtData.h"

// The reader and the point-in-shape test are the shared geography library's (src/geo), which the
// build-time tools use too.
#include "geo/CountryShape.h"
#include "geo/MapArt.h"
#include "geo/PolygonMath.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// An empty box becomes a default rectangle, so callers can test isEmpty without depending on what
// coordinates an empty box holds.
engine::Rectangle toRect(const geo::Box& b) {
    if (b.empty()) return {};
    return {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.w),
            static_cast<float>(b.h)};
}

// Vertical samples per pixel row; horizontal coverage is exact.
constexpr int SUBROWS = 4;
// The largest side of a silhouette, in pixels.
constexpr double MAX_SIDE = 8192;

}  // namespace

MapArtData::MapArtData(std::unique_ptr<geo::MapArt> art) : _art(std::move(art)) {}
MapArtData::~MapArtData() = default;

std::shared_ptr<const MapArtData> MapArtData::parse(std::span<const std::uint8_t> bytes,
                                                    const std::string& sourceName) {
    auto art = std::make_unique<geo::MapArt>(geo::MapArt::parse(bytes, sourceName));
    return std::shared_ptr<const MapArtData>(new MapArtData(std::move(art)));
}

float MapArtData::width() const {
    return static_cast<float>(_art->width());
}
float MapArtData::height() const {
    return static_cast<float>(_art->height());
}
int MapArtData::count() const {
    return static_cast<int>(_art->shapes().size());
}
// The index is checked by at(), which throws std::out_of_range. A -1 from find converts to a huge
// unsigned value and throws too, so test it first.
const std::string& MapArtData::name(int shape) const {
    return _art->shapes().at(shape).name;
}

// The library returns a pointer into its own list, and its distance from the start is the index.
// An unknown name gives -1.
int MapArtData::find(std::string_view name) const {
    const geo::CountryShape* s = _art->find(name);
    return s ? static_cast<int>(s - _art->shapes().data()) : -1;
}

engine::Rectangle MapArtData::bounds(int shape) const {
    return toRect(_art->shapes().at(shape).bounds);
}
engine::Rectangle MapArtData::focusBounds(int shape) const {
    return toRect(_art->shapes().at(shape).focusBounds);
}
bool MapArtData::hasHitbox(int shape) const {
    return !_art->shapes().at(shape).hitbox.empty();
}

MapArtData::Hit MapArtData::shapeAt(engine::Point local) const {
    const geo::Vec2 p{local.x, local.y};
    const geo::CountryShape* s = _art->shapeAt(p);
    if (!s) return {};
    // The second value is true when the shape was found although the point lies outside its
    // outline, as with a touch area around a small country.
    return {static_cast<int>(s - _art->shapes().data()), !s->contains(p)};
}

// Puts the rings of all polygons into one flat list. Outlines and holes are not marked, so a
// reader needs a rule such as even-odd to tell them apart.
std::vector<std::vector<engine::Point>> MapArtData::rings(int shape) const {
    std::vector<std::vector<engine::Point>> out;
    for (const geo::Polygon& polygon : _art->shapes().at(shape).polygons)
        for (const geo::Ring& ring : polygon.rings) {
            auto& r = out.emplace_back();
            r.reserve(ring.size());
            for (const geo::Vec2& p : ring) r.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        }
    return out;
}

std::vector<MapArtData::Disc> MapArtData::discs(int shape) const {
    std::vector<Disc> out;
    for (const geo::Disc& d : _art->shapes().at(shape).hitbox)
        out.push_back(
            {{static_cast<float>(d.center.x), static_cast<float>(d.center.y)}, static_cast<float>(d.radius)});
    return out;
}

// Measures how much of each pixel the shape covers, along four sample lines per row, and writes
// that as alpha. An unusable size or density gives an empty result with no pixels.
MapArtData::Pixels MapArtData::rasterize(int shape, float density) const {
    const geo::CountryShape& s = _art->shapes().at(shape);
    Pixels out;
    // Written as a negation so that a NaN density is refused as well.
    if (s.bounds.empty() || !(density > 0)) return out;
    // Rounded up so that the last partial pixel is kept: a box 10.2 wide at density 2 needs 20.4,
    // so 21 pixels.
    const double width = std::ceil(s.bounds.w * density), height = std::ceil(s.bounds.h * density);
    // A silhouette larger than any texture is no picture the map can show (a damaged file).
    if (!(width <= MAX_SIDE && height <= MAX_SIDE)) return out;
    out.width = std::max(1, static_cast<int>(width));
    out.height = std::max(1, static_cast<int>(height));
    std::vector<float> coverage(static_cast<size_t>(out.width) * out.height, 0.0f);
    std::vector<double> xs;
    for (const geo::Polygon& polygon : s.polygons) {
        if (polygon.rings.empty()) continue;
        const geo::Box& pb = polygon.bounds;
        // The polygon's rows within the picture; a polygon the shape's bounds do not hold (a damaged
        // file) is cut to them.
        const double lastRow = out.height * SUBROWS - 1;
        // Clamped before the cast, since converting an out-of-range double to int is undefined.
        // The limits reach one past each end, so a polygon wholly outside runs no rows: at height
        // 10, one below the picture gets first 40 and last 39.
        const int rowFirst = static_cast<int>(
            std::clamp(std::floor((pb.y - s.bounds.y) * density * SUBROWS), 0.0, lastRow + 1));
        const int rowLast = static_cast<int>(
            std::clamp(std::ceil((pb.y + pb.h - s.bounds.y) * density * SUBROWS), -1.0, lastRow));
        for (int sub = rowFirst; sub <= rowLast; ++sub) {
            // Samples the middle of each sub-row: sub-row 5 lies 5.5 / 4 = 1.375 pixel rows below
            // the top.
            const double y = s.bounds.y + (sub + 0.5) / SUBROWS / density;
            xs.clear();
            for (const geo::Ring& ring : polygon.rings) {
                const size_t n = ring.size();
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const geo::Vec2& a = ring[i];
                    const geo::Vec2& b = ring[j];
                    // One end must be strictly above the line and the other not, so a vertex
                    // shared by two edges is not counted twice. A level edge never passes, which
                    // also rules out a division by zero.
                    if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
                }
            }
            std::sort(xs.begin(), xs.end());
            float* row = coverage.data() + static_cast<size_t>(sub / SUBROWS) * out.width;
            // Even-odd: the polygon's holes are outside.
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                const double x0 = std::clamp((xs[k] - s.bounds.x) * density, 0.0, double(out.width));
                const double x1 = std::clamp((xs[k + 1] - s.bounds.x) * density, 0.0, double(out.width));
                if (x1 <= x0) continue;
                // A span that ends exactly at the right edge would index one past the row, so its
                // last pixel is pulled back; x1 - p1 is then a full 1.
                const int p0 = static_cast<int>(x0), p1 = std::min(out.width - 1, static_cast<int>(x1));
                constexpr float W = 1.0f / SUBROWS;
                if (p0 == p1) {
                    row[p0] += static_cast<float>(x1 - x0) * W;
                    continue;
                }
                // A span from 2.25 to 5.5 adds 0.75 to pixel 2, 1 to pixels 3 and 4, and 0.5 to
                // pixel 5, each times the sub-row's weight of 0.25.
                row[p0] += static_cast<float>(p0 + 1 - x0) * W;
                for (int p = p0 + 1; p < p1; ++p) row[p] += W;
                row[p1] += static_cast<float>(x1 - p1) * W;
            }
        }
    }
    out.rgba.resize(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        // The colour is white even where alpha is 0, so it is not premultiplied.
        out.rgba[i * 4] = out.rgba[i * 4 + 1] = out.rgba[i * 4 + 2] = 255;
        // Overlapping polygons can add up to more than 1, which would overflow the byte without
        // the cap. Half coverage gives 127.5, rounded to 128.
        out.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::min(1.0f, coverage[i]) * 255));
    }
    return out;
}

}  // namespace app
