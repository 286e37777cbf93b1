#pragma once

#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

namespace engine {
class DisplayObject;
class Stage;
}  // namespace engine

namespace app {

/// Small layout and geometry helpers shared by the map and the levels.
class DisplayUtils {
public:
    DisplayUtils() = delete;

    /// A device pixel of `stage`'s view port as a stage point.
    static engine::Point deviceToStagePoint(const engine::Stage& stage, float x, float y);
    /// Fits `obj` into the stage rectangle (0, 0, stageWidth, stageHeight): covering it when `fill`
    /// (outside), else shown whole (inside).
    static void fitScreenDisplayObject(engine::DisplayObject& obj, float stageWidth, float stageHeight,
                                       bool fill = true);
    /// Scales `obj` uniformly so that it fits in the zone along one side and centres it in the zone's
    /// size (the zone's own x and y are not added).
    static void inside(engine::DisplayObject& obj, const engine::Rectangle& zone);
    /// The same, covering the zone.
    static void outside(engine::DisplayObject& obj, const engine::Rectangle& zone);
    /// Multiplies the target's scale by `scaleFactor` about `point` (in the target's parent's units):
    /// the parent point under `point` stays where it is.
    static void scaleAroundPoint(engine::DisplayObject& target, engine::Point point, float scaleFactor);
    static float distance(engine::Point a, engine::Point b);
    /// The squared distance (compares distances without a square root).
    static float powDistance(engine::Point a, engine::Point b);
};

}  // namespace app
