/*
 * Searches for a map view in which a region's marks stand inside the visible zone, off the
 * obstacles and apart from each other. frame() starts with full-size marks and shrinks them step
 * by step, handing each size to _frame. That tries the region's own view first, then zooms from
 * close to wide, asking _bestShift at each zoom for the shortest move that clears the marks. The
 * first success is returned. If no size works, the caller gets the region's own view with
 * full-size marks and `fits` left false.
 */
#include "app/game/levels/drag_level/DragRegionView.h"

#include "app/game/display/Map.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

// A margin of the visible zone: the region's, or the map's default when missing or 0.
float side(const std::optional<double>& value, float fallback) {
    return value && *value != 0 ? static_cast<float>(*value) : fallback;
}

// Reads "[longitude, latitude]". Parsing is told not to throw, so malformed text yields a value
// that is no array and returns false, with both outputs left as they were.
bool parseLongLat(const std::string& position, double& longitude, double& latitude) {
    const auto j = nlohmann::json::parse(position, nullptr, false);
    if (!j.is_array() || j.size() < 2 || !j[0].is_number() || !j[1].is_number()) return false;
    longitude = j[0].get<double>();
    latitude = j[1].get<double>();
    return true;
}

// Shifts tried, coarse then fine around the best coarse one.
constexpr float COARSE_SHIFT = 4;
constexpr float FINE_SHIFT = 1;
constexpr float EDGE_MARGIN = 0.05f;

}  // namespace

DragRegionView::DragRegionView(float stageWidth, float stageHeight, std::vector<engine::Rectangle> obstacles)
    : _width(stageWidth), _height(stageHeight), _obstacles(std::move(obstacles)) {}

// The width is measured from the centre to one side: 30 means the stage spans 60 degrees. Zero or
// less falls back to the map's default. The cap has no factor 2, so it stops the zoom at half the
// default width.
double DragRegionView::scaleFor(double longitudeWidth) const {
    const double halfWidth = longitudeWidth > 0 ? longitudeWidth : Map::ZOOM_LONGITUDE_WIDTH;
    const double scale = _width * 360.0 / (2 * halfWidth * Map::MAP_WIDTH);
    const double maxScale = _width * 360.0 / (Map::ZOOM_LONGITUDE_WIDTH * Map::MAP_WIDTH);
    return std::min(scale, maxScale);
}

// Inverse of scaleFor for scales up to its cap; `scale` must not be 0.
double DragRegionView::longitudeWidthFor(double scale) const {
    return _width * 360.0 / (2 * scale * Map::MAP_WIDTH);
}

engine::Rectangle DragRegionView::visibleZone(const RegionPadding& padding) const {
    const float left = side(padding.left, Map::VISIBILITY_PADDING_LEFT);
    const float right = side(padding.right, Map::VISIBILITY_PADDING_RIGHT);
    const float top = side(padding.top, Map::VISIBILITY_PADDING_TOP);
    const float bottom = side(padding.bottom, Map::VISIBILITY_PADDING_BOTTOM);
    return {left, top, _width - left - right, _height - top - bottom};
}

// Measures from the mark's centre to the nearest point of each rectangle. An axis on which the
// centre lies within the rectangle counts 0, so gaps of 3 and 4 give a distance of 5. A mark that
// just touches is still clear.
bool DragRegionView::_clear(engine::Point p, float markScale) const {
    const float radius = MARK_RADIUS * markScale;
    for (const auto& r : _obstacles) {
        const float dx = std::max({r.x - p.x, 0.0f, p.x - r.right()});
        const float dy = std::max({r.y - p.y, 0.0f, p.y - r.bottom()});
        if (dx * dx + dy * dy < radius * radius) return false;
    }
    return true;
}

bool DragRegionView::fits(engine::Point p, const RegionPadding& padding, float markScale) const {
    const engine::Rectangle zone = visibleZone(padding);
    return p.x >= zone.x && p.x <= zone.right() && p.y >= zone.y && p.y <= zone.bottom() &&
           _clear(p, markScale);
}

