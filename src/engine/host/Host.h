#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Lifetime.h"
#include "engine/host/FrameStats.h"
#include "engine/host/HostOptions.h"
#include "engine/host/Inspector.h"

struct SDL_Surface;
struct SDL_Window;

namespace engine {

class DisplayObject;
class EventPump;
class Renderer;
class Runtime;
class Stage;
class TouchProcessor;

/// Runs the game: SDL, window (or none when headless), renderer, runtime, stage and the frame loop.
/// The same object is the C++ API of scenario tests and the engine of the script language.
///
/// Each frame: SDL events -> input (native layers first) -> due timers -> frame tasks -> the safe point
/// (deferred actions such as screen switches) -> stage clock -> ENTER_FRAME -> render. Interactive runs
/// advance the game in fixed steps of 1/60 s, as many as the measured time holds (FixedStep), and draw
/// a frame only when something visible changed since the last picture (engine::Redraw), and never
/// while the window is hidden or minimised; while the application is in the background (runtime
/// inactive) the stage clock, ENTER_FRAME and rendering are skipped; headless runs use one step of
/// 1/fps seconds of virtual time a frame and draw only when a screenshot is asked for.
///
///     engine::Host host(argc, argv);
///     return host.run([](engine::Host& h) { return std::make_shared<Game>(h); });
class Host {
public:
    using RootFactory = std::function<std::shared_ptr<DisplayObject>(Host&)>;
    using StateProvider = Inspector::StateProvider;
    /// The longest span of game time one call may advance (a day): longer or not finite spans are
    /// refused (std::invalid_argument; a bad command in scripts).
    static constexpr double MAX_DURATION_SECONDS = 86400;

    /// Parses the command line; a bad option makes run() print the usage and return 2.
    Host(int argc, const char* const* argv);
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// Creates the root, adds it to the stage, then runs the script (exit code of the script) or the
    /// interactive loop until quit (0). Returns 2 on bad options, an unreadable script or a start-up
    /// failure, the runtime's requested exit code when the game asked to stop (Runtime::requestExit),
    /// 3 when the game threw.
    int run(const RootFactory& rootFactory);
    /// Whether start-up succeeded (options valid, SDL and renderer up).
    bool ok() const { return _ok; }
    const std::string& error() const { return _error; }

    const HostOptions& options() const { return _options; }
    Stage& stage() { return *_stage; }
    Runtime& runtime() { return *_runtime; }
    Renderer& renderer() { return *_renderer; }
    TouchProcessor& touchProcessor() { return *_touches; }
    SDL_Window* window() const { return _window; }

    /// Sets the logical stage size and fits it into the output (showAll: never stretched; the room
    /// left over is the stage's letterbox colour).
    void setStageSize(float width, float height);

    // --- the window (src/engine/host/HostWindow.cpp) ---
    /// Whether the window is full screen (false without a window).
    bool fullscreen() const;
    /// Full screen on the window's display, or a window of the windowed size (the last size the player
    /// gave it, else --screen, else three quarters of the display); the stage is fitted again.
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    /// The window's size in screen coordinates; {0, 0} without a window.
    std::pair<int, int> windowSize() const;
    /// Resizes the window as the player would (leaving full screen first); its size event refits the
    /// stage at the next frame. Sizes are clamped to 16..16384.
    void resizeWindow(int width, int height);
    /// Fits the stage into the output's current size and tells the display tree (Event::RESIZE).
    void outputResized();
    /// `dump state`'s "window": {fullscreen, width, height, title, viewport {x, y, width, height}}.
    nlohmann::json windowState() const;
    /// Adds the root object to the stage (replacing a previous root, which is disposed).
    void setRoot(std::shared_ptr<DisplayObject> root);
    DisplayObject* root() const { return _root.get(); }

    // --- time ---
    /// One frame of `1/fps` seconds (or `seconds` when given): SDL events, then one step of the game.
    void advanceFrame(double seconds = -1);
    void advanceFrames(int count);
    /// Advances whole frames until `seconds` have passed.
    void advanceTime(double seconds);
    /// Seconds of (virtual) time run so far.
    double time() const { return _time; }
    double frameTime() const { return 1.0 / _options.fps; }
    long frameCount() const { return _frameCount; }

