#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// A number argument of a script command: written as a number, or as "$PATH" (optionally followed
/// by +N or -N) for the number at PATH in dump state, read when the command runs.
struct ScriptNumber {
    float value = 0;         ///< the number written, or the offset added to the state's number
    bool fromState = false;  ///< written as "$PATH"
    std::string path;        ///< the PATH of "$PATH" (may be empty: it names no number then)
    std::string word;        ///< as written, for messages
};

/// One line of the headless host's script language (docs/automation.md), parsed and checked
/// without running anything: the runner takes it from there.
struct ScriptCommand {
    enum class Kind {
        Nothing,  ///< a blank or comment line
        Wait,
        Frames,
        Tap,
        TouchDown,
        TouchMove,
        TouchUp,
        Drag,
        Pinch,
        Wheel,
        Key,
        WindowSize,
        Fullscreen,
        Windowed,
        CloseWindow,
        Background,
        Foreground,
        TapObject,
        WaitForState,
        WaitForScreen,
        WaitForObject,
        WaitForLog,
        ExpectScreen,
        ExpectObject,
        ExpectLog,
        ExpectState,
        Screenshot,
        DumpState,
        DumpTree,
        DumpStats,
        Quit,
    };

    Kind kind = Kind::Nothing;
    std::string line;                   ///< the line, trimmed
    std::string name;                   ///< its first word
    std::vector<ScriptNumber> numbers;  ///< tap, touch, drag, pinch and wheel arguments in order
    int count = 0;                      ///< frames N, the touch id, the window's width
    int height = 0;                     ///< the window's height
    double seconds = 0;                 ///< wait S, or a wait-for's time-out
    std::string text;                   ///< key name, object name, screen id, log text, state path, file
    nlohmann::json value;               ///< the expected value of a state check
    /// Why the line is no command (empty when it is one); the runner reports it as a bad command.
    std::string error;
    /// What the line should look like ("tap X Y"), after `error`.
    std::string usage;

    /// Time-out of a wait-for that names none.
    static constexpr double DEFAULT_TIMEOUT = 10.0;
    /// The longest span of game time a command may name (a day).
    static constexpr double MAX_SECONDS = 86400.0;
    /// The key names of `key`.
    static const std::vector<std::string>& keyNames();

    /// Parses one line; never throws for any text (an allocation failure aside).
    static ScriptCommand parse(const std::string& line);
    /// Splits a line into words; the command's free-text tail is kept as written.
    static std::vector<std::string> split(const std::string& line);
    /// Reads "a.b.0.c" or "a.b[0].c" in a JSON value; nullptr when the path is absent.
    static const nlohmann::json* lookup(const nlohmann::json& root, const std::string& path);
};

}  // namespace engine
