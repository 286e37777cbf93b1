#pragma once

#include "engine/core/Event.h"

namespace engine {

/// The mouse wheel, dispatched on the stage (not bubbling): delta > 0 scrolls up / zooms in. A
/// sideways turn (a tilting wheel, a touch pad swiped sideways) is deltaX, > 0 to the right.
class WheelEvent : public Event {
public:
    static constexpr const char* WHEEL = "wheel";
    WheelEvent(float delta, float stageX, float stageY, float deltaX = 0)
        : Event(WHEEL), _delta(delta), _x(stageX), _y(stageY), _deltaX(deltaX) {}
    float delta() const { return _delta; }
    float stageX() const { return _x; }
    float stageY() const { return _y; }
    float deltaX() const { return _deltaX; }

private:
    float _delta, _x, _y, _deltaX;
};

}  // namespace engine
