#pragma once

#include "engine/core/Event.h"

namespace engine {
class DisplayObject;
}

namespace framework {

/// What a DragHandler reports, on the dragged object (DRAG_*) or on one of its targets (DROP_*).
/// Never bubbles and carries no data besides the dragged object.
class DragEvent : public engine::Event {
public:
    /// On the dragged object: a touch began on it.
    static constexpr const char* DRAG_START = "dragStart";
    /// On the dragged object: after each move of the touch.
    static constexpr const char* DRAG_MOVED = "dragMoved";
    /// On the dragged object: the touch ended, or DragHandler::endDrag was called.
    static constexpr const char* DRAG_END = "dragEnd";
    /// On the dragged object: it began to overlap one of its targets.
    static constexpr const char* DRAG_ENTER = "dragEnter";
    /// On the dragged object: it stopped overlapping one of its targets.
    static constexpr const char* DRAG_EXIT = "dragExit";
    /// On a target: the dragged object began to overlap it.
    static constexpr const char* DROP_ENTER = "dropEnter";
    /// On a target: the dragged object stopped overlapping it; also, at the drop, on every overlapped
    /// target but the first.
    static constexpr const char* DROP_EXIT = "dropExit";
    /// On a target: at the drop, on the first of the overlapped targets (the one entered first).
    static constexpr const char* DROP_ON = "dropOn";

    DragEvent(const char* type, engine::DisplayObject* dragged) : engine::Event(type, false), _dragged(dragged) {}

    /// The object being dragged; valid during the dispatch.
    engine::DisplayObject* dragged() const { return _dragged; }

private:
    engine::DisplayObject* _dragged;
};

}  // namespace framework
