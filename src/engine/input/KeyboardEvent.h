#pragma once

#include "engine/core/Event.h"

namespace engine {

/// A key, dispatched on the stage. The back key (Escape, Android back) is keyCode KEY_BACK; a handler
/// that consumes it calls preventDefault().
class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";
    static constexpr int KEY_BACK = 0x1000001;

    KeyboardEvent(const char* type, int keyCode) : Event(type), _keyCode(keyCode) {}
    int keyCode() const { return _keyCode; }

private:
    int _keyCode;
};

}  // namespace engine
