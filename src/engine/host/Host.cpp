#include "engine/host/Host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Rng.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/NativeLayer.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/Stage.h"
#include "engine/host/ScriptRunner.h"
#include "engine/input/KeyboardEvent.h"
#include "engine/input/TouchProcessor.h"
#include "engine/input/WheelEvent.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSupport.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/ScreenNavigator.h"

namespace engine {

namespace {
// Interactive frames longer than this (a debugger stop, a slow load) count as this much.
constexpr double MAX_FRAME_TIME = 0.1;
// Headless runs without --seed still give the same run every time.
constexpr std::uint64_t DEFAULT_HEADLESS_SEED = 1;
constexpr int DEFAULT_WIDTH = 1024;
constexpr int DEFAULT_HEIGHT = 768;

bool effectivelyShown(const DisplayObject* d, bool needTouchable) {
    for (; d; d = d->parent()) {
        if (!d->visible() || d->alpha() <= 0) return false;
        if (needTouchable && !d->touchable()) return false;
    }
    return true;
}

template <class Pred>
DisplayObject* findFirst(DisplayObject* d, const Pred& pred) {
    if (!d) return nullptr;
    if (pred(d)) return d;
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(d)) {
        for (int i = 0; i < c->numChildren(); ++i) {
            if (DisplayObject* r = findFirst(c->getChildAt(i), pred)) return r;
        }
    }
    return nullptr;
}

std::string fmt(float v) {
    std::ostringstream s;
    s << std::round(v * 1000) / 1000;
    return s.str();
}

void dumpObject(const DisplayObject* d, int depth, std::ostringstream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << d->className() << " name=\"" << d->name()
        << "\" x=" << fmt(d->x()) << " y=" << fmt(d->y()) << " scaleX=" << fmt(d->scaleX())
        << " scaleY=" << fmt(d->scaleY()) << " alpha=" << fmt(d->alpha())
        << " visible=" << (d->visible() ? "true" : "false") << "\n";
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(d)) {
        for (auto& child : c->children()) dumpObject(child.get(), depth + 1, out);
    }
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
    if (_options.headless) {
        // No display server and no sound device; tests and scripts run anywhere.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Leaving the screensaver alone keeps SDL from loading D-Bus, which has nothing to do here.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The software renderer draws straight into the window's own memory: no GL library is loaded.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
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
            Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
            if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (_options.headless) flags |= SDL_WINDOW_HIDDEN;
            _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, flags);
            if (!_window) throw std::runtime_error(std::string("Cannot open a window: ") + SDL_GetError());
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

    if (_options.seed) {
        Rng::seed(*_options.seed);
    } else if (_options.headless || _options.nullRenderer) {
        Rng::seed(DEFAULT_HEADLESS_SEED);
    } else {
        Rng::seed(static_cast<std::uint64_t>(std::time(nullptr)) ^ SDL_GetPerformanceCounter());
    }

    int ow = _renderer->outputWidth(), oh = _renderer->outputHeight();
    _stage = std::make_shared<Stage>(static_cast<float>(ow), static_cast<float>(oh));
    _stage->setViewport({0, 0, static_cast<float>(ow), static_cast<float>(oh)});
    _touches = std::make_unique<TouchProcessor>(*_stage);
    _ok = true;
}

void Host::shutdown() {
    if (_root) {
        _root->removeFromParent(true);
        _root.reset();
    }
    if (_stage) {
        _stage->dispose();
        _touches.reset();
        _stage.reset();
    }
    _providers.clear();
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
    _stage->setStageSize(width, height);
}

void Host::setRoot(std::shared_ptr<DisplayObject> root) {
    if (_root) _root->removeFromParent(true);
    _root = std::move(root);
    if (_root) _stage->addChild(_root);
}

int Host::run(const RootFactory& rootFactory) {
    if (!_ok) {
        std::cerr << "mundora: " << _error << "\n" << HostOptions::usage() << std::endl;
        return 2;
    }
    try {
        if (rootFactory) setRoot(rootFactory(*this));
    } catch (const std::exception& e) {
        std::cerr << "mundora: start-up failed: " << e.what() << std::endl;
        return 2;
    }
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

void Host::runInteractive() {
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!_quit) {
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = std::min(MAX_FRAME_TIME, (now - last) / freq);
        last = now;
        advanceFrame(dt);
        render(true);
        // Without vsync, do not spin faster than the frame rate.
        double spent = (SDL_GetPerformanceCounter() - now) / freq;
        double budget = 1.0 / _options.fps;
        if (spent < budget * 0.5) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000 * 0.9));
    }
}

