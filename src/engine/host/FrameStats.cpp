/*
 * Collects frame costs per screen and condenses them into JSON or a text table. Recording only
 * appends times and adds to counters; means and percentiles are worked out when a report is asked
 * for, from sorted copies, so reporting leaves the data as it was. Times come in as seconds and
 * are kept in milliseconds. Both outputs share the same summary and average the draw figures over
 * drawn frames.
 */
#include "engine/host/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Samples kept per screen and series: an hour at 60 frames a second; later frames still count.
constexpr std::size_t MAX_SAMPLES = 216000;

struct Summary {
    double mean = 0;
    double p99 = 0;
};

// An empty series gives zeros, which a screen that was never drawn relies on for its draw times.
Summary summarise(const std::vector<float>& samples) {
    if (samples.empty()) return {};
    std::vector<float> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    // The 0.0 makes the sum a double; a float sum would lose precision over a long series.
    const double sum = std::accumulate(sorted.begin(), sorted.end(), 0.0);
    // The nearest-rank 99th percentile: the smallest sample that at least 99 % of them do not pass.
    const std::size_t rank = (sorted.size() * 99 + 99) / 100;
    // 200 samples give rank 198, so index 197. With 10 samples the rank is 10, the largest one.
    return {sum / static_cast<double>(sorted.size()), sorted[std::min(sorted.size(), rank) - 1]};
}

// A full series ignores new samples, so the times then describe the earliest frames while the
// counters go on.
void add(std::vector<float>& series, double seconds) {
    if (series.size() < MAX_SAMPLES) series.push_back(static_cast<float>(seconds * 1000));
}

// Three decimals, halves away from zero: 1.2346 becomes 1234.6, then 1235 after adding 0.5 and
// cutting, then 1.235.
double rounded(double v) {
    return static_cast<double>(static_cast<long long>(v * 1000 + (v < 0 ? -0.5 : 0.5))) / 1000;
}

}  // namespace

void FrameStats::record(const std::string& screen, const Frame& frame) {
    auto [it, added] = _screens.try_emplace(screen);
    Screen& s = it->second;
    // The size already includes the new entry, so the first screen gets 1. The map sorts by name;
    // this number keeps the order of appearance for the report.
    if (added) s.order = static_cast<int>(_screens.size());
    ++s.frames;
    // A drawn frame counts as changed even if not marked so, which keeps drawn from exceeding
    // changed.
    if (frame.changed || frame.drawn) ++s.changed;
    add(s.update, frame.updateSeconds);
    add(s.total, frame.updateSeconds + frame.drawSeconds);
    if (frame.drawn) {
        ++s.drawn;
        add(s.draw, frame.drawSeconds);
        s.drawCalls += frame.drawCalls;
        s.quads += frame.quads;
    }
    // Peaks, not sums: the bytes are what is held at the time of the frame.
    s.textureBytes = std::max(s.textureBytes, frame.textureBytes);
    s.soundBytes = std::max(s.soundBytes, frame.soundBytes);
}

nlohmann::json FrameStats::toJson() const {
    nlohmann::json screens = nlohmann::json::object();
    for (const auto& [id, s] : _screens) {
        const auto times = [](const std::vector<float>& series) {
            const Summary sum = summarise(series);
            return nlohmann::json{{"mean", rounded(sum.mean)}, {"p99", rounded(sum.p99)}};
        };
        // Dividing by 1 when nothing was drawn gives 0 instead of a NaN.
        const double drawn = s.drawn > 0 ? static_cast<double>(s.drawn) : 1.0;
        screens[id] = {{"frames", s.frames},
                       {"changedFrames", s.changed},
                       {"drawnFrames", s.drawn},
                       {"updateMs", times(s.update)},
                       {"drawMs", times(s.draw)},
                       {"frameMs", times(s.total)},
                       {"drawCallsPerFrame", rounded(s.drawCalls / drawn)},
                       {"quadsPerFrame", rounded(s.quads / drawn)},
                       {"textureBytes", s.textureBytes},
                       {"soundBytes", s.soundBytes}};
    }
    return {{"screens", screens}};
}

std::string FrameStats::report() const {
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [id, s] : _screens) order.emplace_back(s.order, id);
    // Pairs compare by their first part, so the lines follow the order in which screens were first
    // recorded.
    std::sort(order.begin(), order.end());
    std::string out =
        "Frame report (times in ms; draw figures over the drawn frames)\n"
        "screen                 frames changed  drawn  update mean/p99  draw mean/p99   frame mean/p99  "
        "calls/frame  quads/frame  texture MiB  sound MiB\n";
    char line[512];
    for (const auto& [n, id] : order) {
        const Screen& s = _screens.at(id);
        const Summary u = summarise(s.update), d = summarise(s.draw), f = summarise(s.total);
        const double drawn = s.drawn > 0 ? static_cast<double>(s.drawn) : 1.0;
        std::snprintf(line, sizeof line,
                      "%-22s %7ld %7ld %6ld  %6.2f / %6.2f  %6.2f / %6.2f  %6.2f / %6.2f  %11.1f  %11.1f  "
                      "%11.1f  %9.1f\n",
                      id.empty() ? "(none)" : id.c_str(), s.frames, s.changed, s.drawn, u.mean, u.p99, d.mean,
                      d.p99, f.mean, f.p99, s.drawCalls / drawn, s.quads / drawn, s.textureBytes / 1048576.0,
                      s.soundBytes / 1048576.0);
        out += line;
    }
    return out;
}

}  // namespace engine
