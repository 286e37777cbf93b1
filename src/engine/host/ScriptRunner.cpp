#include "engine/host/ScriptRunner.h"

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
bool toFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}
bool toDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}
bool toInt(const std::string& s, int& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
std::string unquote(std::string s) {
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}
// The text after the first `n` words of a line.
std::string tailAfter(const std::string& line, int n) {
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos) return "";
        i = line.find_first_of(" \t", i);
        if (i == std::string::npos) return "";
    }
    return trim(line.substr(i));
}
// Reads "a.b.0.c" or "a.b[0].c" in a JSON value; nullptr when the path is absent.
const nlohmann::json* lookup(const nlohmann::json& root, const std::string& path) {
    const nlohmann::json* cur = &root;
    std::string token;
    std::string p = path;
    for (auto& c : p) {
        if (c == '[' || c == ']') c = '.';
    }
    std::istringstream in(p);
    while (std::getline(in, token, '.')) {
        if (token.empty()) continue;
        if (cur->is_object()) {
            auto it = cur->find(token);
            if (it == cur->end()) return nullptr;
            cur = &*it;
        } else if (cur->is_array()) {
            int idx = 0;
            if (!toInt(token, idx) || idx < 0 || static_cast<size_t>(idx) >= cur->size()) return nullptr;
            cur = &(*cur)[static_cast<size_t>(idx)];
        } else {
            return nullptr;
        }
    }
    return cur;
}
bool sameValue(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= 1e-9;
    return a == b;
}
// A value written in a script: JSON, or else the text itself (quotes removed).
nlohmann::json scriptValue(const std::string& text) {
    nlohmann::json v = parseJsonOrDiscard(text);
    if (v.is_discarded()) v = unquote(text);
    return v;
}
}  // namespace

ScriptRunner::ScriptRunner(Host& host, std::ostream& out, std::ostream& err)
    : _host(host), _out(out), _err(err) {
    _logCursor = 0;
}

std::vector<std::string> ScriptRunner::split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

int ScriptRunner::run(std::istream& in, const std::string& sourceName) {
    _source = sourceName;
    std::string line;
    // The game may end the run itself (a refused --level): the rest of the script is not run.
    while (!_quit && !_host.quitRequested() && std::getline(in, line)) {
        ++_line;
        int code = runLine(line);
        // The game asked to stop (a start-up that cannot go on): its code, whatever the command made of it.
        if (int exit = _host.runtime().requestedExit()) {
            _err << _source << ":" << _line << ": the game stopped with exit code " << exit << std::endl;
            return exit;
        }
        if (code != OK) return code;
    }
    return OK;
}

int ScriptRunner::fail(int code, const std::string& message) {
    _err << _source << ":" << _line << ": " << message << std::endl;
    return code;
}

bool ScriptRunner::logSeen(const std::string& text) {
    long i = Log::find(text, _logCursor);
    if (i < 0) return false;
    _logCursor = static_cast<size_t>(i) + 1;
    return true;
}

int ScriptRunner::runLine(const std::string& raw) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return OK;
    auto words = split(line);
    try {
        return command(words, line);
    } catch (const std::exception& e) {
        return fail(CRASHED, "error in '" + line + "': " + e.what());
    }
}