void Host::advanceFrame(double seconds) {
    if (!_ok) return;
    if (seconds < 0) seconds = frameTime();
    pumpEvents();
    _touches->advance(_time);
    if (_runtime->virtualTime()) _runtime->advanceVirtualTime(seconds);
    _runtime->runDueTimers();
    _runtime->runFrameTasks();
    _stage->advanceTime(seconds);
    _time += seconds;
    ++_frameCount;
    if (_runtime->requestedExit()) _quit = true;
    if (!_options.headless && !_options.nullRenderer && !_options.script.empty()) render(true);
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
    if (!_sdlStarted) return;
    SDL_Event e;
    auto deviceFromWindow = [this](float wx, float wy) {
        int ww = 0, wh = 0;
        if (_window) SDL_GetWindowSize(_window, &ww, &wh);
        float sx = ww > 0 ? static_cast<float>(_renderer->outputWidth()) / ww : 1;
        float sy = wh > 0 ? static_cast<float>(_renderer->outputHeight()) / wh : 1;
        return Point{wx * sx, wy * sy};
    };
    // Touch ids stay small and stable: the lowest free one from 1 (0 is the mouse).
    auto fingerId = [this](SDL_FingerID f, bool create) {
        for (auto& [sdl, id] : _fingers) {
            if (sdl == static_cast<long long>(f)) return id;
        }
        if (!create) return -1;
        int id = 1;
        while (std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& p) { return p.second == id; }))
            ++id;
        _fingers.emplace_back(static_cast<long long>(f), id);
        return id;
    };
    auto pointer = [this](int id, TouchPhase phase, Point device) {
        if (phase == TouchPhase::Began || phase == TouchPhase::Ended) {
            auto layers = _stage->nativeLayers();
            for (auto& l : layers) {
                if (phase == TouchPhase::Began)
                    l->onDevicePointerDown(id, device.x, device.y);
                else
                    l->onDevicePointerUp(id, device.x, device.y);
            }
        }
        Point p = _stage->deviceToStage(device);
        _touches->enqueue(id, phase, p.x, p.y, _time);
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                _quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointer(0, e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                        deviceFromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                pointer(0, TouchPhase::Moved,
                        deviceFromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                Point d{e.tfinger.x * _renderer->outputWidth(), e.tfinger.y * _renderer->outputHeight()};
                TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                         : TouchPhase::Moved;
                pointer(id, ph, d);
                if (e.type == SDL_FINGERUP) {
                    std::erase_if(_fingers, [&](const auto& p) {
                        return p.first == static_cast<long long>(e.tfinger.fingerId);
                    });
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                Point p =
                    _stage->deviceToStage(deviceFromWindow(static_cast<float>(mx), static_cast<float>(my)));
                float delta = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
                wheel(p.x, p.y, delta);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                SDL_Keycode k = e.key.keysym.sym;
                int code =
                    (k == SDLK_ESCAPE || k == SDLK_AC_BACK) ? KeyboardEvent::KEY_BACK : static_cast<int>(k);
                KeyboardEvent ke(e.type == SDL_KEYDOWN ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP,
                                 code);
                _stage->dispatchEvent(ke);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (!_options.headless) background();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (!_options.headless) foreground();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        _stage->setViewport({0, 0, static_cast<float>(_renderer->outputWidth()),
                                             static_cast<float>(_renderer->outputHeight())});
                        _stage->dispatchEventWith(Event::RESIZE);
                        break;
                    }
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                background();
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                foreground();
                break;
            case SDL_RENDER_DEVICE_RESET:
                Log::warning("Render device reset: textures are lost");
                break;
            default:
                break;
        }
    }
}

void Host::render(bool present) {
    if (!_ok) return;
    Renderer& r = *_renderer;
    r.stats() = {};
    r.setRenderTarget(nullptr);
    r.clear(_stage->color(), 1);
    const Rectangle& vp = _stage->viewport();
    float sx = _stage->stageWidth() > 0 ? vp.width / _stage->stageWidth() : 1;
    float sy = _stage->stageHeight() > 0 ? vp.height / _stage->stageHeight() : 1;
    {
        RenderSupport support(r, Matrix::scaling(sx, sy).then(Matrix::translation(vp.x, vp.y)));
        _stage->render(support);
        support.finishBatch();
    }
    auto layers = _stage->nativeLayers();
    if (!layers.empty()) {
        RenderSupport native(r, Matrix{});
        for (auto& l : layers) l->renderNative(native);
        native.finishBatch();
    }
    if (present) r.present();
}

