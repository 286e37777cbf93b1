// The C++ input API of tests and scripts: touches, gestures, wheel, back key and app life, given in
// stage units and applied at the next frame like the device's own input. Input may change what shows,
// as the device's own events do: each asks for a redraw.
#include <algorithm>
#include <cmath>

#include "engine/core/Redraw.h"
#include "engine/display/Stage.h"
#include "engine/host/EventPump.h"
#include "engine/host/Host.h"
#include "engine/input/KeyboardEvent.h"
#include "engine/input/TouchProcessor.h"
#include "engine/runtime/Runtime.h"

namespace engine {

// Native layers hear the press during this call, but the touch waits in the queue, so a frame must
// be advanced before it has an effect.
void Host::touchDown(int id, float x, float y) {
    Redraw::request();
    _events->pointer(id, TouchPhase::Began, {x, y}, _stage->stageToDevice({x, y}), _time);
}

void Host::touchMove(int id, float x, float y) {
    Redraw::request();
    _events->pointer(id, TouchPhase::Moved, {x, y}, _stage->stageToDevice({x, y}), _time);
}

void Host::touchUp(int id, float x, float y) {
    Redraw::request();
    _events->pointer(id, TouchPhase::Ended, {x, y}, _stage->stageToDevice({x, y}), _time);
}

// Uses id 0, the mouse's, as the pump does.
void Host::hover(float x, float y) {
    Redraw::request();
    _events->pointer(0, TouchPhase::Hover, {x, y}, _stage->stageToDevice({x, y}), _time);
}

void Host::hoverEnd() {
    Redraw::request();
    _touches->enqueueHoverEnd(0, _time);
}

// The frame between press and release puts them in separate touch batches.
void Host::tap(float x, float y) {
    touchDown(0, x, y);
    advanceFrame();
    touchUp(0, x, y);
    advanceFrame();
}

// With 10 frames of movement this advances 12: one for the press, ten moves, one for the release.
// The last move has t = 1 and lands on the end point, so the release does not jump.
void Host::drag(float x1, float y1, float x2, float y2, double seconds) {
    const int frames = std::max(1, framesFor(seconds));
    touchDown(0, x1, y1);
    advanceFrame();
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / frames;
        touchMove(0, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
        advanceFrame();
    }
    touchUp(0, x2, y2);
    advanceFrame();
}

// The fingers stay level around x. From 100 to 200 at x = 400 they start at 350 and 450 and end at
// 300 and 500. Both move before the frame advances, so no frame sees just one of them moved.
void Host::pinch(float x, float y, float from, float to, double seconds) {
    const int frames = std::max(1, framesFor(seconds));
    touchDown(1, x - from / 2, y);
    touchDown(2, x + from / 2, y);
    advanceFrame();
    for (int i = 1; i <= frames; ++i) {
        float d = from + (to - from) * static_cast<float>(i) / frames;
        touchMove(1, x - d / 2, y);
        touchMove(2, x + d / 2, y);
        advanceFrame();
    }
    touchUp(1, x - to / 2, y);
    touchUp(2, x + to / 2, y);
    advanceFrame();
}

// True means that the object was found and its centre tapped, not that it took the touch:
// something above it may.
bool Host::tapObject(const std::string& name) {
    DisplayObject* d = findObject(name);
    if (!d) return false;
    Rectangle b = d->getBounds(nullptr);
    tap(b.x + b.width / 2, b.y + b.height / 2);
    return true;
}

void Host::wheel(float x, float y, float delta, float deltaX) {
    Redraw::request();
    _events->wheel({x, y}, delta, deltaX);
}

// Press and release are dispatched at once, with no frame between them.
void Host::keyBack() {
    Redraw::request();
    _events->key(true, KeyboardEvent::KEY_BACK);
    _events->key(false, KeyboardEvent::KEY_BACK);
}

void Host::background() {
    // A repeated call stops here, so the touches are cancelled once per switch.
    if (!_runtime->isActive()) return;
    // Comes before the switch, so that no touch is left held down while the runtime is inactive.
    _touches->cancelAll(_time);
    _runtime->setActive(false);
}

void Host::foreground() {
    Redraw::request();
    _runtime->setActive(true);
}

}  // namespace engine
