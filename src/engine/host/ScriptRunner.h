#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

class Host;
struct ScriptCommand;

/// The script language of the headless host (docs/automation.md), one command a line, run through a
/// Host. Exit codes: 0 success, 1 failed expect or time-out, 2 bad command or argument, 3 an exception
/// from the game.
class ScriptRunner {
public:
    static constexpr double DEFAULT_TIMEOUT = 10.0;
    static constexpr int OK = 0;
    static constexpr int FAILED = 1;
    static constexpr int BAD_COMMAND = 2;
    static constexpr int CRASHED = 3;

    ScriptRunner(Host& host, std::ostream& out, std::ostream& err);

    int run(std::istream& in, const std::string& sourceName);
    /// Runs one line (blank and '#' lines do nothing); returns an exit code, OK to go on.
    int runLine(const std::string& line);
    bool quit() const { return _quit; }

    /// Splits a line into words; the command's free-text tail is kept as written.
    static std::vector<std::string> split(const std::string& line);

private:
    int fail(int code, const std::string& message);
    int execute(const ScriptCommand& command);
    bool logSeen(const std::string& text);

    Host& _host;
    std::ostream& _out;
    std::ostream& _err;
    std::string _source = "script";
    int _line = 0;
    bool _quit = false;
    std::size_t _logCursor = 0;
};

}  // namespace engine
