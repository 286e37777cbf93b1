#include "RegionView.h"

#include "geo/MercatorProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geo_content {

RegionView::RegionView(double stageWidth, double centreLongitude, double centreLatitude,
                       double longitudeWidth, const std::map<std::string, double>& padding)
    : _stageWidth(stageWidth), _centre(local(centreLongitude, centreLatitude)) {
    const double halfWidth = longitudeWidth > 0 ? longitudeWidth : MAX_ZOOM_LONGITUDE_WIDTH;
    // The zoom fills the stage width with 2 x halfWidth degrees; the controller never goes beyond
    // the scale at which 45 degrees fill it. A zoom-in to a smaller scale than the base is allowed.
    const double zoomScale = stageWidth * 360 / (2 * halfWidth * MAP_SIZE);
    const double maxScale = stageWidth * 360 / (MAX_ZOOM_LONGITUDE_WIDTH * MAP_SIZE);
    _scale = std::min(zoomScale, maxScale);
    auto side = [&](const char* key, double fallback) {
        const auto it = padding.find(key);
        return it != padding.end() && it->second != 0 ? it->second : fallback;
    };
    _left = side("left", DEFAULT_PADDING_LEFT);
    _right = side("right", DEFAULT_PADDING_RIGHT);
    _top = side("top", DEFAULT_PADDING_TOP);
    _bottom = side("bottom", DEFAULT_PADDING_BOTTOM);
}

StagePoint RegionView::local(double longitude, double latitude) {
    // The same projection as the picture and the map art.
    static_assert(MAP_SIZE == geo::MercatorProjection::MAP_SIZE);
    const geo::Vec2 p = geo::MercatorProjection().toLocal(longitude, latitude);
    return {p.x, p.y};
}

double RegionView::baseScale() {
    // Fit the square picture to the stage height, then add (b - y83) / y83 to the scale, b being
    // the stage bottom and y83 the stage y of latitude -83.
    const double fit = STAGE_HEIGHT / MAP_SIZE;
    const double y83 = fit * local(0, LATITUDE_VERTICAL_LIMIT).y;
    return fit + (STAGE_HEIGHT - y83) / y83;
}

StagePoint RegionView::toStage(double longitude, double latitude) const {
    const StagePoint p = local(longitude, latitude);
    return {(p.x - _centre.x) * _scale + _stageWidth / 2, (p.y - _centre.y) * _scale + STAGE_HEIGHT / 2};
}

bool RegionView::visible(double longitude, double latitude, double margin) const {
    const StagePoint p = toStage(longitude, latitude);
    const double l = margin >= 0 ? margin : _left, r = margin >= 0 ? margin : _right;
    const double t = margin >= 0 ? margin : _top, b = margin >= 0 ? margin : _bottom;
    return p.x >= l && p.x <= _stageWidth - r && p.y >= t && p.y <= STAGE_HEIGHT - b;
}

}  // namespace geo_content