// Compares each pair once; no marks or a single one pass.
bool DragRegionView::distinct(const std::vector<engine::Point>& marks, float markScale) {
    const float apart = MIN_MARK_DISTANCE * markScale;
    for (std::size_t i = 0; i < marks.size(); ++i)
        for (std::size_t j = i + 1; j < marks.size(); ++j)
            if (std::hypot(marks[i].x - marks[j].x, marks[i].y - marks[j].y) < apart) return false;
    return true;
}

// Finds the shortest shift that brings all the marks into the zone and off the obstacles. `shift`
// is written only on success.
bool DragRegionView::_bestShift(const std::vector<engine::Point>& marks, const engine::Rectangle& zone,
                                float markScale, engine::Point& shift) const {
    if (marks.empty()) {
        shift = {0, 0};
        return true;
    }
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const auto& m : marks) {
        minX = std::min(minX, m.x);
        maxX = std::max(maxX, m.x);
        minY = std::min(minY, m.y);
        maxY = std::max(maxY, m.y);
    }
    // The shifts that keep every mark in the visible zone, a hair inside it so that the rounding of
    // the zoom never leaves a mark on its edge.
    const float loX = zone.x + EDGE_MARGIN - minX, hiX = zone.right() - EDGE_MARGIN - maxX;
    const float loY = zone.y + EDGE_MARGIN - minY, hiY = zone.bottom() - EDGE_MARGIN - maxY;
    // Marks spread wider than the zone leave no valid range: for a zone from 100 to 900 and marks
    // from 150 to 1000, the lower bound is about -50 and the upper about -100.
    if (loX > hiX || loY > hiY) return false;
    const auto clearAll = [&](float dx, float dy) {
        for (const auto& m : marks)
            if (!_clear({m.x + dx, m.y + dy}, markScale)) return false;
        return true;
    };
    float best = std::numeric_limits<float>::max();
    engine::Point found{0, 0};
    const auto tryShift = [&](float dx, float dy) {
        // The fine pass can step past the range, so the bounds are tested here for every
        // candidate.
        if (dx < loX || dx > hiX || dy < loY || dy > hiY) return;
        const float d = dx * dx + dy * dy;
        // The length is compared first because it is far cheaper than testing every mark against
        // every obstacle.
        if (d >= best || !clearAll(dx, dy)) return;
        best = d;
        found = {dx, dy};
    };
    // This is the shortest shift in the range. If it is clear, nothing in the grids below can beat
    // it.
    tryShift(std::clamp(0.0f, loX, hiX), std::clamp(0.0f, loY, hiY));
    // The half step of overrun, cut back by min, lets the far edge be tried: a range from 0 to 11
    // gives 0, 4, 8 and 11.
    for (float dx = loX; dx <= hiX + COARSE_SHIFT / 2; dx += COARSE_SHIFT)
        for (float dy = loY; dy <= hiY + COARSE_SHIFT / 2; dy += COARSE_SHIFT)
            tryShift(std::min(dx, hiX), std::min(dy, hiY));
    if (best == std::numeric_limits<float>::max()) return false;
    // A copy, because tryShift moves `found` while the loops still need a fixed centre.
    const engine::Point coarse = found;
    for (float dx = coarse.x - COARSE_SHIFT; dx <= coarse.x + COARSE_SHIFT; dx += FINE_SHIFT)
        for (float dy = coarse.y - COARSE_SHIFT; dy <= coarse.y + COARSE_SHIFT; dy += FINE_SHIFT)
            tryShift(dx, dy);
    shift = found;
    return true;
}

DragRegionView::Result DragRegionView::frame(const GeographyElement& region,
                                             const std::vector<Place>& places) const {
    Result own;
    // Smaller marks are tried only after every zoom has failed with larger ones. The small
    // tolerance keeps accumulated rounding from skipping the minimum size.
    for (float markScale = 1; markScale >= MIN_MARK_SCALE - 1e-4f; markScale -= MARK_SCALE_STEP) {
        Result result = _frame(region, places, markScale);
        if (result.fits) return result;
        if (markScale == 1) own = result;
    }
    return own;
}

