#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// The game's one log. Every line goes to stderr (unless muted) and into an in-memory capture that
/// tests and the script commands `expect log` / `wait-for log` read.
class Log {
public:
    enum class Level { Info, Warning, Error };

    static void info(const std::string& line) { write(Level::Info, line); }
    static void warning(const std::string& line) { write(Level::Warning, line); }
    static void error(const std::string& line) { write(Level::Error, line); }
    static void write(Level level, const std::string& line);

    /// Every line captured since the last clear(), without level prefix.
    static const std::vector<std::string>& lines();
    /// Index of the first captured line at or after `from` that contains `text`, or -1.
    static long find(const std::string& text, std::size_t from = 0);
    static bool contains(const std::string& text) { return find(text) >= 0; }
    static void clear();
    /// Echo to stderr (on by default).
    static void setEcho(bool echo);
    /// Called for every line after capture; returns an id for removeSink.
    static int addSink(std::function<void(Level, const std::string&)> sink);
    static void removeSink(int id);
};

}  // namespace engine
