/*
 * Drains SDL's queue and routes each event by kind. Pointer positions are brought to output
 * pixels, then to stage units, and end in the touch queue, while wheel and keys are dispatched on
 * the stage during the call. Window and app changes go to the handlers given at construction. The
 * public methods below the pump can also be called directly, so scripted input shares the path of
 * the device's own.
 */
#include "engine/host/EventPump.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/display/NativeLayer.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyboardEvent.h"
#include "engine/input/TouchProcessor.h"
#include "engine/input/WheelEvent.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DefaultButton.h"

namespace engine {

EventPump::EventPump(Stage& stage, TouchProcessor& touches, Renderer& renderer, SDL_Window* window,
                     bool headless, Handlers handlers)
    : _stage(stage),
      _touches(touches),
      _renderer(renderer),
      _window(window),
      _headless(headless),
      _handlers(std::move(handlers)) {}

EventPump::~EventPump() = default;

// Window coordinates and output pixels differ on high-density screens: with an 800 wide window and
// a 1600 wide output, x = 100 becomes 200. Without a window the size stays 0 and the scale is 1.
Point EventPump::deviceFromWindow(float wx, float wy) const {
    int ww = 0, wh = 0;
    if (_window) SDL_GetWindowSize(_window, &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(_renderer.outputWidth()) / ww : 1;
    float sy = wh > 0 ? static_cast<float>(_renderer.outputHeight()) / wh : 1;
    return Point{wx * sx, wy * sy};
}

// Looks a finger up and, if create is set, registers an unknown one. Otherwise an unknown finger
// gives -1, which the caller must drop.
int EventPump::fingerId(long long sdlFinger, bool create) {
    // Touch ids stay small and stable: the lowest free one from 1 (0 is the mouse).
    for (auto& [sdl, id] : _fingers) {
        if (sdl == sdlFinger) return id;
    }
    if (!create) return -1;
    int id = 1;
    // With ids 1 and 3 in use, the next finger gets 2.
    while (std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& p) { return p.second == id; }))
        ++id;
    _fingers.emplace_back(sdlFinger, id);
    return id;
}

// Native layers are called at once, but the touch only joins the queue. Moves and hovers skip the
// layers.
void EventPump::pointer(int id, TouchPhase phase, Point stagePoint, Point devicePoint, double time) {
    if (phase == TouchPhase::Began || phase == TouchPhase::Ended) {
        auto layers = _stage.nativeLayers();  // a layer may remove itself
        for (auto& l : layers) {
            if (phase == TouchPhase::Began)
                l->onDevicePointerDown(id, devicePoint.x, devicePoint.y);
            else
                l->onDevicePointerUp(id, devicePoint.x, devicePoint.y);
        }
    }
    _touches.enqueue(id, phase, stagePoint.x, stagePoint.y, time);
}

void EventPump::wheel(Point stagePoint, float delta, float deltaX) {
    WheelEvent e(delta, stagePoint.x, stagePoint.y, deltaX);
    _stage.dispatchEvent(e);
}

// Sends the code as it stands, without the shortcuts and the default button of deviceKey.
void EventPump::key(bool down, int keyCode) {
    KeyboardEvent e(down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP, keyCode);
    _stage.dispatchEvent(e);
}

void EventPump::deviceKey(bool down, int sdlKey, int sdlMods, double time) {
    const bool enter = sdlKey == SDLK_RETURN || sdlKey == SDLK_KP_ENTER;
    const bool alt = (sdlMods & KMOD_ALT) != 0;
    if (sdlKey == SDLK_F11 || (enter && alt)) {
        if (down && _handlers.toggleFullscreen) _handlers.toggleFullscreen();
        // Returns for the release as well, so the stage does not see half of a shortcut.
        return;
    }
    const int code = (sdlKey == SDLK_ESCAPE || sdlKey == SDLK_AC_BACK) ? KeyboardEvent::KEY_BACK : sdlKey;
    KeyboardEvent e(down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP, code);
    _stage.dispatchEvent(e);
    // Space and Enter press the main button unless a listener took the key.
    if (down && (enter || sdlKey == SDLK_SPACE) && !e.isDefaultPrevented()) pressDefaultButton(time);
}

