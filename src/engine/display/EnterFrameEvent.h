#pragma once

#include "engine/core/Event.h"

namespace engine {

/// Broadcast each frame to every object on the stage that listens to Event::ENTER_FRAME.
class EnterFrameEvent : public Event {
public:
    explicit EnterFrameEvent(double passedTime) : Event(Event::ENTER_FRAME), _passedTime(passedTime) {}
    /// Seconds since the previous frame.
    double passedTime() const { return _passedTime; }

private:
    double _passedTime;
};

}  // namespace engine