    // --- input (stage units; applied at the next frame) ---
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    /// The mouse moving to (x, y) with no button down (a hover on what is under it), and leaving.
    void hover(float x, float y);
    void hoverEnd();
    /// Touch began, one frame, touch ended, one frame.
    void tap(float x, float y);
    /// One finger from (x1, y1) to (x2, y2) over `seconds`, one move per frame.
    void drag(float x1, float y1, float x2, float y2, double seconds);
    /// Two fingers about (x, y) on a horizontal line, their distance going from -> to over `seconds`.
    void pinch(float x, float y, float from, float to, double seconds);
    /// A wheel turn at (x, y): `delta` > 0 up, `deltaX` > 0 to the right (a touch pad swiped sideways).
    void wheel(float x, float y, float delta, float deltaX = 0);
    void keyBack();
    /// A key pressed and released on the device, as SDL names it (SDLK_F11, SDLK_RETURN with KMOD_ALT,
    /// SDLK_SPACE...): the events go through SDL's queue and are handled at the next frame, exactly as
    /// the keyboard's own.
    void pressKey(int sdlKey, int sdlMods = 0);
    /// The player closes the window (SDL's close and quit events, at the next frame): the run ends.
    void closeWindow();
    /// App to the background / foreground (runtime DEACTIVATE / ACTIVATE; touches are cancelled).
    void background();
    void foreground();

    // --- inspection (see Inspector) ---
    DisplayObject* findObject(const std::string& name) const { return _inspector.findObject(name); }
    DisplayObject* findVisibleObject(const std::string& name) const {
        return _inspector.findVisibleObject(name);
    }
    DisplayObject* findAnyObject(const std::string& name) const { return _inspector.findAnyObject(name); }
    /// Taps the centre of findObject(name); false when there is none.
    bool tapObject(const std::string& name);
    /// Registers a part of `dump state` under a key, for as long as the host runs or until
    /// removeStateProvider(id).
    int addStateProvider(const std::string& key, StateProvider provider);
    /// The same, dropped once `owner` dies (a level or screen registering itself: pass its lifetime()).
    int addStateProvider(const std::string& key, StateProvider provider, LifetimeToken owner) {
        return _inspector.addStateProvider(key, std::move(provider), std::move(owner));
    }
    void removeStateProvider(int id) { _inspector.removeStateProvider(id); }
    nlohmann::json state() const;
    std::string activeScreenID() const { return _inspector.activeScreenID(); }
    /// Draws a frame and returns its pixels (RGBA32); nullptr under the null renderer.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> capture();
    /// Draws a frame and saves it as PNG; false (and a log line) on failure.
    bool screenshot(const std::string& path);
    std::string dumpTree() const { return _inspector.dumpTree(); }
    /// The frame report so far (`dump stats`, --stats): per screen, frames, update and draw times,
    /// draw calls and quads per drawn frame, texture and sound bytes held; with the renderer, the
    /// audio driver and the bytes held now.
    nlohmann::json stats() const;
    const FrameStats& frameStats() const { return _frameStats; }
    /// The renderer as the start-up line names it: "opengl (accelerated, vsync on)".
    std::string rendererDescription() const;

    // --- scripts ---
    /// Runs script lines; returns the exit code (0 ok, 1 failed expect or time-out, 2 bad command).
    /// Messages go to `err`, dumps to `out`.
    int runScript(std::istream& in, const std::string& sourceName, std::ostream& out, std::ostream& err);
    int runScriptText(const std::string& text, std::ostream& out, std::ostream& err);
    bool quitRequested() const { return _quit; }
    void requestQuit() { _quit = true; }

private:
    void start();
    void shutdown();
    void pumpEvents();
    /// One step of the game: touches, virtual time, timers, frame tasks, then the stage (safe point,
    /// clocks, ENTER_FRAME).
    void step(double seconds);
    void render(bool present);
    void runInteractive();
    /// Whether the window can be seen (not hidden, not minimised); always true without a window.
    bool windowShown() const;
    void recordFrame(double updateSeconds, double drawSeconds, bool changed, bool drawn);
    /// Logs the line naming the renderer and the audio driver, once the mixer has opened (or after
    /// START_LINE_WAIT_FRAMES frames without it).
    void logStartLine();
    int framesFor(double seconds) const;

    HostOptions _options;
    bool _ok = false;
    bool _sdlStarted = false;
    std::string _error;
    SDL_Window* _window = nullptr;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<Runtime> _runtime;
    std::shared_ptr<Stage> _stage;
    std::unique_ptr<TouchProcessor> _touches;
    std::unique_ptr<EventPump> _events;
    std::shared_ptr<DisplayObject> _root;
    Inspector _inspector;
    /// Set up the window after it opens: minimum size, windowed size, icon.
    void setUpWindow(int width, int height, bool fullscreen);
    /// The window's icon from the application directory (none headless or when the file is missing).
    void setWindowIcon();

    double _time = 0;
    long _frameCount = 0;
    int _windowedWidth = 0;
    int _windowedHeight = 0;
    bool _quit = false;
    bool _startLineLogged = false;
    FrameStats _frameStats;
    Lifetime _lifetime;
};

}  // namespace engine
