#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Point.h"
#include "engine/input/Touch.h"

struct SDL_Window;

namespace engine {

class Renderer;
class Stage;
class TouchProcessor;

/// Turns SDL's events into the game's input, once a frame: pointer presses and releases go to the
/// stage's native layers (device pixels) and then into the touch queue (stage units), the mouse moving
/// with no button down as a hover (ended when it leaves the window); wheel and keys
/// are dispatched on the stage at once (Escape and the Android back key as KEY_BACK); window and app
/// life events become the host's background / foreground and quit. The desktop keys: F11 and
/// Alt+Enter switch between full screen and a window (the stage never sees them); Space and Enter,
/// when no listener of the stage's KEY_DOWN prevents the default, press the DefaultButton. A new
/// window size refits the stage (the host's `resized`).
class EventPump {
public:
    struct Handlers {
        std::function<void()> quit;
        std::function<void()> background;
        std::function<void()> foreground;
        /// F11 or Alt+Enter.
        std::function<void()> toggleFullscreen;
        /// The window's drawable size changed.
        std::function<void()> resized;
    };
    /// The touch id of a key's press on the default button (the mouse is 0, fingers from 1).
    static constexpr int KEY_PRESS_TOUCH_ID = 1000;

    /// `window` may be null (null renderer). Headless runs ignore window focus changes, which an
    /// offscreen window reports at random.
    EventPump(Stage& stage, TouchProcessor& touches, Renderer& renderer, SDL_Window* window, bool headless,
              Handlers handlers);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    /// Handles every pending SDL event; `time` stamps the touches (seconds of the run).
    void pump(double time);

    /// One pointer change, given at both scales: native layers see presses and releases first, then
    /// the touch queue gets the change.
    void pointer(int id, TouchPhase phase, Point stagePoint, Point devicePoint, double time);
    /// The wheel at a stage point (delta > 0 scrolls up / zooms in).
    void wheel(Point stagePoint, float delta, float deltaX = 0);
    /// A key press or release (KeyboardEvent key code).
    void key(bool down, int keyCode);
    /// A key of the device as SDL names it, with its modifiers (SDL_Keymod): the desktop keys above,
    /// Escape as the back key, and any other key dispatched as it is. `time` stamps a default
    /// button's press.
    void deviceKey(bool down, int sdlKey, int sdlMods, double time);
    /// Taps the default button's centre (a press and a release in the next touch batch); false when
    /// there is none to press.
    bool pressDefaultButton(double time);

private:
    Point deviceFromWindow(float wx, float wy) const;
    int fingerId(long long sdlFinger, bool create);

    Stage& _stage;
    TouchProcessor& _touches;
    Renderer& _renderer;
    SDL_Window* _window;
    bool _headless;
    Handlers _handlers;
    std::vector<std::pair<long long, int>> _fingers;  // SDL finger id -> our touch id
};

}  // namespace engine
