/*
 * Settles screen size, language and directories once in the constructor, then offers them, with
 * time, timers and frame tasks, through one global pointer. In a frame, runDueTimers() comes
 * before runFrameTasks(). Timers enter and leave _timers themselves, and the list holds plain
 * pointers; frame tasks are stored here and end with their owner token. Both steps are written so
 * that callbacks may add or remove entries while they run.
 */
#include "engine/runtime/Runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/runtime/AppDirectory.h"
#include "engine/runtime/Timer.h"

#ifndef MUNDORA_VERSION
#define MUNDORA_VERSION "0.0.0"
#endif

namespace engine {

namespace {
Runtime* g_current = nullptr;
// Several intervals of a short timer may pass in one long frame; they fire, but boundedly.
constexpr int MAX_TIMER_FIRES_PER_FRAME = 1000;

std::string withSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

Runtime::Runtime(RuntimeOptions options) : _options(std::move(options)) {
    _startTicks = SDL_GetTicks64();
    // Both sizes must be positive or the pair is ignored; without a usable display the 1024x768
    // from the header stays.
    if (_options.screenWidth > 0 && _options.screenHeight > 0) {
        _screenWidth = _options.screenWidth;
        _screenHeight = _options.screenHeight;
    } else if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            _screenWidth = mode.w;
            _screenHeight = mode.h;
        }
    }

    if (!_options.language.empty()) {
        _language = _options.language;
    } else {
        if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
            if (locales[0].language)
                _language = languageCode(locales[0].language, locales[0].country ? locales[0].country : "");
            SDL_free(locales);
        }
        // Still empty only when SDL named no language, because languageCode() turns an empty one
        // into "en".
        if (_language.empty()) {
            const char* lang = std::getenv("LANG");
            _language = languageFromPosixLocale(lang ? lang : "");
        }
    }

    if (!_options.appDir.empty()) {
        _appDir = withSlash(_options.appDir);
    } else if (char* base = SDL_GetBasePath()) {
        _appDir = AppDirectory::find(base);
        SDL_free(base);
    } else {
        _appDir = AppDirectory::find("");
    }

    if (!_options.dataDir.empty()) {
        _dataDir = withSlash(_options.dataDir);
    } else {
        // An environment variable that is set but empty counts as unset. The last fallback builds
        // on _appDir, so that must be settled first.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg) {
            _dataDir = withSlash(xdg) + "mundora/";
        } else if (home && *home) {
            _dataDir = withSlash(home) + ".local/share/mundora/";
        } else {
            _dataDir = _appDir + "data-user/";
        }
    }
    // Set last, so a constructor that throws leaves the previous current runtime in place.
    g_current = this;
}

