/*
 * Drives the target's position, scale and pivot from two sources: the frame animation begun by
 * zoomTo and zoomOut, and the touches handled in onTouch. Both put the pivot on the zoom point, so
 * that setting the position places that point and scaling happens about it; when a zoom ends the
 * pivot returns to the local origin. The two share _zooming, which tells the running direction and
 * which step(), pause() and resume() consult.
 */
#include "app/game/display/Zoom.h"

#include "app/game/GameContext.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/input/TouchEvent.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Truncates first and then halves by a shift, so 1025 gives 512 and not 512.5.
float halfAsInteger(double v) {
    return static_cast<float>(static_cast<int>(v) >> 1);
}

// Adds a fraction of the gap, never less than `minMove` in magnitude.
float approach(float value, float goal, float divisor, float minMove) {
    // With divisor 14 and minMove 0.03, a scale going from 1 to 3 first moves by 2 / 14 = 0.143;
    // at 2.9 the fraction would be 0.007 and is raised to 0.03. A goal nearer than minMove is
    // overshot, so step() snaps to the goal afterwards. Equal values do not move.
    float move = (goal - value) / divisor;
    if (move < 0 && move > -minMove) move = -minMove;
    if (move > 0 && move < minMove) move = minMove;
    return value + move;
}

}  // namespace

Zoom::Zoom(const std::shared_ptr<engine::DisplayObject>& target, bool zoomOut) : _target(target) {
    // With `zoomOut` true the base scale stays unset, and neither step() nor the pinch applies a
    // lower limit.
    if (!zoomOut) _baseScale = target->scaleX();
    _basePosition = {target->x(), target->y()};
    target->addEventListener(
        engine::TouchEvent::TOUCH,
        [this](engine::Event& e) {
            if (auto* touch = dynamic_cast<engine::TouchEvent*>(&e)) onTouch(*touch);
        },
        _lifetime.token());
}

Zoom::~Zoom() {
    stopStep();
}

float Zoom::stageWidth() {
    return static_cast<float>(GameContext::stage().width);
}
float Zoom::stageHeight() {
    return static_cast<float>(GameContext::stage().height);
}

void Zoom::rectangleScale(const engine::Rectangle& r, float scale) {
    if (r.width <= 0 || r.height <= 0) return;  // nothing to frame: the scale stays
    // Comparing the proportions finds the side that fills the stage first. Dividing by the present
    // scale gives the rectangle's size at scale 1: on a 1000 by 500 stage, a 200 by 50 rectangle
    // seen at scale 2 is the wider (4 against 2), so the result is 1000 / (200 / 2) = 10. step()
    // later caps it at _maxScale.
    if (r.width / r.height > stageWidth() / stageHeight())
        _zoomScale = stageWidth() / (r.width / scale);
    else
        _zoomScale = stageHeight() / (r.height / scale);
}

void Zoom::movePivot(engine::DisplayObject& t, engine::Point localPivot) {
    // The position makes up for the pivot's shift times the scale: at scale 2, a pivot going from
    // 0 to 10 adds 20 to x. The old pivot is needed here, so it is overwritten last. Rotation is
    // not taken into account.
    t.setX(t.x() + (localPivot.x - t.pivotX()) * t.scaleX());
    t.setY(t.y() + (localPivot.y - t.pivotY()) * t.scaleY());
    t.setPivotX(localPivot.x);
    t.setPivotY(localPivot.y);
}

void Zoom::zoomTo(std::optional<engine::Point> position, std::optional<engine::Rectangle> zoomRect) {
    auto t = _target.lock();
    if (!t) return;
    // Saved before the animation changes the scale, for a later zoomOut to return to.
    _previousScale = t->scaleX();
    engine::Point p = position.value_or(engine::Point{0, 0});
    if (zoomRect) {
        _zoomRect = zoomRect;
        rectangleScale(*zoomRect, t->scaleX());
        p = {zoomRect->x + zoomRect->width / 2, zoomRect->y + zoomRect->height / 2};
    }
    // Where the point stands on the stage before the zoom; zoomOut uses it as the goal of its
    // movement.
    _lastZoomInPositionGlobal = p;
    _zoomPosition = t->globalToLocal(p);
    movePivot(*t, _zoomPosition);

    // After movePivot the target's position is the place of the zoom point itself, so it can be
    // compared with the stage centre, within one unit.
    if (std::abs(t->x() - halfAsInteger(stageWidth())) < 1 &&
        std::abs(t->y() - halfAsInteger(stageHeight())) < 1 && std::abs(t->scaleX() - _zoomScale) < 0.01f) {
        // Already there: the zoom ends within this call, without ZOOM_IN.
        endOfZoomIn();
        dispatchEventWith(ZOOM_COMPLETE);
        return;
    }
    _zooming = ZOOMING_IN;
    dispatchEventWith(ZOOM_IN);
    startStep();
}

