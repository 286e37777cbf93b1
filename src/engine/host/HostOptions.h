#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// The command line: mundora [--windowed] [--screen WxH] [--lang CODE] [--data-dir DIR] [--seed N]
/// [--headless] [--fps N] [--script FILE|-] [--level N | --minigame NAME] [--explore-map] [--stats] [--help] [--version]
/// (`--explore-map` is read by the game before the host sees the line; `helpText()` lists them all).
struct HostOptions {
    bool windowed = false;
    /// Device size in pixels; 0 = the display's (full screen) or 1024x768 (windowed, headless).
    int screenWidth = 0;
    int screenHeight = 0;
    std::string lang{};
    std::string dataDir{};
    std::optional<std::uint64_t> seed{};
    /// No window, no audio device: offscreen video, software rendering, virtual time.
    bool headless = false;
    int fps = 60;
    /// Script file, "-" for standard input, empty for none.
    std::string script{};
    /// A level index the game enters straight after start-up (the game reads it); none for the title.
    std::optional<int> level{};
    /// `--help` / `--version`: the run prints helpText() / versionText() and exits 0, opening nothing.
    bool help = false;
    bool version = false;
    /// A minigame the game opens straight after start-up, by its catalogue name ("Baseball"; the game
    /// reads it); never together with `level`.
    std::optional<std::string> minigame{};
    /// Print the frame report (per screen) on standard error at exit.
    bool stats = false;
    /// Draw nothing (logic tests; no SDL video at all).
    bool nullRenderer = false;
    /// Window title.
    std::string title = "Mundora";
    /// The desktop's name of the application (its launcher's file name without ".desktop"), given to
    /// the window so that the desktop shows the launcher's name and icon for it. Empty: the build's.
    std::string appId{};
    /// Application directory (not on the command line; tests point it at the build directory).
    /// Empty: the executable's directory.
    std::string appDir{};

    /// Parses argv; returns nullopt and sets `error` on a bad option.
    static std::optional<HostOptions> parse(int argc, const char* const* argv, std::string& error);
    /// The one-line synopsis printed with a bad option.
    static const char* usage();
    /// Every option with what it does, and the desktop keys (`--help`).
    static std::string helpText();
    /// "mundora 1.2.3" (`--version`).
    static std::string versionText();
    /// The application id the build was given (MUNDORA_APP_ID).
    static const char* buildAppId();
};

}  // namespace engine
