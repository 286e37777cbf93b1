#pragma once

#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/input/Touch.h"

namespace engine {

/// Dispatched (bubbling) to the target of every touch that changed, carrying all current touches:
/// touches that did not change are reported Stationary.
class TouchEvent : public Event {
public:
    static constexpr const char* TOUCH = "touch";

    explicit TouchEvent(std::vector<Touch> touches, bool shift = false, bool ctrl = false)
        : Event(TOUCH, true), _touches(std::move(touches)), _shift(shift), _ctrl(ctrl) {}

    const std::vector<Touch>& touches() const { return _touches; }
    /// Touches whose target is `target` or a descendant (nullptr: all), optionally of one phase.
    std::vector<Touch> getTouches(const DisplayObject* target, std::optional<TouchPhase> phase = {}) const;
    /// The first such touch, or nullopt.
    std::optional<Touch> getTouch(const DisplayObject* target, std::optional<TouchPhase> phase = {}) const;
    /// True when a touch of this event is on `target` or a descendant.
    bool interactsWith(const DisplayObject* target) const { return getTouch(target).has_value(); }
    bool shiftKey() const { return _shift; }
    bool ctrlKey() const { return _ctrl; }

private:
    std::vector<Touch> _touches;
    bool _shift, _ctrl;
};

}  // namespace engine
