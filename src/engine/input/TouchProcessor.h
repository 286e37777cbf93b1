#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

class Stage;

/// Turns raw pointer changes into touches and TouchEvents on the display tree. Changes are queued as
/// they arrive and processed once per frame, in order; several changes of one touch in a frame are
/// dispatched as successive events so none is lost.
///
/// The mouse moving with no button down gives Hover changes: the object under the pointer gets a
/// TouchEvent holding the hover touch (phase Hover, target that object); when the pointer moves off
/// an object, that object gets one more event whose hover touch is no longer its own
/// (`event.getTouch(obj, TouchPhase::Hover)` is empty). A hover is never current, never begins a
/// drag and never counts as a tap; a press ends it.
class TouchProcessor {
public:
    explicit TouchProcessor(Stage& stage);
    ~TouchProcessor();

    /// Queues a change (stage units); time in seconds. Several hovers of one pointer in a row keep
    /// only the last.
    void enqueue(int id, TouchPhase phase, float stageX, float stageY, double time);
    /// The hovering pointer left the stage (the window): the object it was over is told.
    void enqueueHoverEnd(int id, double time);
    /// Ends every current touch where it is (focus lost, app to background).
    void cancelAll(double time);
    /// Processes the queue: hit tests began touches, dispatches events.
    void advance(double time);

    const std::vector<Touch>& currentTouches() const { return _current; }
    /// The mouse's hover touch while it moves with no button down over the stage.
    const std::optional<Touch>& hover() const { return _hover; }
    bool hasPending() const { return !_queue.empty(); }
    /// Max seconds between taps and distance (stage units) for tapCount.
    static constexpr double MULTI_TAP_TIME = 0.3;
    static constexpr float MULTI_TAP_DISTANCE = 25;

private:
    struct Change {
        int id;
        TouchPhase phase;
        float x, y;
        double time;
        bool nowhere = false;  // a hover that left the stage
    };
    void processBatch(const std::vector<Change>& batch);
    void processHover(const Change& change);

    Stage& _stage;
    std::deque<Change> _queue;
    std::vector<Touch> _current;
    std::vector<Touch> _lastTaps;
    std::optional<Touch> _hover;
};

}  // namespace engine
