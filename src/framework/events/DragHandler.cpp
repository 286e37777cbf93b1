/*
 * Turns touches on one object into a drag and reports it through DragEvents. A press starts the
 * drag, moves of the same finger shift the object and retest its overlaps, and the release, a
 * pause or disabling ends it and settles the drop. The object and targets are held weakly, and
 * _colliding keeps the overlapped targets in order of entry. Listeners may end the drag or destroy
 * the handler, so the code checks a lifetime token and _isDragged after dispatching, before it
 * goes on.
 */
#include "framework/events/DragHandler.h"

#include "framework/events/DragEvent.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/input/TouchEvent.h"

#include <algorithm>

namespace framework {

namespace {

// A disposed object can still be held by others, so a successful lock alone is not enough.
bool usable(const engine::DisplayObject* object) {
    return object && !object->isDisposed();
}

}  // namespace

DragHandler::DragHandler(const DisplayObjectPtr& dragged, const DisplayObjectList& targets)
    : _dragged(dragged) {
    addTargets(targets);
    if (dragged)
        dragged->addEventListener(
            engine::TouchEvent::TOUCH, [this](engine::Event& e) { onTouch(e); }, _lifetime.token());
}

DragHandler::~DragHandler() = default;

engine::DisplayObject* DragHandler::dragged() const {
    return _dragged.lock().get();
}

void DragHandler::setEnabled(bool enabled) {
    _enabled = enabled;
    // A drag left running would never see its finger again.
    if (!enabled) endDrag();
}

DragHandler::DisplayObjectList DragHandler::alive(const WeakList& list) {
    DisplayObjectList out;
    for (const auto& weak : list)
        if (auto object = weak.lock(); usable(object.get())) out.push_back(std::move(object));
    return out;
}

DragHandler::DisplayObjectList DragHandler::targets() const {
    return alive(_targets);
}

DragHandler::DisplayObjectList DragHandler::collidingTargets() const {
    return alive(_colliding);
}

void DragHandler::setTargets(const DisplayObjectList& targets) {
    // Overlaps are forgotten without exit events; during a drag, a target that is still listed and
    // overlapped is entered again at the next test.
    _targets.clear();
    _colliding.clear();
    addTargets(targets);
}

void DragHandler::addTargets(const DisplayObjectList& targets) {
    for (const auto& target : targets) addTarget(target);
}

void DragHandler::addTarget(const DisplayObjectPtr& target) {
    // Null and duplicates are skipped, so a target is tested once per move.
    if (!target || listed(target.get())) return;
    _targets.push_back(target);
}

bool DragHandler::removeTarget(const engine::DisplayObject* target) {
    const auto before = _targets.size();
    // _colliding is left alone: a removed target that is still overlapped gets its exit at the
    // next test, or DROP_EXIT if the drag ends first.
    std::erase_if(_targets, [&](const auto& weak) { return weak.lock().get() == target; });
    return _targets.size() != before;
}

bool DragHandler::listed(const engine::DisplayObject* target) const {
    return std::any_of(_targets.begin(), _targets.end(),
                       [&](const auto& weak) { return weak.lock().get() == target; });
}

void DragHandler::pause() {
    // Set before endDrag(), so the listeners it calls already find the handler paused.
    _paused = true;
    endDrag();
}

void DragHandler::resume() {
    _paused = false;
}

void DragHandler::onTouch(engine::Event& event) {
    auto* touchEvent = dynamic_cast<engine::TouchEvent*>(&event);
    auto dragged = _dragged.lock();
    // startDrag and moveDrag rely on this check and use the object without testing it again; the
    // local shared pointer keeps it alive through their dispatches.
    if (!touchEvent || !usable(dragged.get()) || !_enabled || _paused) return;
    if (!_isDragged) {
        // Only a finger pressed on the object starts a drag: moves, ends and hovers without a press
        // do nothing.
        if (auto began = touchEvent->getTouch(dragged.get(), engine::TouchPhase::Began)) startDrag(*began);
        return;
    }
    // The finger that started the drag leads it; any other one is ignored.
    const auto& touches = touchEvent->touches();
    auto it = std::find_if(touches.begin(), touches.end(),
                           [&](const engine::Touch& t) { return t.id == _touchId; });
    if (it == touches.end()) return;
    if (it->phase == engine::TouchPhase::Moved)
        moveDrag(*it);
    else if (it->phase == engine::TouchPhase::Ended)
        endDrag();
}

void DragHandler::startDrag(const engine::Touch& touch) {
    auto dragged = _dragged.lock();
    _originalPosition = {dragged->x(), dragged->y()};
    _isDragged = true;
    _touchId = touch.id;
    _lastTouch = {touch.globalX, touch.globalY};
    // The token is taken before the dispatch because a listener may destroy this handler;
    // afterwards it is tested before any member is read.
    const auto alive = _lifetime.token();
    DragEvent start(DragEvent::DRAG_START, dragged.get());
    dragged->dispatchEvent(start);
    if (!alive.alive() || !_isDragged) return;
    // Targets already under the object at the press are entered right away, without waiting for a
    // move.
    testCollisions();
}

void DragHandler::moveDrag(const engine::Touch& touch) {
    auto dragged = _dragged.lock();
    const engine::Point now{touch.globalX, touch.globalY};
    // One change of the finger may reach us more than once (one event per touched child): it moves
    // the object once.
    if (now == _lastTouch) return;
    engine::Point movement = now - _lastTouch;
    // Positions are in the parent's coordinates, so both points are converted before subtracting:
    // in a parent scaled by 2, a 10 unit finger move shifts the object by 5.
    if (const auto* parent = dragged->parent()) movement = parent->globalToLocal(now) - parent->globalToLocal(_lastTouch);
    // Updated before the dispatch, so the same touch state arriving again is recognised as already
    // handled.
    _lastTouch = now;
    dragged->setPosition(dragged->x() + movement.x, dragged->y() + movement.y);
    const auto alive = _lifetime.token();
    DragEvent moved(DragEvent::DRAG_MOVED, dragged.get());
    dragged->dispatchEvent(moved);
    if (!alive.alive() || !_isDragged) return;
    testCollisions();
}

void DragHandler::endDrag() {
    if (!_isDragged) return;
    // Cleared before any event goes out, so a listener that calls endDrag(), pause() or
    // setEnabled(false) does not end the drag twice.
    _isDragged = false;
    auto dragged = _dragged.lock();
    if (!usable(dragged.get())) {
        // Without a usable object there is nothing to report, so the overlaps are dropped
        // silently.
        _colliding.clear();
        return;
    }
    const auto alive = _lifetime.token();
    DragEvent end(DragEvent::DRAG_END, dragged.get());
    dragged->dispatchEvent(end);
    if (!alive.alive()) return;
    // The drop goes to the first overlapped target still listed; every other one is left.
    const DisplayObjectList colliding = collidingTargets();
    bool dropped = false;
    for (const auto& target : colliding) {
        // With A, B and C overlapped in that order and A no longer listed, A gets DROP_EXIT, B
        // gets DROP_ON and C gets DROP_EXIT.
        const bool on = !dropped && listed(target.get());
        dropped = dropped || on;
        DragEvent drop(on ? DragEvent::DROP_ON : DragEvent::DROP_EXIT, dragged.get());
        target->dispatchEvent(drop);
        if (!alive.alive()) return;
    }
    _colliding.clear();
    // Read after the drop events, so it includes any repositioning done by their listeners.
    _originalPosition = {dragged->x(), dragged->y()};
}

void DragHandler::testCollisions() {
    auto dragged = _dragged.lock();
    // A DRAG_START or DRAG_MOVED listener may have disposed the object.
    if (!usable(dragged.get())) return;
    const auto alive = _lifetime.token();
    // Tells the dragged object first, then the target if it is still usable. A false result means
    // the handler is gone or the drag has ended, and the caller has to return without touching
    // members.
    const auto raise = [&](const char* draggedType, const char* targetType,
                           const DisplayObjectPtr& target) {
        DragEvent onDragged(draggedType, dragged.get());
        dragged->dispatchEvent(onDragged);
        if (!alive.alive() || !_isDragged) return false;
        if (usable(target.get())) {
            DragEvent onTarget(targetType, dragged.get());
            target->dispatchEvent(onTarget);
        }
        return alive.alive() && _isDragged;
    };

    // Overlapped targets that are gone or no longer listed are left first.
    for (const auto& weak : WeakList(_colliding)) {
        auto target = weak.lock();
        if (usable(target.get()) && listed(target.get())) continue;
        // The loop walks a copy, so erasing here does not disturb it. Erasing comes before the
        // events, so listeners calling collidingTargets() no longer see this target.
        std::erase_if(_colliding, [&](const auto& w) { return w.lock() == target || w.expired(); });
        if (!raise(DragEvent::DRAG_EXIT, DragEvent::DROP_EXIT, target)) return;
    }

    // Both this area and the target bounds below are in the dragged object's own coordinates.
    const engine::Rectangle area = _hitArea ? *_hitArea : dragged->getBounds(dragged.get());
    engine::DisplayObject* root = dragged->root();
    for (const auto& target : targets()) {
        // Bounds only compare within one display tree; the object never overlaps itself.
        const bool overlaps = target.get() != dragged.get() && target->root() == root &&
                              target->getBounds(dragged.get()).intersects(area);
        const auto it = std::find_if(_colliding.begin(), _colliding.end(),
                                     [&](const auto& w) { return w.lock() == target; });
        const bool colliding = it != _colliding.end();
        if (overlaps && !colliding) {
            // Recorded before the events, so a drag ended by a DRAG_ENTER listener already counts
            // this target in its drop.
            _colliding.push_back(target);
            if (!raise(DragEvent::DRAG_ENTER, DragEvent::DROP_ENTER, target)) return;
        } else if (!overlaps && colliding) {
            _colliding.erase(it);
            if (!raise(DragEvent::DRAG_EXIT, DragEvent::DROP_EXIT, target)) return;
        }
    }
}

}  // namespace framework
