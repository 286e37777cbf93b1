#pragma once

#include "engine/core/Event.h"

namespace engine {

/// The mouse wheel, dispatched on the stage (not bubbling): delta > 0 scrolls up / zooms in.
class WheelEvent : public Event {
public:
    static constexpr const char* WHEEL = "wheel";
    WheelEvent(float delta, float stageX, float stageY)
        : Event(WHEEL), _delta(delta), _x(stageX), _y(stageY) {}
    float delta() const { return _delta; }
    float stageX() const { return _x; }
    float stageY() const { return _y; }

private:
    float _delta, _x, _y;
};

}  // namespace engine
