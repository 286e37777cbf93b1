#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

class Stage;

/// Turns raw pointer changes into touches and TouchEvents on the display tree. Changes are queued as
/// they arrive and processed once per frame, in order; several changes of one touch in a frame are
/// dispatched as successive events so none is lost.
class TouchProcessor {
public:
    explicit TouchProcessor(Stage& stage);
    ~TouchProcessor();

    /// Queues a change (stage units); time in seconds.
    void enqueue(int id, TouchPhase phase, float stageX, float stageY, double time);
    /// Ends every current touch where it is (focus lost, app to background).
    void cancelAll(double time);
    /// Processes the queue: hit tests began touches, dispatches events.
    void advance(double time);

    const std::vector<Touch>& currentTouches() const { return _current; }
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
    };
    void processBatch(const std::vector<Change>& batch);

    Stage& _stage;
    std::deque<Change> _queue;
    std::vector<Touch> _current;
    std::vector<Touch> _lastTaps;
};

}  // namespace engine
