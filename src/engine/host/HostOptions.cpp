/*
 * Turns the command line into a HostOptions and holds the texts that describe it: the synopsis,
 * the long help, the version and the application id. parse() walks the words once, from index 1,
 * and stops at the first bad one with a message in error and no result. Numbers go through
 * parseInt, which takes a whole word or nothing, and are range-checked before they are narrowed to
 * the field's type. --help and --version merely set flags, so acting on them is left to the
 * caller, which has helpText() and versionText() for it.
 */
#include "engine/host/HostOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "engine/runtime/Runtime.h"

#ifndef MUNDORA_APP_ID
// A build that defines MUNDORA_APP_ID itself keeps its own value; this is the fallback.
#define MUNDORA_APP_ID "org.mundora.Mundora"
#endif

namespace engine {

namespace {
// Longest name --minigame takes.
constexpr std::size_t MAX_NAME = 32;

// Accepts a decimal integer that fills the whole string: "60" and "-5" pass, while "60x", " 60",
// "+60" and an empty or null string fail. A number too large for long long fails through ec, so
// callers only have their own range left to check.
bool parseInt(const char* s, long long& out) {
    if (!s || !*s) return false;
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

const char* HostOptions::usage() {
    return "usage: mundora [--windowed] [--screen WxH] [--lang CODE] [--data-dir DIR] [--seed N]\n"
           "               [--headless] [--fps N] [--script FILE|-] [--level N | --minigame NAME] [--explore-map]\n"
           "               [--stats] [--help] [--version]";
}

std::string HostOptions::helpText() {
    // One line per option, in the order a player, then a tester, reaches for them.
    struct Line {
        const char* option;
        const char* what;
    };
    static const Line LINES[] = {
        {"--windowed", "open in a window of the --screen size instead of full screen"},
        {"--screen WxH", "the device size in pixels (default: the display's; 1024x768 in a window)"},
        {"--lang CODE", "the language (en, es, fr, pt, zh, zh-CN, zh-TW ...; default: the system's)"},
        {"--data-dir DIR", "where the progress is saved (default: $XDG_DATA_HOME/mundora)"},
        {"--level N", "start on level N (an index from 0) once it is unlocked, skipping the title"},
        {"--minigame NAME", "open a minigame (Baseball, Corrida, Savanna) straight after start-up"},
        {"--explore-map", "open the map explorer instead of the campaign"},
        {"--headless", "no window and no sound device, virtual time (scripts and tests)"},
        {"--script FILE|-", "run the commands of FILE, or of the standard input for -"},
        {"--stats", "print a frame report per screen on standard error at exit"},
        {"--fps N", "game steps per second, 1 to 1000 (default 60)"},
        {"--seed N", "seed of the random numbers: a seed and a script give the same run"},
        {"--help", "print this help and exit"},
        {"--version", "print the version and exit"},
    };
    std::string out = "usage: mundora [OPTION]...\nMundora, a geography game for children.\n\n";
    for (const Line& l : LINES) {
        std::string left = std::string("  ") + l.option;
        // Pads the option column to 20 characters, yet leaves at least two spaces after a long
        // option. "  --windowed" is 12 characters and grows to 20; a left part of 25 would become
        // 27 and push its description to the right.
        left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
        out += left + l.what + "\n";
    }
    out +=
        "\nKeys: F11 or Alt+Enter switches between full screen and a window; Escape goes back;\n"
        "Space or Enter presses the screen's main button (Play, Resume, Next).\n"
        "Scripts and the state they read: docs/automation.md.\n";
    return out;
}

// The result is a string literal, so it stays valid for the whole run and the caller must not free
// it.
const char* HostOptions::buildAppId() {
    return MUNDORA_APP_ID;
}

std::string HostOptions::versionText() {
    return "mundora " + Runtime::appVersion();
}

// A repeated option overwrites the earlier one, so "--fps 30 --fps 50" leaves 50. Parsing goes on
// after --help, so a bad word later in the line still makes the whole parse fail. The map
// explorer's option has no branch here and would be reported as unknown.
std::optional<HostOptions> HostOptions::parse(int argc, const char* const* argv, std::string& error) {
    HostOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        // Takes the word after the option and moves i onto it, which keeps the loop from reading
        // the value as an option of its own. The word is taken as it stands, even if it starts
        // with "--". At the end of the line it sets error and returns null, and the branches then
        // just return nullopt.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--windowed") {
            o.windowed = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--screen") {
            const char* v = value("--screen");
            if (!v) return std::nullopt;
            std::string s = v;
            auto x = s.find('x');
            long long w = 0, h = 0;
            // Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" fails because
            // "600x2" is not a whole number. The npos test has to come first, as the substr calls
            // rely on x being a real position.
            if (x == std::string::npos || !parseInt(s.substr(0, x).c_str(), w) ||
                !parseInt(s.substr(x + 1).c_str(), h) || w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = "--screen wants WxH (16..16384), got " + s;
                return std::nullopt;
            }
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
        } else if (a == "--lang") {
            const char* v = value("--lang");
            if (!v) return std::nullopt;
            o.lang = v;
            if (o.lang.empty() || o.lang.size() > 16) {
                error = "--lang wants a language code such as en or zh-CN";
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return std::nullopt;
            o.dataDir = v;
            if (o.dataDir.empty()) {
                error = "--data-dir wants a directory";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return std::nullopt;
            long long n = 0;
            // The number is read as a signed long long, so the largest seed accepted is
            // 9223372036854775807 and the cast to unsigned below cannot change the value.
            if (!parseInt(v, n) || n < 0) {
                error = std::string("--seed wants a non-negative integer, got ") + v;
                return std::nullopt;
            }
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--fps") {
            const char* v = value("--fps");
            if (!v) return std::nullopt;
            long long n = 0;
            if (!parseInt(v, n) || n < 1 || n > 1000) {
                error = std::string("--fps wants 1..1000, got ") + v;
                return std::nullopt;
            }
            o.fps = static_cast<int>(n);
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return std::nullopt;
            o.script = v;
            if (o.script.empty()) {
                error = "--script wants a file or -";
                return std::nullopt;
            }
        } else if (a == "--level") {
            const char* v = value("--level");
            if (!v) return std::nullopt;
            long long n = 0;
            if (!parseInt(v, n) || n < 0 || n > 9999) {
                error = std::string("--level wants a level index 0..9999, got ") + v;
                return std::nullopt;
            }
            o.level = static_cast<int>(n);
        } else if (a == "--minigame") {
            const char* v = value("--minigame");
            if (!v) return std::nullopt;
            const std::string name = v;
            // Checks just the shape of the name, not whether such a minigame exists. The lambda
            // takes an unsigned char because std::isalnum is undefined for negative values, which
            // a plain char can hold for non-ASCII bytes.
            const bool word =
                !name.empty() && name.size() <= MAX_NAME &&
                std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c); });
            if (!word) {
                error = "--minigame wants a minigame name such as Baseball, got " + name;
                return std::nullopt;
            }
            o.minigame = name;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Tested after the loop so that the order of the two options does not matter. Both are
    // optionals and the test is for presence, so "--level 0" counts as given.
    if (o.level && o.minigame) {
        error = "--level and --minigame cannot be given together";
        return std::nullopt;
    }
    return o;
}

}  // namespace engine
