#include "engine/input/TouchProcessor.h"

#include <algorithm>

#include "engine/display/Stage.h"
#include "engine/input/TouchEvent.h"

namespace engine {

TouchProcessor::TouchProcessor(Stage& stage) : _stage(stage) {}

TouchProcessor::~TouchProcessor() = default;

void TouchProcessor::enqueue(int id, TouchPhase phase, float stageX, float stageY, double time) {
    if (phase == TouchPhase::Hover && !_queue.empty() && _queue.back().id == id &&
        _queue.back().phase == TouchPhase::Hover) {
        _queue.back() = Change{id, phase, stageX, stageY, time};  // only where the pointer ends up matters
        return;
    }
    _queue.push_back(Change{id, phase, stageX, stageY, time});
}

void TouchProcessor::enqueueHoverEnd(int id, double time) {
    enqueue(id, TouchPhase::Hover, 0, 0, time);
    _queue.back().nowhere = true;
}

void TouchProcessor::cancelAll(double time) {
    // Drop queued changes and end every finger where it is; a hover ends too.
    _queue.clear();
    for (const auto& t : _current) enqueue(t.id, TouchPhase::Ended, t.globalX, t.globalY, time);
    if (_hover) enqueueHoverEnd(_hover->id, time);
}

void TouchProcessor::advance(double time) {
    std::erase_if(_lastTaps, [time](const Touch& t) { return time - t.timestamp > MULTI_TAP_TIME; });
    // Several changes of one finger in a frame become successive batches: one change per id each.
    while (!_queue.empty()) {
        std::vector<Change> batch;
        while (!_queue.empty()) {
            const Change& c = _queue.front();
            if (c.phase == TouchPhase::Hover) {  // a hover is a batch of its own
                if (batch.empty()) {
                    batch.push_back(c);
                    _queue.pop_front();
                }
                break;
            }
            bool seen =
                std::any_of(batch.begin(), batch.end(), [&](const Change& b) { return b.id == c.id; });
            if (seen) break;
            batch.push_back(c);
            _queue.pop_front();
        }
        processBatch(batch);
    }
}

void TouchProcessor::processHover(const Change& c) {
    // A pointer that is pressed moves, it does not hover.
    if (std::any_of(_current.begin(), _current.end(), [&](const Touch& t) { return t.id == c.id; })) return;
    std::shared_ptr<DisplayObject> previous = _hover ? _hover->target.lock() : nullptr;
    Touch t;
    t.id = c.id;
    t.phase = TouchPhase::Hover;
    t.timestamp = c.time;
    t.globalX = c.nowhere ? (_hover ? _hover->globalX : 0) : c.x;
    t.globalY = c.nowhere ? (_hover ? _hover->globalY : 0) : c.y;
    t.previousGlobalX = _hover ? _hover->globalX : t.globalX;
    t.previousGlobalY = _hover ? _hover->globalY : t.globalY;
    std::shared_ptr<DisplayObject> target;
    if (!c.nowhere) {
        if (DisplayObject* hit = _stage.hitTest({c.x, c.y})) {
            target = std::static_pointer_cast<DisplayObject>(hit->weak_from_this().lock());
        }
    }
    t.target = target;
    if (c.nowhere)
        _hover.reset();
    else
        _hover = t;
    const std::vector<Touch> touches{t};
    // First the object the pointer left learns it: the hover in its event is no longer over it.
    if (previous && previous != target && !previous->isDisposed() && !t.isTouching(previous.get())) {
        TouchEvent event(touches);
        previous->dispatchEvent(event);
    }
    if (target && !target->isDisposed()) {
        TouchEvent event(touches);
        target->dispatchEvent(event);
    }
}

void TouchProcessor::processBatch(const std::vector<Change>& batch) {
    if (batch.size() == 1 && batch.front().phase == TouchPhase::Hover) {
        processHover(batch.front());
        return;
    }
    for (auto& t : _current) {
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
    std::vector<int> changed;
    for (const Change& c : batch) {
        auto it =
            std::find_if(_current.begin(), _current.end(), [&](const Touch& t) { return t.id == c.id; });
        if (it == _current.end()) {
            // A move or end without a press (a lost press): ignored.
            if (c.phase != TouchPhase::Began) continue;
            if (_hover && _hover->id == c.id) _hover.reset();  // a press ends the hover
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
