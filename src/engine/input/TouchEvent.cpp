/*
 * Filters an event's touches by phase and target; an absent phase or a null target leaves that
 * test out.
 */
#include "engine/input/TouchEvent.h"

namespace engine {

std::vector<Touch> TouchEvent::getTouches(const DisplayObject* target,
                                          std::optional<TouchPhase> phase) const {
    std::vector<Touch> out;
    for (const auto& t : _touches) {
        if (phase && t.phase != *phase) continue;
        if (target && !t.isTouching(target)) continue;
        // Copies the touch, so the result does not depend on the event's lifetime.
        out.push_back(t);
    }
    return out;
}

std::optional<Touch> TouchEvent::getTouch(const DisplayObject* target,
                                          std::optional<TouchPhase> phase) const {
    for (const auto& t : _touches) {
        if (phase && t.phase != *phase) continue;
        if (target && !t.isTouching(target)) continue;
        // List order decides when several touches match.
        return t;
    }
    return std::nullopt;
}

}  // namespace engine
