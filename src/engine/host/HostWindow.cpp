// The desktop window: full screen and windowed, the windowed size, resizing, the stage fitted into
// whatever size the window has, the window's icon, and the device events tests inject (keys, close).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
// The smallest window the player can make: the stage's texts stay readable.
constexpr int MIN_WINDOW_WIDTH = 320;
constexpr int MIN_WINDOW_HEIGHT = 240;
// A window made from full screen takes this share of the display each way.
constexpr double WINDOWED_SHARE = 0.75;
constexpr int MAX_WINDOW_SIDE = 16384;
// The window's icon, in the application directory.
constexpr const char* WINDOW_ICON = "icons/mundora.png";
}  // namespace

void Host::setUpWindow(int width, int height, bool fullscreen) {
    if (!_window) return;
    _windowedWidth = width;
    _windowedHeight = height;
    if (fullscreen && _options.screenWidth <= 0) {
        // Started full screen on the display's size: a window is three quarters of it, same shape.
        _windowedWidth = std::max(MIN_WINDOW_WIDTH, static_cast<int>(width * WINDOWED_SHARE + 0.5));
        _windowedHeight = std::max(MIN_WINDOW_HEIGHT, static_cast<int>(height * WINDOWED_SHARE + 0.5));
    }
    if (_options.headless) return;
    SDL_SetWindowMinimumSize(_window, std::min(MIN_WINDOW_WIDTH, width), std::min(MIN_WINDOW_HEIGHT, height));
}

void Host::setWindowIcon() {
    if (!_window || _options.headless || !_runtime) return;
    const std::string path = _runtime->appDir() + WINDOW_ICON;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;  // the desktop's launcher icon stands in
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) {
        Log::warning("Window: cannot read the icon " + path + ": " + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(_window, icon);
    SDL_FreeSurface(icon);
}

bool Host::fullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Host::setFullscreen(bool on) {
    if (!_window || on == fullscreen()) return;
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warning(std::string("Cannot switch full screen ") + (on ? "on" : "off") + ": " + SDL_GetError());
        return;
    }
    if (!on && _windowedWidth > 0 && _windowedHeight > 0) {
        SDL_SetWindowSize(_window, _windowedWidth, _windowedHeight);
        SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    Log::info(std::string("Window: ") + (on ? "full screen" : "windowed"));
    // The size events follow; the stage is fitted at once so that this frame draws right.
    outputResized();
}

std::pair<int, int> Host::windowSize() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

void Host::resizeWindow(int width, int height) {
    if (!_window) return;
    width = std::clamp(width, 16, MAX_WINDOW_SIDE);
    height = std::clamp(height, 16, MAX_WINDOW_SIDE);
    if (fullscreen()) SDL_SetWindowFullscreen(_window, 0);
    SDL_SetWindowSize(_window, width, height);
}

void Host::outputResized() {
    if (!_ok || !_stage || !_renderer) return;
    const int ow = _renderer->outputWidth(), oh = _renderer->outputHeight();
    if (ow <= 0 || oh <= 0) return;  // minimised
    // The size the player gives a window is the one it gets back after full screen.
    if (_window && !fullscreen()) {
        const auto [w, h] = windowSize();
        if (w > 0 && h > 0) {
            _windowedWidth = w;
            _windowedHeight = h;
        }
    }
    const Rectangle before = _stage->viewport();
    _stage->fitViewport(static_cast<float>(ow), static_cast<float>(oh));
    if (_stage->viewport() != before) _stage->dispatchEventWith(Event::RESIZE);
}

nlohmann::json Host::windowState() const {
    const auto [w, h] = windowSize();
    nlohmann::json viewport = nullptr;
    if (_stage) {
        const Rectangle& vp = _stage->viewport();
        viewport = {{"x", vp.x}, {"y", vp.y}, {"width", vp.width}, {"height", vp.height}};
    }
    const char* title = _window ? SDL_GetWindowTitle(_window) : "";
    return {{"fullscreen", fullscreen()}, {"width", w}, {"height", h}, {"title", title ? title : ""},
            {"viewport", viewport}};
}

void Host::pressKey(int sdlKey, int sdlMods) {
    if (!_sdlStarted) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.windowID = _window ? SDL_GetWindowID(_window) : 0;
    e.key.keysym.sym = sdlKey;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
    e.key.keysym.mod = static_cast<Uint16>(sdlMods);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void Host::closeWindow() {
    if (!_sdlStarted) return;
    // What SDL sends when the player closes the last window.
    if (_window) {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = SDL_GetWindowID(_window);
        SDL_PushEvent(&close);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace engine