// Both halves of the tap carry the same time and the key's own id, so they do not mix with a mouse
// or finger touch under way. The point is the middle of the bounds: x = 100 with width 40 gives
// 120.
bool EventPump::pressDefaultButton(double time) {
    DisplayObject* button = DefaultButton::find(_stage);
    if (!button) return false;
    const Rectangle b = button->getBounds(nullptr);
    const float x = b.x + b.width / 2, y = b.y + b.height / 2;
    // Straight into the touch queue: the map art's device layer has nothing to do with keys.
    _touches.enqueue(KEY_PRESS_TOUCH_ID, TouchPhase::Began, x, y, time);
    _touches.enqueue(KEY_PRESS_TOUCH_ID, TouchPhase::Ended, x, y, time);
    return true;
}

void EventPump::pump(double time) {
    // Native layers need the pixel and the touch queue the stage point, so both are passed on.
    auto devicePointer = [&](int id, TouchPhase phase, Point device) {
        pointer(id, phase, _stage.deviceToStage(device), device, time);
    };
    // Handlers are optional, and calling an empty std::function would throw.
    auto call = [](const std::function<void()>& fn) {
        if (fn) fn();
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                call(_handlers.quit);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL can also report a finger as a mouse. Those copies are dropped, as the finger
                // events below already cover them; without this a finger would count twice.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                devicePointer(
                    0, e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                    deviceFromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // With no button down the mouse hovers; a finger never does.
                devicePointer(
                    0, (e.motion.state & SDL_BUTTON_LMASK) ? TouchPhase::Moved : TouchPhase::Hover,
                    deviceFromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const auto finger = static_cast<long long>(e.tfinger.fingerId);
                // Only a press may create an id, so a motion or release whose press was not seen
                // is ignored.
                int id = fingerId(finger, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                // SDL gives finger positions as fractions of the window, so 0.5 on a 1920 wide
                // output is pixel 960. The window size is not needed here.
                Point d{e.tfinger.x * _renderer.outputWidth(), e.tfinger.y * _renderer.outputHeight()};
                TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                         : TouchPhase::Moved;
                devicePointer(id, ph, d);
                if (e.type == SDL_FINGERUP) {
                    // Freed after the release has been passed on, because the id is needed for it;
                    // the next new finger may then take it.
                    std::erase_if(_fingers, [&](const auto& p) { return p.first == finger; });
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                // The position comes from SDL's current mouse state, in window coordinates like
                // the mouse events.
                SDL_GetMouseState(&mx, &my);
                Point p =
                    _stage.deviceToStage(deviceFromWindow(static_cast<float>(mx), static_cast<float>(my)));
                float delta = e.wheel.preciseY, deltaX = e.wheel.preciseX;
                // A flipped wheel reports opposite signs; negating both axes keeps the meaning of
                // delta the same on each system setting.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    delta = -delta;
                    deltaX = -deltaX;
                }
                wheel(p, delta, deltaX);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped: holding a key gives one KEY_DOWN, and holding Enter one
                // press of the default button.
                if (e.key.repeat) break;
                deviceKey(e.type == SDL_KEYDOWN, static_cast<int>(e.key.keysym.sym),
                          static_cast<int>(e.key.keysym.mod), time);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // One switch away can raise several of these, such as a minimise that also
                    // loses the focus, so the handler must bear repeated calls.
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (!_headless) call(_handlers.background);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (!_headless) call(_handlers.foreground);
                        break;
                    case SDL_WINDOWEVENT_LEAVE:
                        // The mouse is gone without a last motion event, so its hover has to be
                        // ended here.
                        _touches.enqueueHoverEnd(0, time);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        call(_handlers.resized);
                        break;
                    default:
                        break;
                }
                break;
            // These count in headless runs too. Both the "will" and the "did" event call the
            // handler, so it runs twice for one change.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                call(_handlers.background);
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                call(_handlers.foreground);
                break;
            case SDL_RENDER_DEVICE_RESET:
                Log::warning("Render device reset: textures are lost");
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
