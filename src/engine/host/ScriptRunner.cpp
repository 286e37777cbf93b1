/*
 * Plays a text script against a Host, one command a line, and turns the outcome into an exit code.
 * run() reads the lines and passes them to runLine(), which parses a line before touching the host
 * and hands a valid command to execute(). There the number arguments are resolved first, then a
 * switch on the kind calls the host. Failures go through fail(), which prints the source and line
 * number that run() keeps up to date. The log commands share one cursor, so their order in the
 * script matters.
 */
#include "engine/host/ScriptRunner.h"

#include <SDL.h>

#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/host/ScriptCommand.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
// Numbers compare as doubles with a tolerance, so 3 equals 3.0 and 0.1 + 0.2 equals 0.3. The
// tolerance covers a bare number only; arrays and objects, with the numbers in them, go through
// the exact comparison below.
bool sameValue(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= 1e-9;
    return a == b;
}
// The keys of `key` as the keyboard sends them (through SDL's queue); "back" is the back key itself.
std::pair<int, int> sdlKey(const std::string& name) {
    if (name == "f11") return {SDLK_F11, 0};
    if (name == "alt+enter") return {SDLK_RETURN, KMOD_LALT};
    if (name == "space") return {SDLK_SPACE, 0};
    if (name == "enter") return {SDLK_RETURN, 0};
    // Any name not listed above ends up as Escape, so a new key name needs its own line here.
    return {SDLK_ESCAPE, 0};
}
}  // namespace

// These limits are each declared in two headers; the build stops if parser, runner and host drift
// apart.
static_assert(ScriptCommand::MAX_SECONDS == Host::MAX_DURATION_SECONDS);
static_assert(ScriptCommand::DEFAULT_TIMEOUT == ScriptRunner::DEFAULT_TIMEOUT);

ScriptRunner::ScriptRunner(Host& host, std::ostream& out, std::ostream& err)
    : _host(host), _out(out), _err(err) {
    _logCursor = 0;
}

std::vector<std::string> ScriptRunner::split(const std::string& line) {
    return ScriptCommand::split(line);
}

// Runs lines until the script ends, a quit is requested or a command returns something other than
// OK. The quit tests come before getline, so no further line is read after a quit.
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

// Returns the code it was given, so a caller can report and leave in one statement.
int ScriptRunner::fail(int code, const std::string& message) {
    _err << _source << ":" << _line << ": " << message << std::endl;
    return code;
}

// Searches from the cursor and, on a hit, moves it just past the match: a hit at 4 sets it to 5.
// One log entry therefore satisfies one check at most, and checks must follow the order of the
// log. A miss leaves the cursor alone, so a wait can retry each frame.
bool ScriptRunner::logSeen(const std::string& text) {
    long i = Log::find(text, _logCursor);
    if (i < 0) return false;
    _logCursor = static_cast<size_t>(i) + 1;
    return true;
}

int ScriptRunner::runLine(const std::string& raw) {
    const ScriptCommand command = ScriptCommand::parse(raw);
    if (!command.error.empty())
        return fail(BAD_COMMAND, "bad command '" + command.line + "': " + command.error);
    if (command.kind == ScriptCommand::Kind::Nothing) return OK;
    // A standard exception thrown while the command runs becomes exit code 3 with the command in
    // the message, instead of leaving the runner.
    try {
        return execute(command);
    } catch (const std::exception& e) {
        return fail(CRASHED, "error in '" + command.line + "': " + e.what());
    }
}

