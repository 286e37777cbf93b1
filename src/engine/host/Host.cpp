#include "engine/host/Host.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/core/ResourceCounters.h"
#include "engine/core/Rng.h"
#include "engine/display/NativeLayer.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/Stage.h"
#include "engine/host/EventPump.h"
#include "engine/host/FixedStep.h"
#include "engine/host/ScriptRunner.h"
#include "engine/input/TouchProcessor.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Vertex.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
// Headless runs without --seed still give the same run every time.
constexpr std::uint64_t DEFAULT_HEADLESS_SEED = 1;
constexpr int DEFAULT_WIDTH = 1024;
constexpr int DEFAULT_HEIGHT = 768;
// The start-up line waits this long for the mixer to open (it opens off the UI thread).
constexpr long START_LINE_WAIT_FRAMES = 600;

double secondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

Host::Host(int argc, const char* const* argv) {
    std::string error;
    auto parsed = HostOptions::parse(argc, argv, error);
    if (!parsed) {
        _error = error;
        return;
    }
    _options = *parsed;
    // Help and version print and go: no SDL, no window.
    if (_options.help || _options.version) return;
    start();
}

Host::Host(HostOptions options) : _options(std::move(options)) {
    start();
}

Host::~Host() {
    shutdown();
}

void Host::start() {
    if (_options.fps < 1) _options.fps = 60;
#if defined(__GLIBC__)
    // The allocator gives every thread that allocates (the loader's workers, the renderer's own) an
    // arena that keeps what it once held: tens of megabytes at the world map. Two arenas hold the
    // same data; MALLOC_ARENA_MAX in the environment still decides when set.
    if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
    // Left to itself, the allocator raises its threshold for mapping a block on its own to the size of
    // the largest one freed, so after the first decoded picture the others come from the arenas and
    // stay resident once uploaded and freed: megabytes above what the game holds, through every load.
    // A fixed threshold maps each block of a megabyte or more (pictures, sounds) on its own and gives
    // it back to the system as soon as it is freed.
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    if (_options.headless) {
        // No display server and no sound device; tests and scripts run anywhere.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Leaving the screensaver alone keeps SDL from loading D-Bus, which has nothing to do here.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The software renderer draws straight into the window's own memory: no GL library is loaded.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // The desktop matches the window to its launcher by this name (X11 WM_CLASS, Wayland app id).
    if (_options.appId.empty()) _options.appId = HostOptions::buildAppId();
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", _options.appId.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", _options.appId.c_str(), 0);
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    Uint32 systems = SDL_INIT_EVENTS | SDL_INIT_TIMER | (_options.nullRenderer ? 0 : SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(systems) != 0) {
        _error = std::string("Cannot start SDL: ") + SDL_GetError();
        return;
    }
    _sdlStarted = true;

    int w = _options.screenWidth, h = _options.screenHeight;
    bool fullscreen = !_options.windowed && !_options.headless && !_options.nullRenderer;
    if (w <= 0 || h <= 0) {
        w = DEFAULT_WIDTH;
        h = DEFAULT_HEIGHT;
        SDL_DisplayMode mode;
        if (fullscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            w = mode.w;
            h = mode.h;
        }
    }

    try {
        if (_options.nullRenderer) {
            _renderer = std::make_unique<NullRenderer>(w, h);
        } else {
            // Resizable: a windowed game is resized like any window, the stage fitted into it.
            Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
            if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (_options.headless) flags |= SDL_WINDOW_HIDDEN;
            _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, flags);
            if (!_window) throw std::runtime_error(std::string("Cannot open a window: ") + SDL_GetError());
            setUpWindow(w, h, fullscreen);
            _renderer = std::make_unique<SdlRenderer>(_window, _options.headless, !_options.headless);
        }
    } catch (const std::exception& e) {
        _error = e.what();
        return;
    }
    Renderer::setCurrent(_renderer.get());

    RuntimeOptions ro;
    ro.screenWidth = w;
    ro.screenHeight = h;
    ro.language = _options.lang;
    ro.dataDir = _options.dataDir;
    ro.appDir = _options.appDir;
    ro.virtualTime = _options.headless || !_options.script.empty() || _options.nullRenderer;
    ro.headless = _options.headless || _options.nullRenderer;
    _runtime = std::make_unique<Runtime>(ro);
    setWindowIcon();

    if (_options.seed) {
        Rng::seed(*_options.seed);
    } else if (_options.headless || _options.nullRenderer) {
        Rng::seed(DEFAULT_HEADLESS_SEED);
    } else {
        Rng::seed(static_cast<std::uint64_t>(std::time(nullptr)) ^ SDL_GetPerformanceCounter());
    }

    int ow = _renderer->outputWidth(), oh = _renderer->outputHeight();
    _stage = std::make_shared<Stage>(static_cast<float>(ow), static_cast<float>(oh));
    _stage->fitViewport(static_cast<float>(ow), static_cast<float>(oh));
    _touches = std::make_unique<TouchProcessor>(*_stage);
    _events = std::make_unique<EventPump>(*_stage, *_touches, *_renderer, _window, _options.headless,
                                          EventPump::Handlers{.quit = [this] { _quit = true; },
                                                              .background = [this] { background(); },
                                                              .foreground = [this] { foreground(); },
                                                              .toggleFullscreen = [this] { toggleFullscreen(); },
                                                              .resized = [this] { outputResized(); }});
    _inspector.setStage(_stage.get());
    addStateProvider("window", [this] { return windowState(); });
    _ok = true;
}

