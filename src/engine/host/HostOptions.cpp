#include "engine/host/HostOptions.h"

#include <charconv>
#include <cstring>

namespace engine {

namespace {
bool parseInt(const char* s, long long& out) {
    if (!s || !*s) return false;
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

const char* HostOptions::usage() {
    return "usage: mundora [--windowed] [--screen WxH] [--lang CODE] [--data-dir DIR] [--seed N]\n"
           "               [--headless] [--fps N] [--script FILE|-] [--level N] [--stats]";
}

std::optional<HostOptions> HostOptions::parse(int argc, const char* const* argv, std::string& error) {
    HostOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--windowed") {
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
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace engine