Runtime::~Runtime() {
    // Timers may outlive the runtime: clearing _runtime keeps ~Timer() and stop() from calling
    // into a destroyed object.
    for (Timer* t : _timers) {
        t->_running = false;
        t->_runtime = nullptr;
    }
    if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::instance() {
    if (!g_current) throw std::logic_error("No Runtime: the host creates it at start-up");
    return *g_current;
}

Runtime* Runtime::current() {
    return g_current;
}

std::string Runtime::platform() const {
    return SDL_GetPlatform();
}

std::string Runtime::manufacturer() const {
    return platform() + " Mundora";
}

std::string Runtime::appVersion() {
    return MUNDORA_VERSION;
}

bool Runtime::openURL(const std::string& url) {
    // Only web addresses: a file: or custom-scheme URL could launch local programs.
    std::string l = lower(url.substr(0, 8));
    bool web = l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
    // The cast keeps UTF-8 bytes above 0x7F from turning negative, and so being refused, where
    // char is signed.
    bool clean =
        std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!web || !clean || url.size() <= 8) {
        Log::warning("openURL refused: " + url);
        return false;
    }
    // Recorded before the attempt, so lastOpenedURL() also names an address that SDL failed to
    // open; a refused one leaves it unchanged.
    _lastURL = url;
    Log::info("openURL " + url);
    if (_options.headless) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::warning(std::string("openURL failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

double Runtime::millisecondsSinceStart() const {
    if (_options.virtualTime) return _virtualMs;
    return static_cast<double>(SDL_GetTicks64() - _startTicks);
}

void Runtime::setActive(bool active) {
    if (active == _active) return;
    // Set before the dispatch so that listeners calling isActive() see the new state.
    _active = active;
    dispatchEventWith(active ? Event::ACTIVATE : Event::DEACTIVATE);
}

void Runtime::requestExit(int exitCode) {
    // 0 stands for no request, so passing 0 changes nothing.
    if (_requestedExit == 0) _requestedExit = exitCode;
}

int Runtime::addFrameTask(std::function<void()> task, LifetimeToken owner) {
    int id = _nextTask++;
    _tasks.push_back(Task{id, std::move(task), std::move(owner)});
    return id;
}

void Runtime::removeFrameTask(int id) {
    for (auto& t : _tasks) {
        // Only emptied: erasing here would shift the entries under a runFrameTasks() loop in
        // progress. That function drops emptied entries after its loop.
        if (t.id == id) t.fn = nullptr;
    }
}

int Runtime::frameTaskCount() const {
    return static_cast<int>(
        std::count_if(_tasks.begin(), _tasks.end(), [](const Task& t) { return t.fn && t.owner.alive(); }));
}

int Runtime::runningTimerCount() const {
    return static_cast<int>(
        std::count_if(_timers.begin(), _timers.end(), [](const Timer* t) { return t->running(); }));
}

void Runtime::runFrameTasks() {
    // Tasks added by a running task lie beyond n and first run in the next frame.
    const size_t n = _tasks.size();
    for (size_t i = 0; i < n && i < _tasks.size(); ++i) {
        if (!_tasks[i].fn || !_tasks[i].owner.alive()) continue;
        // A copy, because the task may remove itself or add others, which clears or moves the
        // stored function while it runs.
        auto fn = _tasks[i].fn;
        fn();
    }
    std::erase_if(_tasks, [](const Task& t) { return !t.fn || !t.owner.alive(); });
}

void Runtime::registerTimer(Timer* timer) {
    if (std::find(_timers.begin(), _timers.end(), timer) == _timers.end()) _timers.push_back(timer);
}

void Runtime::unregisterTimer(Timer* timer) {
    std::erase(_timers, timer);
}

void Runtime::runDueTimers() {
    const double now = millisecondsSinceStart();
    // Each pass searches _timers afresh, since fire() may have changed it. A 10 ms timer due at 10
    // fires for 10, 20 and 30 when now is 35; firings beyond the limit stay due for the next
    // frame.
    for (int fired = 0; fired < MAX_TIMER_FIRES_PER_FRAME; ++fired) {
        // The earliest due timer first (then the earliest started), so runs are deterministic.
        Timer* next = nullptr;
        for (Timer* t : _timers) {
            if (!t->_running || t->_nextDue > now) continue;
            if (!next || t->_nextDue < next->_nextDue ||
                (t->_nextDue == next->_nextDue && t->_order < next->_order)) {
                next = t;
            }
        }
        if (!next) break;
        Redraw::request();  // what a timer runs may change the picture
        next->fire();       // may stop, destroy or start timers
    }
}

std::string Runtime::languageCode(const std::string& language, const std::string& country) {
    std::string lang = lower(language);
    if (lang.empty() || lang == "c" || lang == "posix") return "en";
    if (lang == "zh") {
        std::string c = upper(country);
        // Traditional script regions; the rest read simplified Chinese.
        if (c == "TW" || c == "HK" || c == "MO") return "zh-TW";
        return "zh-CN";
    }
    return lang;
}

std::string Runtime::languageFromPosixLocale(const std::string& locale) {
    // "zh_TW.UTF-8" is cut to "zh_TW", then split into "zh" and "TW", giving "zh-TW". Without a
    // dot or '@' the whole string stays, as substr() accepts npos as a length.
    std::string s = locale.substr(0, locale.find_first_of(".@"));
    std::string lang = s.substr(0, s.find('_'));
    std::string country = s.find('_') == std::string::npos ? "" : s.substr(s.find('_') + 1);
    return languageCode(lang, country);
}

}  // namespace engine