void Host::shutdown() {
    if (_root) {
        _root->removeFromParent(true);
        _root.reset();
    }
    if (_stage) {
        _stage->dispose();
        _events.reset();
        _touches.reset();
        _inspector.setStage(nullptr);
        _stage.reset();
    }
    _inspector.clearStateProviders();
    _runtime.reset();
    if (Renderer::current() == _renderer.get()) Renderer::setCurrent(nullptr);
    _renderer.reset();
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER | (_options.nullRenderer ? 0 : SDL_INIT_VIDEO));
        _sdlStarted = false;
    }
}

void Host::setStageSize(float width, float height) {
    if (!_stage) return;
    // The viewport first, so that the stage's RESIZE listeners see where it now lies.
    _stage->setViewport(Stage::showAll(width, height, static_cast<float>(_renderer->outputWidth()),
                                       static_cast<float>(_renderer->outputHeight())));
    _stage->setStageSize(width, height);
}

void Host::setRoot(std::shared_ptr<DisplayObject> root) {
    if (_root) _root->removeFromParent(true);
    _root = std::move(root);
    if (_root) _stage->addChild(_root);
}

int Host::run(const RootFactory& rootFactory) {
    if (_options.help) {
        std::cout << HostOptions::helpText() << std::flush;
        return 0;
    }
    if (_options.version) {
        std::cout << HostOptions::versionText() << std::endl;
        return 0;
    }
    if (!_ok) {
        std::cerr << "mundora: " << _error << "\n"
                  << HostOptions::usage() << "\n'mundora --help' lists what each option does." << std::endl;
        return 2;
    }
    try {
        if (rootFactory) setRoot(rootFactory(*this));
    } catch (const std::exception& e) {
        std::cerr << "mundora: start-up failed: " << e.what() << std::endl;
        return 2;
    }
    // The frame report goes out however the run ends (a script's end or quit, the window closed).
    struct Report {
        Host& host;
        ~Report() {
            if (host._options.stats) std::cerr << host._frameStats.report() << std::flush;
        }
    } report{*this};
    if (!_options.script.empty()) {
        if (_options.script == "-") return runScript(std::cin, "stdin", std::cout, std::cerr);
        std::error_code ec;
        std::ifstream in;
        // A directory opens as a stream that reads nothing; it is no script either.
        if (!std::filesystem::is_directory(_options.script, ec)) in.open(_options.script);
        if (!in.is_open() || !in) {
            std::cerr << "mundora: cannot read script " << _options.script << std::endl;
            return 2;
        }
        const int code = runScript(in, _options.script, std::cout, std::cerr);
        if (in.bad()) {
            std::cerr << "mundora: cannot read script " << _options.script << std::endl;
            return 2;
        }
        return code;
    }
    try {
        if (_options.headless || _options.nullRenderer)
            advanceFrame();
        else
            runInteractive();
    } catch (const std::exception& e) {
        std::cerr << "mundora: stopped by an error: " << e.what() << std::endl;
        return 3;
    }
    return _runtime->requestedExit();
}

