/*
 * Converts a touch's stage positions into an object's space and tells whether its target lies in
 * an object's subtree.
 */
#include "engine/input/Touch.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"

namespace engine {

Point Touch::getLocation(const DisplayObject* space) const {
    Point p{globalX, globalY};
    return space ? space->globalToLocal(p) : p;
}

Point Touch::getPreviousLocation(const DisplayObject* space) const {
    Point p{previousGlobalX, previousGlobalY};
    return space ? space->globalToLocal(p) : p;
}

Point Touch::getMovement(const DisplayObject* space) const {
    // Both points are converted before subtracting, so the space's own offset cancels out.
    return getLocation(space) - getPreviousLocation(space);
}

bool Touch::isTouching(const DisplayObject* object) const {
    // An expired target skips the loop and gives false.
    auto t = target.lock();
    for (const DisplayObject* d = t.get(); d; d = d->parent()) {
        if (d == object) return true;
    }
    return false;
}

}  // namespace engine
