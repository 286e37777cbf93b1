#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/EventDispatcher.h"
#include "engine/core/Lifetime.h"

namespace engine {

class Timer;

/// How the runtime is set up (the host fills it from the command line).
struct RuntimeOptions {
    /// Screen size in device pixels; 0 = the current display's (1024x768 without one).
    int screenWidth = 0;
    int screenHeight = 0;
    /// Overrides the device language ("en", "zh-CN").
    std::string language{};
    /// Overrides the data directory.
    std::string dataDir{};
    /// Overrides the application directory (default: AppDirectory::find from the executable's).
    std::string appDir{};
    /// Virtual time: milliseconds and timers follow advanceVirtualTime, not the wall clock.
    bool virtualTime = false;
    /// Never open a browser (openURL only records and logs).
    bool headless = false;
};

/// The mobile-runtime services: screen, language, platform, version, directories, time since start,
/// wall-clock timers, activate/deactivate (Event::ACTIVATE / Event::DEACTIVATE dispatched on it) and
/// per-frame tasks. One is current at a time (the host's).
class Runtime : public EventDispatcher {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime() override;

    /// The current runtime; throws std::logic_error when there is none.
    static Runtime& instance();
    static Runtime* current();

    int screenWidth() const { return _screenWidth; }
    int screenHeight() const { return _screenHeight; }
    /// "en", "fr", "zh-CN", "zh-TW"...: ISO 639-1, with the region for Chinese.
    const std::string& deviceLanguage() const { return _language; }
    /// SDL's platform name ("Linux", "Android", "iOS"...).
    std::string platform() const;
    /// Platform and maker, e.g. "Linux Mundora"; contains "iOS" on iOS and "Android" on Android.
    std::string manufacturer() const;
    /// The application's version (from the build).
    static std::string appVersion();
    /// The application directory (AppDirectory::find from the executable's directory unless
    /// overridden), with a trailing '/'.
    const std::string& appDir() const { return _appDir; }
    /// Where saved records live (XDG data home + "/mundora" unless overridden), with a trailing '/'.
    const std::string& dataDir() const { return _dataDir; }

    /// Opens an http or https address in the browser; other schemes are refused (false, logged).
    bool openURL(const std::string& url);
    const std::string& lastOpenedURL() const { return _lastURL; }

    /// Milliseconds since start (virtual in headless runs).
    double millisecondsSinceStart() const;
    /// The same, truncated.
    std::int64_t getTimer() const { return static_cast<std::int64_t>(millisecondsSinceStart()); }
    bool virtualTime() const { return _options.virtualTime; }
    void advanceVirtualTime(double seconds) { _virtualMs += seconds * 1000.0; }

    /// Dispatches ACTIVATE / DEACTIVATE when the state changes.
    void setActive(bool active);
    bool isActive() const { return _active; }

    /// Runs `task` once per frame (after timers, before the clocks) while `owner` lives.
    int addFrameTask(std::function<void()> task, LifetimeToken owner);
    void removeFrameTask(int id);
    /// Frame tasks that will still run (removed ones and dead owners' not counted), for leak checks.
    int frameTaskCount() const;
    /// Timers counting now, for leak checks.
    int runningTimerCount() const;

    /// Ends the run from inside the game (a start-up that cannot go on; the caller has logged why):
    /// the host stops after the current frame, a script at its current command, and the process
    /// exits with `exitCode` (non-zero). The first request wins.
    void requestExit(int exitCode);
    /// The exit code asked for by requestExit, 0 when none was.
    int requestedExit() const { return _requestedExit; }

    /// Frame steps, called by the host.
    void runDueTimers();
    void runFrameTasks();

    /// Builds the language code from a locale's language and country ("zh" + "TW" -> "zh-TW";
    /// "pt" + "BR" -> "pt"); empty language gives "en".
    static std::string languageCode(const std::string& language, const std::string& country);
    /// Parses a POSIX locale such as "fr_FR.UTF-8" into a language code ("C"/"POSIX" give "en").
    static std::string languageFromPosixLocale(const std::string& locale);

private:
    friend class Timer;
    void registerTimer(Timer* timer);
    void unregisterTimer(Timer* timer);

    RuntimeOptions _options;
    int _screenWidth = 1024;
    int _screenHeight = 768;
    std::string _language;
    std::string _appDir;
    std::string _dataDir;
    std::string _lastURL;
    double _virtualMs = 0;
    std::uint64_t _startTicks = 0;
    bool _active = true;
    std::vector<Timer*> _timers;
    struct Task {
        int id;
        std::function<void()> fn;
        LifetimeToken owner;
    };
    std::vector<Task> _tasks;
    int _nextTask = 1;
    int _requestedExit = 0;
};

}  // namespace engine