int ScriptRunner::command(const std::vector<std::string>& w, const std::string& line) {
    const std::string& cmd = w[0];
    auto bad = [&](const std::string& why) {
        return fail(BAD_COMMAND, "bad command '" + line + "': " + why);
    };
    auto need = [&](size_t n) { return w.size() == n; };
    float f[6] = {};
    // A number, or "$PATH" (optionally followed by +N or -N): the number at PATH in dump state, so
    // that a script can touch what the game reports ("tap $level.target.x $level.target.y").
    std::string unresolved;
    auto number = [&](const std::string& word, float& out) {
        if (word.empty() || word[0] != '$') return toFloat(word, out);
        const size_t sign = word.find_first_of("+-", 1);
        const std::string path = word.substr(1, sign == std::string::npos ? std::string::npos : sign - 1);
        float offset = 0;
        if (sign != std::string::npos && !toFloat(word.substr(sign + (word[sign] == '+' ? 1 : 0)), offset))
            return false;
        const nlohmann::json state = _host.state();
        const nlohmann::json* v = lookup(state, path);
        if (path.empty() || !v || !v->is_number()) {
            unresolved = word;
            return false;
        }
        out = v->get<float>() + offset;
        return std::isfinite(out);
    };
    auto floats = [&](size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (!number(w[from + i], f[i])) return false;
        }
        return true;
    };
    // A "$PATH" the state does not hold is a failed check of the game, not a bad script.
    auto badNumbers = [&](const std::string& usage) {
        if (!unresolved.empty()) return fail(FAILED, cmd + ": no number at " + unresolved + " in dump state");
        return bad(usage);
    };

    // Spans of game time: finite, from 0 to a day.
    const auto span = [](double s) { return s >= 0 && s <= Host::MAX_DURATION_SECONDS; };
    if (cmd == "wait") {
        double s = 0;
        if (!need(2) || !toDouble(w[1], s) || !span(s)) return bad("wait S (seconds from 0 to 86400)");
        _host.advanceTime(s);
        return OK;
    }
    if (cmd == "frames") {
        int n = 0;
        if (!need(2) || !toInt(w[1], n) || n < 0 || !span(n * _host.frameTime()))
            return bad("frames N (N >= 0, at most a day of frames)");
        _host.advanceFrames(n);
        return OK;
    }
    if (cmd == "tap") {
        if (!need(3) || !floats(1, 2)) return badNumbers("tap X Y");
        _host.tap(f[0], f[1]);
        return OK;
    }
    if (cmd == "touch-down" || cmd == "touch-move" || cmd == "touch-up") {
        int id = 0;
        if (!need(4) || !toInt(w[1], id) || !floats(2, 2)) return badNumbers(cmd + " ID X Y");
        if (cmd == "touch-down")
            _host.touchDown(id, f[0], f[1]);
        else if (cmd == "touch-move")
            _host.touchMove(id, f[0], f[1]);
        else
            _host.touchUp(id, f[0], f[1]);
        _host.advanceFrame();
        return OK;
    }
    if (cmd == "drag") {
        if (!need(6) || !floats(1, 5) || !span(f[4])) return badNumbers("drag X1 Y1 X2 Y2 S (S from 0 to 86400)");
        _host.drag(f[0], f[1], f[2], f[3], f[4]);
        return OK;
    }
    if (cmd == "pinch") {
        if (!need(6) || !floats(1, 5) || !span(f[4]) || f[2] < 0 || f[3] < 0)
            return badNumbers("pinch X Y FROM TO S (S from 0 to 86400)");
        _host.pinch(f[0], f[1], f[2], f[3], f[4]);
        return OK;
    }
    if (cmd == "wheel") {
        if (w.size() == 5) {
            if (!floats(1, 4)) return badNumbers("wheel X Y DELTA [DELTAX]");
            _host.wheel(f[0], f[1], f[2], f[3]);
        } else {
            if (!need(4) || !floats(1, 3)) return badNumbers("wheel X Y DELTA [DELTAX]");
            _host.wheel(f[0], f[1], f[2]);
        }
        _host.advanceFrame();
        return OK;
    }
    if (cmd == "key") {
        // The device's keys as the keyboard sends them (through SDL's queue); "back" is the back key
        // itself, as a phone's would be.
        static const std::pair<const char*, std::pair<int, int>> KEYS[] = {
            {"f11", {SDLK_F11, 0}},         {"alt+enter", {SDLK_RETURN, KMOD_LALT}},
            {"space", {SDLK_SPACE, 0}},     {"enter", {SDLK_RETURN, 0}},
            {"escape", {SDLK_ESCAPE, 0}},
        };
        const char* usage = "key back | f11 | alt+enter | space | enter | escape";
        if (!need(2)) return bad(usage);
        if (w[1] == "back") {
            _host.keyBack();
            _host.advanceFrame();
            return OK;
        }
        for (const auto& [name, key] : KEYS) {
            if (w[1] != name) continue;
            _host.pressKey(key.first, key.second);
            _host.advanceFrame();
            return OK;
        }
        return bad(usage);
    }
    if (cmd == "window") {
        const char* usage = "window WxH | fullscreen | windowed | close";
        if (!need(2)) return bad(usage);
        if (w[1] == "fullscreen" || w[1] == "windowed") {
            _host.setFullscreen(w[1] == "fullscreen");
        } else if (w[1] == "close") {
            _host.closeWindow();
        } else {
            const auto x = w[1].find('x');
            int width = 0, height = 0;
            if (x == std::string::npos || !toInt(w[1].substr(0, x), width) ||
                !toInt(w[1].substr(x + 1), height) || width < 16 || height < 16 || width > 16384 ||
                height > 16384)
                return bad(usage);
            _host.resizeWindow(width, height);
        }
        _host.advanceFrame();
        return OK;
    }
    if (cmd == "app") {
        if (!need(2) || (w[1] != "background" && w[1] != "foreground"))
            return bad("app background | app foreground");
        if (w[1] == "background")
            _host.background();
        else
            _host.foreground();
        _host.advanceFrame();
        return OK;
    }
    if (cmd == "tap-object") {
        if (w.size() < 2) return bad("tap-object NAME");
        std::string name = unquote(tailAfter(line, 1));
        if (!_host.tapObject(name))
            return fail(FAILED, "tap-object: no visible, touchable object named " + name);
        return OK;
    }
    if (cmd == "wait-for" && w.size() >= 2 && w[1] == "state") {
        if (w.size() < 4) return bad("wait-for state PATH VALUE [TIMEOUT]");
        const std::string& path = w[2];
        std::string valueText = tailAfter(line, 3);
        double timeout = DEFAULT_TIMEOUT;
        // A trailing number after the value is the time-out.
        auto words = split(valueText);
        double t = 0;
        if (words.size() >= 2 && toDouble(words.back(), t) && t >= 0) {
            if (t > Host::MAX_DURATION_SECONDS) return bad("wait-for TIMEOUT from 0 to 86400 seconds");
            timeout = t;
            valueText = trim(valueText.substr(0, valueText.rfind(words.back())));
        }
        const nlohmann::json expected = scriptValue(valueText);
        const auto met = [&] {
            const nlohmann::json state = _host.state();
            const nlohmann::json* got = lookup(state, path);
            return got && sameValue(*got, expected);
        };
        const double deadline = _host.time() + timeout;
        while (!met()) {
            if (_host.time() >= deadline - 1e-9 || _host.quitRequested()) {
                const nlohmann::json state = _host.state();
                const nlohmann::json* got = lookup(state, path);
                return fail(FAILED, "wait-for state " + path + " " + expected.dump() + ": timed out after " +
                                        std::to_string(timeout) + " s (" +
                                        (got ? "it is " + got->dump() : std::string("no such path")) + ")");
            }
            _host.advanceFrame();
        }
        return OK;
    }
    if (cmd == "wait-for") {
        if (w.size() < 3)
            return bad("wait-for screen ID | object NAME | log TEXT | state PATH VALUE [TIMEOUT]");
        const std::string& what = w[1];
        if (what != "screen" && what != "object" && what != "log")
            return bad("wait-for screen|object|log|state");
        std::string arg = tailAfter(line, 2);
        double timeout = DEFAULT_TIMEOUT;
        // A trailing number is the time-out (a log text ending in a number can be quoted).
        if (!(arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')) {
            auto words = split(arg);
            double t = 0;
            if (words.size() >= 2 && toDouble(words.back(), t) && t >= 0) {
                if (!span(t)) return bad("wait-for TIMEOUT from 0 to 86400 seconds");
                timeout = t;
                arg = trim(arg.substr(0, arg.rfind(words.back())));
            }
        }
        arg = unquote(arg);
        if (arg.empty()) return bad("wait-for needs a value");
        auto met = [&]() {
            if (what == "screen") return _host.activeScreenID() == arg;
            if (what == "object") return _host.findVisibleObject(arg) != nullptr;
            return logSeen(arg);
        };
        const double deadline = _host.time() + timeout;
        while (!met()) {
            // The window was closed (or the game stopped itself): the run ends here, no time-out.
            if (_host.quitRequested()) return OK;
            if (_host.time() >= deadline - 1e-9) {
                std::string got = what == "screen" ? " (screen is '" + _host.activeScreenID() + "')" : "";
                return fail(FAILED, "wait-for " + what + " " + arg + ": timed out after " +
                                        std::to_string(timeout) + " s" + got);
            }
            _host.advanceFrame();
        }
        return OK;
    }
    if (cmd == "expect") {
        if (w.size() < 3) return bad("expect screen ID | object NAME | log TEXT | state PATH VALUE");
        const std::string& what = w[1];
        if (what == "screen") {
            std::string id = unquote(tailAfter(line, 2));
            std::string got = _host.activeScreenID();
            if (got != id) return fail(FAILED, "expect screen " + id + ": the screen is '" + got + "'");
            return OK;
        }
        if (what == "object") {
            std::string name = unquote(tailAfter(line, 2));
            if (!_host.findVisibleObject(name)) {
                bool hidden = _host.findAnyObject(name) != nullptr;
                return fail(FAILED, "expect object " + name + ": " +
                                        (hidden ? "it exists but is hidden" : "no such object"));
            }
            return OK;
        }
        if (what == "log") {
            std::string text = unquote(tailAfter(line, 2));
            if (!logSeen(text)) return fail(FAILED, "expect log " + text + ": no such line");
            return OK;
        }
        if (what == "state") {
            if (w.size() < 4) return bad("expect state PATH VALUE");
            std::string path = w[2];
            const nlohmann::json expected = scriptValue(tailAfter(line, 3));
            nlohmann::json state = _host.state();
            const nlohmann::json* got = lookup(state, path);
            if (!got) return fail(FAILED, "expect state " + path + ": no such path in " + state.dump());
            if (!sameValue(*got, expected)) {
                return fail(FAILED, "expect state " + path + ": expected " + expected.dump() + ", got " +
                                        got->dump());
            }
            return OK;
        }
        return bad("expect screen|object|log|state");
    }
    if (cmd == "screenshot") {
        if (w.size() < 2) return bad("screenshot FILE.png");
        std::string path = unquote(tailAfter(line, 1));
        if (!_host.screenshot(path)) return fail(FAILED, "screenshot " + path + ": could not be saved");
        return OK;
    }
    if (cmd == "dump") {
        if (!need(2) || (w[1] != "state" && w[1] != "tree" && w[1] != "stats"))
            return bad("dump state | dump tree | dump stats");
        if (w[1] == "state")
            _out << _host.state().dump() << std::endl;
        else if (w[1] == "stats")
            _out << _host.stats().dump() << std::endl;
        else
            _out << _host.dumpTree() << std::flush;
        return OK;
    }
    if (cmd == "quit") {
        if (!need(1)) return bad("quit takes no argument");
        _quit = true;
        _host.requestQuit();
        return OK;
    }
    return bad("unknown command");
}

}  // namespace engine
