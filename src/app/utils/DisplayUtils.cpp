/*
 * Scales and centres display objects in a zone, and does the point arithmetic for zooming,
 * distances and device positions. Both fitting modes share one helper: it picks the side to match
 * by comparing height-to-width ratios, sets that side, copies the resulting scale to the other
 * axis and centres last, because centring needs the final size.
 */
#include "app/utils/DisplayUtils.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"

#include <cmath>

namespace app {

namespace {

// Positions halved with a shift are truncated to integers.
float halfAsInteger(float v) {
    // The cast drops the fraction and the shift rounds down: 25.8 gives 12, but -25.8 gives -13.
    return static_cast<float>(static_cast<int>(v) >> 1);
}

void fit(engine::DisplayObject& obj, const engine::Rectangle& zone, bool cover) {
    const float ratioZone = zone.height / zone.width;
    const float ratioObj = obj.height() / obj.width();
    // For a 100 x 200 zone and a square object, the ratios are 2 and 1: fitting inside matches the
    // width (100 x 100), covering matches the height (200 x 200, x = -50).
    const bool byWidth = cover ? ratioZone < ratioObj : ratioZone > ratioObj;
    if (byWidth) {
        obj.setWidth(zone.width);
        obj.setScaleY(obj.scaleX());
    } else {
        obj.setHeight(zone.height);
        obj.setScaleX(obj.scaleY());
    }
    obj.setX(halfAsInteger(zone.width - obj.width()));
    obj.setY(halfAsInteger(zone.height - obj.height()));
}

}  // namespace

engine::Point DisplayUtils::deviceToStagePoint(const engine::Stage& stage, float x, float y) {
    const engine::Rectangle& vp = stage.viewport();
    const float csf = stage.contentScaleFactor();
    return {(x - vp.x) / csf, (y - vp.y) / csf};
}

void DisplayUtils::fitScreenDisplayObject(engine::DisplayObject& obj, float stageWidth, float stageHeight,
                                          bool fill) {
    const engine::Rectangle zone{0, 0, stageWidth, stageHeight};
    if (fill)
        outside(obj, zone);
    else
        inside(obj, zone);
}

void DisplayUtils::inside(engine::DisplayObject& obj, const engine::Rectangle& zone) {
    fit(obj, zone, false);
}

void DisplayUtils::outside(engine::DisplayObject& obj, const engine::Rectangle& zone) {
    fit(obj, zone, true);
}

void DisplayUtils::scaleAroundPoint(engine::DisplayObject& target, engine::Point point, float scaleFactor) {
    // The offset from the point grows with the scale: x = 30 about 10 at factor 2 gives 50.
    target.setX(point.x + (target.x() - point.x) * scaleFactor);
    target.setY(point.y + (target.y() - point.y) * scaleFactor);
    target.setScaleX(target.scaleX() * scaleFactor);
    target.setScaleY(target.scaleY() * scaleFactor);
}

float DisplayUtils::distance(engine::Point a, engine::Point b) {
    return std::sqrt(powDistance(a, b));
}

float DisplayUtils::powDistance(engine::Point a, engine::Point b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace app
