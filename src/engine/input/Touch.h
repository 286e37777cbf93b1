#pragma once

#include <memory>

#include "engine/core/Point.h"

namespace engine {

class DisplayObject;

/// Hover: the mouse moving with no button down, over the target (never part of a press or a drag).
enum class TouchPhase { Began, Moved, Stationary, Ended, Hover };

/// One finger (or the mouse) in stage units. The target is fixed when the touch begins and stays for
/// its whole life, even when the finger leaves it; a hover's target is whatever is under the pointer.
struct Touch {
    int id = 0;
    float globalX = 0, globalY = 0;
    float previousGlobalX = 0, previousGlobalY = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 0;
    /// Seconds since the start of the run.
    double timestamp = 0;
    std::weak_ptr<DisplayObject> target;

    DisplayObject* targetObject() const { return target.lock().get(); }
    /// Position in the space of `space` (nullptr: stage).
    Point getLocation(const DisplayObject* space) const;
    Point getPreviousLocation(const DisplayObject* space) const;
    /// Movement since the previous position, in the space of `space`.
    Point getMovement(const DisplayObject* space) const;
    /// True when the target is `object` or one of its descendants.
    bool isTouching(const DisplayObject* object) const;
};

}  // namespace engine
