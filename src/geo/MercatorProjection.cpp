/*
 * Converts between degrees and map units with the spherical Mercator formula and its inverse; y
 * grows southwards, hence the minus before the logarithm.
 */
#include "geo/MercatorProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geo {

Vec2 MercatorProjection::toLocal(double longitude, double latitude) const {
    constexpr double PI = std::numbers::pi;
    const double lat = std::clamp(latitude, -LATITUDE_CLAMP, LATITUDE_CLAMP) * PI / 180;
    // At the default size, longitude 0 and latitude 0 land at (2048, 2049).
    return {_width * (longitude + 180) / 360,
            _height / 2 - (_width / (2 * PI)) * std::log(std::tan(PI / 4 + lat / 2)) + Y_OFFSET};
}

Vec2 MercatorProjection::toLongLat(Vec2 local) const {
    constexpr double PI = std::numbers::pi;
    const double lat =
        2 * std::atan(std::exp(-2 * PI * ((local.y - Y_OFFSET) - _height / 2) / _width)) - PI / 2;
    return {360 * local.x / _width - 180, lat * 180 / PI};
}

}  // namespace geo