void Zoom::zoomOut(std::optional<engine::Point> position, std::optional<engine::Rectangle> zoomRect) {
    auto t = _target.lock();
    if (!t) return;
    engine::Point p = position.value_or(engine::Point{0, 0});
    if (zoomRect) {
        _zoomRect = zoomRect;
        rectangleScale(*zoomRect, t->scaleX());
        p = {zoomRect->x + zoomRect->width / 2, zoomRect->y + zoomRect->height / 2};
    }
    _zoomPosition = t->globalToLocal(p);
    movePivot(*t, _zoomPosition);
    _zooming = ZOOMING_OUT;
    dispatchEventWith(ZOOM_OUT);
    startStep();
}

void Zoom::startStep() {
    auto t = _target.lock();
    // A zoom asked for while another runs keeps the one listener: step() reads the new direction
    // and goal from the fields on the next frame.
    if (!t || _stepping) return;
    _stepping = true;
    t->addEventListener(
        engine::Event::ENTER_FRAME, [this](engine::Event&) { step(); }, _stepListener.token());
}

void Zoom::stopStep() {
    _stepping = false;
    _stepListener.end();
}

void Zoom::step() {
    auto t = _target.lock();
    // The direction can be IDLE with the step still attached when the last finger lifts during an
    // animation; the step then detaches itself.
    if (!t || _zooming == IDLE) {
        stopStep();
        return;
    }
    const bool in = _zooming == ZOOMING_IN;
    engine::Point goal;
    float goalScale;
    if (in) {
        goal = {stageWidth() / 2, stageHeight() / 2};
        goalScale = _zoomScale;
    } else {
        goal = _lastZoomInPositionGlobal;
        // A _zoomScale that differs from the default, set by the caller or by a rectangle, wins
        // over the scale saved by zoomTo; the base scale is the fallback.
        goalScale =
            _zoomScale != _defaultZoomScale ? _zoomScale : _previousScale.value_or(_baseScale.value_or(0));
        if (_baseScale) goalScale = std::max(goalScale, *_baseScale);
    }
    goalScale = std::min(goalScale, _maxScale);

    float scale = t->scaleX();
    // The scale is eased only in the direction of the zoom. One already beyond the goal, such as 4
    // when zooming in to 3, is set to the goal at once by the next check.
    if ((in && scale < goalScale) || (!in && scale > goalScale))
        scale = approach(scale, goalScale, ZOOM_SPEED_RATIO, ZOOM_MIN_SCALE_MOVE);
    // The gap of 0.031 is just above the smallest move of 0.03, so the smallest steps cannot swing
    // back and forth around the goal.
    if (std::abs(goalScale - scale) < ZOOM_MIN_SCALE_GAP || (in && scale > goalScale) ||
        (!in && scale < goalScale))
        scale = goalScale;
    t->setScale(scale);

    float x = t->x(), y = t->y();
    // Half the divisor closes the distance twice as fast as the scale: a gap of 140 units shrinks
    // by 140 / 7 = 20 in the first frame.
    if (x != goal.x) x = approach(x, goal.x, ZOOM_SPEED_RATIO / 2, ZOOM_MIN_POSITION_MOVE);
    if (std::abs(goal.x - x) < ZOOM_MIN_POSITION_GAP) x = goal.x;
    if (y != goal.y) y = approach(y, goal.y, ZOOM_SPEED_RATIO / 2, ZOOM_MIN_POSITION_MOVE);
    if (std::abs(goal.y - y) < ZOOM_MIN_POSITION_GAP) y = goal.y;
    t->setPosition(x, y);

    // Exact comparison works because the snaps above assign the goal values themselves. Scale and
    // both coordinates must have arrived.
    if (scale == goalScale && x == goal.x && y == goal.y) {
        stopStep();
        _zooming = IDLE;
        _zoomed = in;
        if (in)
            endOfZoomIn();
        else
            endOfZoomOut();
        // A scale set for one zoom does not carry over to the next.
        _zoomScale = _defaultZoomScale;
        dispatchEventWith(ZOOM_COMPLETE);
    }
}

void Zoom::resetPivot() {
    auto t = _target.lock();
    if (!t) return;
    // The content starts at the local origin: put the pivot back there without moving anything.
    movePivot(*t, {0, 0});
}

void Zoom::endOfZoomIn() {
    resetPivot();
    dispatchEventWith(ZOOM_IN_COMPLETE);
}

void Zoom::endOfZoomOut() {
    resetPivot();
    dispatchEventWith(ZOOM_OUT_COMPLETE);
}