DragRegionView::Result DragRegionView::_frame(const GeographyElement& region,
                                              const std::vector<Place>& places, float markScale) const {
    Result result;
    result.markScale = markScale;
    double centreLongitude = 0, centreLatitude = 0;
    // An unreadable position leaves the centre at 0, 0.
    parseLongLat(region.position, centreLongitude, centreLatitude);
    const double ownWidth = region.longitudeWidth != 0 ? region.longitudeWidth : Map::ZOOM_LONGITUDE_WIDTH;
    result.frame = {centreLongitude, centreLatitude, ownWidth};
    const double ownScale = scaleFor(ownWidth);
    result.scale = ownScale;

    const engine::Point centre = Map::projectLocal(centreLongitude, centreLatitude);
    std::vector<engine::Point> local;
    for (const auto& p : places) local.push_back(Map::projectLocal(p.longitude, p.latitude));
    // Marks at a scale, the region's centre in the middle of the stage.
    const auto marksAt = [&](double scale) {
        // A place 10 map units right of the centre lands 30 stage units right of the middle at
        // scale 3.
        std::vector<engine::Point> out;
        for (const auto& l : local)
            out.push_back({static_cast<float>((l.x - centre.x) * scale + _width / 2),
                           static_cast<float>((l.y - centre.y) * scale + _height / 2)});
        return out;
    };
    result.marks = marksAt(ownScale);

    const engine::Rectangle zone = visibleZone(region.padding);
    // With no places both tests pass, so the region keeps its own view.
    const bool ownFits = std::all_of(result.marks.begin(), result.marks.end(),
                                     [&](engine::Point p) { return fits(p, region.padding, markScale); });
    if (ownFits && distinct(result.marks, markScale)) {
        result.fits = true;
        return result;
    }

    // The smallest scale that keeps the marks apart, and the largest the zoom allows.
    double closest = std::numeric_limits<double>::max();
    // If 60 stage units are needed and the closest pair is 2 map units apart, the scale must reach
    // about 30. Fewer than two places, or two at the same spot, set no such minimum.
    for (std::size_t i = 0; i < local.size(); ++i)
        for (std::size_t j = i + 1; j < local.size(); ++j)
            closest = std::min(
                closest, static_cast<double>(std::hypot(local[i].x - local[j].x, local[i].y - local[j].y)));
    // A hair more than the exact ratio, so that rounding never leaves two marks just too close.
    const double apart = closest > 0 && closest < std::numeric_limits<double>::max()
                             ? MIN_MARK_DISTANCE * markScale / closest * 1.001
                             : 0;
    const double maxScale = _width * 360.0 / (Map::ZOOM_LONGITUDE_WIDTH * Map::MAP_WIDTH);
    // Starts at the region's own zoom, or closer if the marks need it. When they need more than
    // the cap allows, the start lies below `widest` and the loop doesn't run.
    double scale = std::min(std::max(ownScale, apart), maxScale);
    const double widest = std::max(ownScale / MAX_WIDENING, apart);
    for (; scale >= widest * (1 - 1e-9); scale /= SCALE_STEP) {
        const std::vector<engine::Point> marks = marksAt(scale);
        // Zooming out only brings marks nearer to each other, so no later scale could separate
        // them.
        if (!distinct(marks, markScale)) break;
        engine::Point shift;
        if (!_bestShift(marks, zone, markScale, shift)) continue;
        // The view's centre moves against the marks.
        double longitude = 0, latitude = 0;
        // The shift is in stage units, hence the division: moving the marks 30 right at scale 3
        // moves the centre 10 map units left.
        Map::unprojectLocal(centre.x - shift.x / scale, centre.y - shift.y / scale, longitude, latitude);
        result.frame = {longitude, latitude, longitudeWidthFor(scale)};
        result.scale = scale;
        result.regionOwn = false;
        result.fits = true;
        // The marks are stored where they will stand in the new view, shift included.
        result.marks.clear();
        for (const auto& m : marks) result.marks.push_back({m.x + shift.x, m.y + shift.y});
        return result;
    }
    // Still the region's own view with `fits` false, which makes frame() go on to smaller marks.
    return result;
}

}  // namespace app