void Host::touchDown(int id, float x, float y) {
    Point d = _stage->stageToDevice({x, y});
    for (auto& l : std::vector(_stage->nativeLayers())) l->onDevicePointerDown(id, d.x, d.y);
    _touches->enqueue(id, TouchPhase::Began, x, y, _time);
}

void Host::touchMove(int id, float x, float y) {
    _touches->enqueue(id, TouchPhase::Moved, x, y, _time);
}

void Host::touchUp(int id, float x, float y) {
    Point d = _stage->stageToDevice({x, y});
    for (auto& l : std::vector(_stage->nativeLayers())) l->onDevicePointerUp(id, d.x, d.y);
    _touches->enqueue(id, TouchPhase::Ended, x, y, _time);
}

void Host::tap(float x, float y) {
    touchDown(0, x, y);
    advanceFrame();
    touchUp(0, x, y);
    advanceFrame();
}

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

void Host::wheel(float x, float y, float delta) {
    WheelEvent e(delta, x, y);
    _stage->dispatchEvent(e);
}

void Host::keyBack() {
    KeyboardEvent down(KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_BACK);
    _stage->dispatchEvent(down);
    KeyboardEvent up(KeyboardEvent::KEY_UP, KeyboardEvent::KEY_BACK);
    _stage->dispatchEvent(up);
}

void Host::background() {
    if (!_runtime->isActive()) return;
    _touches->cancelAll(_time);
    _runtime->setActive(false);
}

void Host::foreground() {
    _runtime->setActive(true);
}

DisplayObject* Host::findObject(const std::string& name) const {
    if (!_stage) return nullptr;
    return findFirst(_stage.get(),
                     [&](DisplayObject* d) { return d->name() == name && effectivelyShown(d, true); });
}

DisplayObject* Host::findVisibleObject(const std::string& name) const {
    if (!_stage) return nullptr;
    return findFirst(_stage.get(),
                     [&](DisplayObject* d) { return d->name() == name && effectivelyShown(d, false); });
}

DisplayObject* Host::findAnyObject(const std::string& name) const {
    if (!_stage) return nullptr;
    return findFirst(_stage.get(), [&](DisplayObject* d) { return d->name() == name; });
}

bool Host::tapObject(const std::string& name) {
    DisplayObject* d = findObject(name);
    if (!d) return false;
    Rectangle b = d->getBounds(nullptr);
    tap(b.x + b.width / 2, b.y + b.height / 2);
    return true;
}

int Host::addStateProvider(const std::string& key, StateProvider provider) {
    return addStateProvider(key, std::move(provider), LifetimeToken());
}

int Host::addStateProvider(const std::string& key, StateProvider provider, LifetimeToken owner) {
    std::erase_if(_providers, [](const Provider& p) { return !p.owner.alive(); });
    int id = _nextProvider++;
    _providers.push_back(Provider{id, key, std::move(provider), std::move(owner)});
    return id;
}

void Host::removeStateProvider(int id) {
    std::erase_if(_providers, [id](const Provider& p) { return p.id == id; });
}

nlohmann::json Host::state() const {
    nlohmann::json j = nlohmann::json::object();
    auto providers = _providers;  // a provider may register or remove others
    for (auto& p : providers) {
        if (!p.owner.alive()) continue;
        try {
            j[p.key] = p.fn ? p.fn() : nullptr;
        } catch (const std::exception& e) {
            j[p.key] = std::string("error: ") + e.what();
        }
    }
    if (!j.contains("screen")) {
        std::string id = activeScreenID();
        j["screen"] = id.empty() ? nlohmann::json(nullptr) : nlohmann::json(id);
    }
    return j;
}

std::string Host::activeScreenID() const {
    for (auto& p : _providers) {
        if (p.key != "screen" || !p.fn || !p.owner.alive()) continue;
        nlohmann::json v = p.fn();
        return v.is_string() ? v.get<std::string>() : "";
    }
    auto* nav = dynamic_cast<ScreenNavigator*>(findFirst(
        _stage.get(), [](DisplayObject* d) { return dynamic_cast<ScreenNavigator*>(d) != nullptr; }));
    return nav ? nav->activeScreenID() : "";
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

std::string Host::dumpTree() const {
    std::ostringstream out;
    if (_stage) dumpObject(_stage.get(), 0, out);
    return out.str();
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