void Zoom::setZoomingFromPinch(int zooming) {
    // Successive moves in one direction raise a single event; a pinch that reverses raises the
    // other one.
    if (zooming == _zooming) return;
    _zooming = zooming;
    dispatchEventWith(zooming == ZOOMING_IN ? ZOOM_IN : ZOOM_OUT);
}

void Zoom::onTouch(const engine::TouchEvent& e) {
    auto t = _target.lock();
    if (!t) return;
    // Keep the target alive and this controller reachable through the events raised below.
    const engine::DisplayObject* target = t.get();
    // Counted even while disabled, and capped at two, so further fingers do not add up.
    _fingers =
        std::min(2, _fingers + static_cast<int>(e.getTouches(target, engine::TouchPhase::Began).size()));

    if (_enabled) {
        const auto moved = e.getTouches(target, engine::TouchPhase::Moved);
        const auto stationary = e.getTouches(target, engine::TouchPhase::Stationary);
        const engine::DisplayObject* parent = t->parent();
        // A lone moving finger pans only if no other rests on the target. Movement is read in the
        // parent's space, where the position is expressed.
        if (moved.size() == 1 && stationary.empty()) {
            const engine::Point m = moved[0].getMovement(parent);
            t->setPosition(t->x() + m.x, t->y() + m.y);
        } else if (moved.size() == 2) {
            if (_firstZoom) {
                _firstZoom = false;
                dispatchEventWith(FIRST_ZOOM);
            }
            // All locations are read before the target changes, because those in its own space
            // depend on its present transform.
            const engine::Point a0 = moved[0].getPreviousLocation(target),
                                b0 = moved[1].getPreviousLocation(target);
            const engine::Point a1 = moved[0].getLocation(parent), b1 = moved[1].getLocation(parent);
            const engine::Point pa0 = moved[0].getPreviousLocation(parent),
                                pb0 = moved[1].getPreviousLocation(parent);
            const float before = engine::Point::distance(pa0, pb0);
            const float after = engine::Point::distance(a1, b1);
            // Fingers 100 apart that move to 150 give 1.5. Two that coincided before would divide
            // by zero, so the scale is kept.
            const float factor = before > 0 ? after / before : 1;
            // The pivot is the map point midway between the previous touches and the position is
            // the midpoint of the present ones, so that point follows the fingers.
            t->setPivotX((a0.x + b0.x) / 2);
            t->setPivotY((a0.y + b0.y) / 2);
            t->setPosition((a1.x + b1.x) / 2, (a1.y + b1.y) / 2);
            float sx = t->scaleX() * factor, sy = t->scaleY() * factor;
            if (_baseScale) {
                sx = std::max(sx, *_baseScale);
                sy = std::max(sy, *_baseScale);
            }
            t->setScaleX(std::min(sx, _maxScale));
            t->setScaleY(std::min(sy, _maxScale));
            setZoomingFromPinch(factor > 1 ? ZOOMING_IN : ZOOMING_OUT);
        }
        applyPanLimits(*t);
    }

    const int ended = static_cast<int>(e.getTouches(target, engine::TouchPhase::Ended).size());
    if (ended > 0) {
        _fingers -= ended;
        if (_fingers <= 0) {
            _fingers = 0;
            // Read before the reset below, to choose the completion event. Here ZOOM_COMPLETE
            // comes before it, the reverse of step(). The end of a plain pan has no direction and
            // raises ZOOM_COMPLETE alone.
            const int direction = _zooming;
            _zooming = IDLE;
            dispatchEventWith(ZOOM_COMPLETE);
            if (direction == ZOOMING_IN)
                endOfZoomIn();
            else if (direction == ZOOMING_OUT)
                endOfZoomOut();
        }
    }
}

void Zoom::applyPanLimits(engine::DisplayObject& t) {
    // Maps the limits to the stage; an unset one is mapped as 0 but its own check below skips it.
    // If minX lands at stage x 30, the target moves 30 to the left so that no gap shows.
    const engine::Point a = t.localToGlobal({minX.value_or(0), minY.value_or(0)});
    const engine::Point b = t.localToGlobal({maxX.value_or(0), maxY.value_or(0)});
    if (minX && a.x > 0) t.setX(t.x() - a.x);
    if (maxX && b.x < stageWidth()) t.setX(t.x() + stageWidth() - b.x);
    if (minY && a.y > 0) t.setY(t.y() - a.y);
    if (maxY && b.y < stageHeight()) t.setY(t.y() + stageHeight() - b.y);
}

void Zoom::pause() {
    // Only the listener goes; _zooming stays set, which is how resume() knows there is a zoom to
    // continue.
    if (_zooming != IDLE) stopStep();
}

void Zoom::resume() {
    if (_zooming != IDLE) startStep();
}

}  // namespace app
