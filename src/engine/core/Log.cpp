/*
 * Every call works on one process-wide state built on first use. A written line is captured
 * without its prefix, then echoed to stderr if echo is on, then handed to the sinks. Searches read
 * the same captured lines.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
struct LogState {
    std::vector<std::string> lines;
    bool echo = true;
    int nextSink = 1;
    std::vector<std::pair<int, std::function<void(Log::Level, const std::string&)>>> sinks;
};
LogState& state() {
    static LogState s;
    return s;
}
// Captured lines are capped so a long interactive run cannot grow without bound.
constexpr std::size_t MAX_CAPTURED_LINES = 200000;
}  // namespace

void Log::write(Level level, const std::string& line) {
    LogState& s = state();
    // At 200000 lines the oldest 100000 go in a single erase, so the shifting is paid once per
    // 100000 writes. Indices found earlier then point 100000 lines too far.
    if (s.lines.size() >= MAX_CAPTURED_LINES)
        s.lines.erase(s.lines.begin(), s.lines.begin() + MAX_CAPTURED_LINES / 2);
    s.lines.push_back(line);
    if (s.echo) {
        const char* prefix = level == Level::Error ? "[error] " : level == Level::Warning ? "[warning] " : "";
        std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    }
    // Since the loop walks the copy, a sink removed during the round still gets this line, and one
    // added starts with the next.
    auto sinks = s.sinks;  // a sink may remove itself
    for (auto& [id, fn] : sinks) fn(level, line);
}

const std::vector<std::string>& Log::lines() {
    return state().lines;
}

long Log::find(const std::string& text, std::size_t from) {
    const auto& lines = state().lines;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return static_cast<long>(i);
    }
    return -1;
}

void Log::clear() {
    state().lines.clear();
}

void Log::setEcho(bool echo) {
    state().echo = echo;
}

int Log::addSink(std::function<void(Level, const std::string&)> sink) {
    LogState& s = state();
    // Ids only count up, so a stale id cannot remove a later sink.
    int id = s.nextSink++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::erase_if(state().sinks, [id](const auto& p) { return p.first == id; });
}

}  // namespace engine