bool Host::windowShown() const {
    if (!_window) return true;
    return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void Host::recordFrame(double updateSeconds, double drawSeconds, bool changed, bool drawn) {
    FrameStats::Frame f;
    f.updateSeconds = updateSeconds;
    f.drawSeconds = drawSeconds;
    f.changed = changed;
    f.drawn = drawn;
    if (drawn) {
        f.drawCalls = _renderer->stats().drawCalls;
        f.quads = _renderer->stats().triangles / 2;
    }
    f.textureBytes = ResourceCounters::textureBytes();
    f.soundBytes = ResourceCounters::soundBytes();
    _frameStats.record(_inspector.activeScreenID(), f);
    if (!_startLineLogged) logStartLine();
}

std::string Host::rendererDescription() const {
    return _renderer ? _renderer->description() : "none";
}

void Host::logStartLine() {
    const auto audio = ResourceCounters::audioDriver();
    if (!audio && _frameCount < START_LINE_WAIT_FRAMES) return;
    _startLineLogged = true;
    Log::info(
        "Renderer: " + rendererDescription() + "; audio: " +
        (audio ? (audio->empty() ? std::string("none (no mixer)") : *audio) : std::string("not opened")));
}

nlohmann::json Host::stats() const {
    nlohmann::json j = _frameStats.toJson();
    j["renderer"] = rendererDescription();
    const auto audio = ResourceCounters::audioDriver();
    j["audio"] = audio ? nlohmann::json(*audio) : nlohmann::json(nullptr);
    j["textureBytes"] = ResourceCounters::textureBytes();
    j["soundBytes"] = ResourceCounters::soundBytes();
    return j;
}

void Host::runInteractive() {
    FixedStep steps;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // The first picture is drawn whatever the flag says.
    Redraw::request();
    while (!_quit) {
        Uint64 now = SDL_GetPerformanceCounter();
        const double dt = (now - last) / freq;
        last = now;
        pumpEvents();
        const int n = steps.advance(dt);
        for (int i = 0; i < n && !_quit; ++i) step(steps.step());
        const double update = secondsSince(now);
        // Nothing is drawn in the background (the display framework is stopped), while the window is
        // hidden or minimised, or when nothing visible changed since the picture on screen.
        const Uint64 drawStart = SDL_GetPerformanceCounter();
        const bool shown = _runtime->isActive() && windowShown();
        // While nothing shows, a change waits (the flag stays up) for the window to come back.
        const bool changed = shown ? Redraw::take() : Redraw::requested();
        const bool drawn = shown && changed;
        if (drawn) render(true);
        recordFrame(update, drawn ? secondsSince(drawStart) : 0, changed, drawn);
        // Sleep until the next step is due: a frame drawn with vsync has waited at the present
        // already; without vsync, or when nothing was drawn, the loop would otherwise spin.
        const double wait = 1.0 / _options.fps - secondsSince(now);
        if (wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

void Host::advanceFrame(double seconds) {
    if (!_ok) return;
    if (seconds < 0) seconds = frameTime();
    const Uint64 start = SDL_GetPerformanceCounter();
    pumpEvents();
    step(seconds);
    const double update = secondsSince(start);
    const Uint64 drawStart = SDL_GetPerformanceCounter();
    // A script run in a window shows its frames as they run, only those that changed something;
    // headless runs draw only for screenshots but count the frames that changed all the same.
    const bool window = !_options.headless && !_options.nullRenderer && !_options.script.empty();
    const bool shown = _runtime->isActive() && windowShown();
    const bool changed = !window || shown ? Redraw::take() : Redraw::requested();
    const bool drawn = window && shown && changed;
    if (drawn) render(true);
    recordFrame(update, drawn ? secondsSince(drawStart) : 0, changed, drawn);
}

void Host::step(double seconds) {
    _touches->advance(_time);
    if (_runtime->virtualTime()) _runtime->advanceVirtualTime(seconds);
    _runtime->runDueTimers();
    _runtime->runFrameTasks();
    // In the background the display tree stands still: no tween, fade or per-frame count advances.
    if (_runtime->isActive()) _stage->advanceTime(seconds);
    _time += seconds;
    ++_frameCount;
    if (_runtime->requestedExit()) _quit = true;
}

void Host::advanceFrames(int count) {
    for (int i = 0; i < count && !_quit; ++i) advanceFrame();
}

int Host::framesFor(double seconds) const {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > MAX_DURATION_SECONDS)
        throw std::invalid_argument("a span of time from 0 to " + std::to_string(MAX_DURATION_SECONDS) +
                                    " seconds, got " + std::to_string(seconds));
    return static_cast<int>(std::ceil(seconds * _options.fps - 1e-6));
}

void Host::advanceTime(double seconds) {
    advanceFrames(framesFor(seconds));
}

void Host::pumpEvents() {
    if (!_sdlStarted || !_events) return;
    // Any event (input, a window shown, exposed or resized) may change the picture or need it again.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Redraw::request();
    _events->pump(_time);
}

void Host::render(bool present) {
    if (!_ok) return;
    Renderer& r = *_renderer;
    r.stats() = {};
    r.setRenderTarget(nullptr);
    const Rectangle& vp = _stage->viewport();
    const Rectangle output{0, 0, static_cast<float>(r.outputWidth()), static_cast<float>(r.outputHeight())};
    // Letterboxed, the output is the bars' colour and the stage's own colour lies under the stage;
    // everything is clipped to the viewport, so nothing of the stage reaches the bars.
    const bool letterboxed = vp != output;
    r.clear(letterboxed ? _stage->letterboxColor() : _stage->color(), 1);
    const float stageW = _stage->stageWidth(), stageH = _stage->stageHeight();
    float sx = stageW > 0 ? vp.width / stageW : 1;
    float sy = stageH > 0 ? vp.height / stageH : 1;
    {
        RenderSupport support(r, Matrix::scaling(sx, sy).then(Matrix::translation(vp.x, vp.y)));
        if (letterboxed) {
            support.pushClipRect({0, 0, stageW, stageH});
            const std::uint32_t c = _stage->color();
            Vertex q[4];
            const float xs[4] = {0, stageW, 0, stageW}, ys[4] = {0, 0, stageH, stageH};
            for (int i = 0; i < 4; ++i) {
                q[i].x = xs[i];
                q[i].y = ys[i];
                q[i].r = static_cast<std::uint8_t>((c >> 16) & 0xff);
                q[i].g = static_cast<std::uint8_t>((c >> 8) & 0xff);
                q[i].b = static_cast<std::uint8_t>(c & 0xff);
            }
            support.batchQuad(q, nullptr);
        }
        _stage->render(support);
        support.finishBatch();
        if (letterboxed) support.popClipRect();
    }
    auto layers = _stage->nativeLayers();
    if (!layers.empty()) {
        RenderSupport native(r, Matrix{});
        if (letterboxed) native.pushClipRect(vp);
        for (auto& l : layers) l->renderNative(native);
        native.finishBatch();
        if (letterboxed) native.popClipRect();
    }
    if (present) r.present();
}

int Host::addStateProvider(const std::string& key, StateProvider provider) {
    return addStateProvider(key, std::move(provider), _lifetime.token());
}

nlohmann::json Host::state() const {
    return _inspector.state();
}

std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> Host::capture() {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> out(nullptr, SDL_FreeSurface);
    if (!_ok) return out;
    render(false);
    if (!_renderer->producesPixels()) return out;
    out.reset(_renderer->readPixels().release());
    return out;
}

bool Host::screenshot(const std::string& path) {
    if (!_ok) return false;
    if (!_renderer->producesPixels()) {
        Log::error("Cannot save " + path + ": this renderer draws nothing");
        return false;
    }
    render(false);
    SurfacePtr pixels = _renderer->readPixels();
    return RenderTexture::savePng(pixels.get(), path);
}

int Host::runScript(std::istream& in, const std::string& sourceName, std::ostream& out, std::ostream& err) {
    ScriptRunner runner(*this, out, err);
    return runner.run(in, sourceName);
}

int Host::runScriptText(const std::string& text, std::ostream& out, std::ostream& err) {
    std::istringstream in(text);
    return runScript(in, "script", out, err);
}

}  // namespace engine
