#include "engine/input/TouchProcessor.h"

#include <algorithm>

#include "engine/display/Stage.h"
#include "engine/input/TouchEvent.h"

namespace engine {

TouchProcessor::TouchProcessor(Stage& stage) : _stage(stage) {}

TouchProcessor::~TouchProcessor() = default;

void TouchProcessor::enqueue(int id, TouchPhase phase, float stageX, float stageY, double time) {
    _queue.push_back(Change{id, phase, stageX, stageY, time});
}

void TouchProcessor::cancelAll(double time) {
    // Drop queued changes and end every finger where it is.
    _queue.clear();
    for (const auto& t : _current) enqueue(t.id, TouchPhase::Ended, t.globalX, t.globalY, time);
}

void TouchProcessor::advance(double time) {
    std::erase_if(_lastTaps, [time](const Touch& t) { return time - t.timestamp > MULTI_TAP_TIME; });
    // Several changes of one finger in a frame become successive batches: one change per id each.
    while (!_queue.empty()) {
        std::vector<Change> batch;
        while (!_queue.empty()) {
            const Change& c = _queue.front();
            bool seen =
                std::any_of(batch.begin(), batch.end(), [&](const Change& b) { return b.id == c.id; });
            if (seen) break;
            batch.push_back(c);
            _queue.pop_front();
        }
        processBatch(batch);
    }
}

void TouchProcessor::processBatch(const std::vector<Change>& batch) {
    for (auto& t : _current) {
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
    std::vector<int> changed;
    for (const Change& c : batch) {
        auto it =
            std::find_if(_current.begin(), _current.end(), [&](const Touch& t) { return t.id == c.id; });
        if (it == _current.end()) {
            // A move or end without a press (a lost press, the mouse hovering): ignored.
            if (c.phase != TouchPhase::Began) continue;
            Touch t;
            t.id = c.id;
            t.globalX = t.previousGlobalX = c.x;
            t.globalY = t.previousGlobalY = c.y;
            t.phase = TouchPhase::Began;
            t.timestamp = c.time;
            if (DisplayObject* hit = _stage.hitTest({c.x, c.y})) {
                t.target = std::static_pointer_cast<DisplayObject>(hit->weak_from_this().lock());
            }
            t.tapCount = 1;
            for (const Touch& tap : _lastTaps) {
                if (c.time - tap.timestamp <= MULTI_TAP_TIME &&
                    Point::distance({tap.globalX, tap.globalY}, {c.x, c.y}) <= MULTI_TAP_DISTANCE) {
                    t.tapCount = tap.tapCount + 1;
                }
            }
            _current.push_back(t);
        } else {
            Touch& t = *it;
            t.previousGlobalX = t.globalX;
            t.previousGlobalY = t.globalY;
            t.globalX = c.x;
            t.globalY = c.y;
            // A press of a finger already down is a move (a lost release).
            t.phase = c.phase == TouchPhase::Began ? TouchPhase::Moved : c.phase;
            t.timestamp = c.time;
        }
        if (std::find(changed.begin(), changed.end(), c.id) == changed.end()) changed.push_back(c.id);
    }

    // One event per target of a changed touch, each carrying every current touch.
    std::vector<std::shared_ptr<DisplayObject>> targets;
    for (int id : changed) {
        auto it = std::find_if(_current.begin(), _current.end(), [&](const Touch& t) { return t.id == id; });
        if (it == _current.end()) continue;
        auto target = it->target.lock();
        if (target && std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    const std::vector<Touch> snapshot = _current;
    for (auto& target : targets) {
        if (target->isDisposed()) continue;
        TouchEvent event(snapshot);
        target->dispatchEvent(event);
    }

    for (const Touch& t : snapshot) {
        if (t.phase != TouchPhase::Ended) continue;
        std::erase_if(_lastTaps, [&](const Touch& tap) {
            return Point::distance({tap.globalX, tap.globalY}, {t.globalX, t.globalY}) <= MULTI_TAP_DISTANCE;
        });
        _lastTaps.push_back(t);
    }
    std::erase_if(_current, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
}

}  // namespace engine
