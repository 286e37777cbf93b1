#pragma once

#include "engine/core/Event.h"

namespace framework {

/// A mouse-wheel turn over a WheelHandler's target (bubbles). `delta` is positive when the wheel turns
/// away from the player (zoom in).
class WheelEvent : public engine::Event {
public:
    static constexpr const char* SCROLL = "scroll";

    /// The device event as it reached the stage.
    struct MouseEvent {
        float delta = 0;
        float stageX = 0;
        float stageY = 0;
    };

    WheelEvent(int delta, float localX, float localY, float stageX, float stageY, MouseEvent mouseEvent)
        : engine::Event(SCROLL, true),
          _delta(delta),
          _localX(localX),
          _localY(localY),
          _stageX(stageX),
          _stageY(stageY),
          _mouseEvent(mouseEvent) {}

    int delta() const { return _delta; }
    /// The point in the target's own units.
    float localX() const { return _localX; }
    float localY() const { return _localY; }
    /// The point in stage units.
    float stageX() const { return _stageX; }
    float stageY() const { return _stageY; }
    const MouseEvent& mouseEvent() const { return _mouseEvent; }

private:
    int _delta;
    float _localX, _localY, _stageX, _stageY;
    MouseEvent _mouseEvent;
};

}  // namespace framework
