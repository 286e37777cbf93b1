#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// The command line: mundora [--windowed] [--screen WxH] [--lang CODE] [--data-dir DIR] [--seed N]
/// [--headless] [--fps N] [--script FILE|-] [--level N] [--stats]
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
    /// Print the frame report (per screen) on standard error at exit.
    bool stats = false;
    /// Draw nothing (logic tests; no SDL video at all).
    bool nullRenderer = false;
    /// Window title.
    std::string title = "Mundora";
    /// Application directory (not on the command line; tests point it at the build directory).
    /// Empty: the executable's directory.
    std::string appDir{};

    /// Parses argv; returns nullopt and sets `error` on a bad option.
    static std::optional<HostOptions> parse(int argc, const char* const* argv, std::string& error);
    static const char* usage();
};

}  // namespace engine