int ScriptRunner::execute(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    // For arguments whose range is known only at run time; the message has the same form as a
    // parse error's.
    const auto bad = [&](const std::string& why) {
        return fail(BAD_COMMAND, "bad command '" + c.line + "': " + why);
    };
    // The number arguments, those written "$PATH" read in dump state now. A "$PATH" the state does
    // not hold is a failed check of the game, not a bad script.
    float f[6] = {};
    std::string unresolved;
    // The bound of 6 protects f; arguments that were not given stay 0.
    for (size_t i = 0; i < c.numbers.size() && i < 6; ++i) {
        const ScriptNumber& n = c.numbers[i];
        if (!n.fromState) {
            f[i] = n.value;
            continue;
        }
        // This copy must stay alive while v is used, because lookup returns a pointer into it.
        const nlohmann::json state = _host.state();
        const nlohmann::json* v = ScriptCommand::lookup(state, n.path);
        if (n.path.empty() || !v || !v->is_number()) {
            unresolved = n.word;
            break;
        }
        // The value is the offset here: "$a.b+5" with 120 at a.b gives 125. A sum too large for a
        // float is infinite and is refused before it reaches the host.
        f[i] = v->get<float>() + n.value;
        if (!std::isfinite(f[i])) return bad(c.usage);
    }
    if (!unresolved.empty()) return fail(FAILED, c.name + ": no number at " + unresolved + " in dump state");

    // Spans of game time: finite, from 0 to a day.
    const auto span = [](double s) { return s >= 0 && s <= Host::MAX_DURATION_SECONDS; };
    switch (c.kind) {
        case Kind::Nothing:
            return OK;
        case Kind::Wait:
            _host.advanceTime(c.seconds);
            return OK;
        case Kind::Frames:
            // The length of a frame belongs to the host, so the span is checked here: at 0.02 s a
            // frame, 5000000 frames make 100000 s, over the limit of 86400.
            if (!span(c.count * _host.frameTime())) return bad(c.usage);
            _host.advanceFrames(c.count);
            return OK;
        case Kind::Tap:
            _host.tap(f[0], f[1]);
            return OK;
        case Kind::TouchDown:
            _host.touchDown(c.count, f[0], f[1]);
            _host.advanceFrame();
            return OK;
        case Kind::TouchMove:
            _host.touchMove(c.count, f[0], f[1]);
            _host.advanceFrame();
            return OK;
        case Kind::TouchUp:
            _host.touchUp(c.count, f[0], f[1]);
            _host.advanceFrame();
            return OK;
        case Kind::Drag:
            // The duration may come from dump state, so its range has to be tested after the
            // numbers are resolved.
            if (!span(f[4])) return bad(c.usage);
            _host.drag(f[0], f[1], f[2], f[3], f[4]);
            return OK;
        case Kind::Pinch:
            if (!span(f[4]) || f[2] < 0 || f[3] < 0) return bad(c.usage);
            _host.pinch(f[0], f[1], f[2], f[3], f[4]);
            return OK;
        case Kind::Wheel:
            // An omitted fourth number and a written 0 both leave f[3] at 0, so the argument count
            // decides which call is made.
            if (c.numbers.size() == 4)
                _host.wheel(f[0], f[1], f[2], f[3]);
            else
                _host.wheel(f[0], f[1], f[2]);
            _host.advanceFrame();
            return OK;
        case Kind::Key:
            if (c.text == "back") {
                _host.keyBack();
            } else {
                const auto [key, mod] = sdlKey(c.text);
                _host.pressKey(key, mod);
            }
            _host.advanceFrame();
            return OK;
        case Kind::WindowSize:
            _host.resizeWindow(c.count, c.height);
            _host.advanceFrame();
            return OK;
        case Kind::Fullscreen:
        case Kind::Windowed:
            _host.setFullscreen(c.kind == Kind::Fullscreen);
            _host.advanceFrame();
            return OK;
        case Kind::CloseWindow:
            _host.closeWindow();
            _host.advanceFrame();
            return OK;
        case Kind::Background:
            _host.background();
            _host.advanceFrame();
            return OK;
        case Kind::Foreground:
            _host.foreground();
            _host.advanceFrame();
            return OK;
        case Kind::TapObject:
            if (!_host.tapObject(c.text))
                return fail(FAILED, "tap-object: no visible, touchable object named " + c.text);
            return OK;
        case Kind::WaitForState: {
            const auto met = [&] {
                const nlohmann::json state = _host.state();
                const nlohmann::json* got = ScriptCommand::lookup(state, c.text);
                // A missing path counts as not met yet, so a script can wait for a path to appear.
                return got && sameValue(*got, c.value);
            };
            const double deadline = _host.time() + c.seconds;
            while (!met()) {
                // The small margin absorbs rounding in a summed clock: ten frames of 0.1 s add up
                // to 0.9999999999999999, which still reaches a 1 s deadline without an extra
                // frame.
                if (_host.time() >= deadline - 1e-9 || _host.quitRequested()) {
                    const nlohmann::json state = _host.state();
                    const nlohmann::json* got = ScriptCommand::lookup(state, c.text);
                    return fail(FAILED, "wait-for state " + c.text + " " + c.value.dump() +
                                            ": timed out after " + std::to_string(c.seconds) + " s (" +
                                            (got ? "it is " + got->dump() : std::string("no such path")) +
                                            ")");
                }
                _host.advanceFrame();
            }
            return OK;
        }
        case Kind::WaitForScreen:
        case Kind::WaitForObject:
        case Kind::WaitForLog: {
            const std::string what = c.kind == Kind::WaitForScreen   ? "screen"
                                     : c.kind == Kind::WaitForObject ? "object"
                                                                     : "log";
            // For a log wait a successful call also moves the log cursor, so it must not be called
            // again after it returns true.
            auto met = [&]() {
                if (c.kind == Kind::WaitForScreen) return _host.activeScreenID() == c.text;
                if (c.kind == Kind::WaitForObject) return _host.findVisibleObject(c.text) != nullptr;
                return logSeen(c.text);
            };
            const double deadline = _host.time() + c.seconds;
            // The condition is tested before the quit and the deadline, so one that comes true in
            // the last frame still passes, and a time-out of 0 still gets one test.
            while (!met()) {
                // The window was closed (or the game stopped itself): the run ends here, no time-out.
                if (_host.quitRequested()) return OK;
                if (_host.time() >= deadline - 1e-9) {
                    std::string got =
                        c.kind == Kind::WaitForScreen ? " (screen is '" + _host.activeScreenID() + "')" : "";
                    return fail(FAILED, "wait-for " + what + " " + c.text + ": timed out after " +
                                            std::to_string(c.seconds) + " s" + got);
                }
                _host.advanceFrame();
            }
            return OK;
        }
        case Kind::ExpectScreen: {
            std::string got = _host.activeScreenID();
            if (got != c.text)
                return fail(FAILED, "expect screen " + c.text + ": the screen is '" + got + "'");
            return OK;
        }
        case Kind::ExpectObject:
            if (!_host.findVisibleObject(c.text)) {
                // Looked up only to word the message; hidden and missing objects both fail.
                bool hidden = _host.findAnyObject(c.text) != nullptr;
                return fail(FAILED, "expect object " + c.text + ": " +
                                        (hidden ? "it exists but is hidden" : "no such object"));
            }
            return OK;
        case Kind::ExpectLog:
            // Does not wait, and shares the cursor with wait-for log: an entry that wait already
            // matched cannot satisfy this check.
            if (!logSeen(c.text)) return fail(FAILED, "expect log " + c.text + ": no such line");
            return OK;
        case Kind::ExpectState: {
            nlohmann::json state = _host.state();
            const nlohmann::json* got = ScriptCommand::lookup(state, c.text);
            if (!got) return fail(FAILED, "expect state " + c.text + ": no such path in " + state.dump());
            if (!sameValue(*got, c.value)) {
                return fail(FAILED, "expect state " + c.text + ": expected " + c.value.dump() + ", got " +
                                        got->dump());
            }
            return OK;
        }
        case Kind::Screenshot:
            if (!_host.screenshot(c.text))
                return fail(FAILED, "screenshot " + c.text + ": could not be saved");
            return OK;
        case Kind::DumpState:
            // The JSON takes a single line, flushed at once so that a program reading the output
            // is not kept waiting.
            _out << _host.state().dump() << std::endl;
            return OK;
        case Kind::DumpStats:
            _out << _host.stats().dump() << std::endl;
            return OK;
        case Kind::DumpTree:
            _out << _host.dumpTree() << std::flush;
            return OK;
        case Kind::Quit:
            // Stops the loop in run(); returning OK keeps a deliberate quit from counting as a
            // failure.
            _quit = true;
            _host.requestQuit();
            return OK;
    }
    // Every kind returns inside the switch, so this is reached only by a kind that has no case.
    return bad("unknown command");
}

}  // namespace engine
