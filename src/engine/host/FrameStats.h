#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// The frame report of a run (--stats, `dump stats`): per screen, how many frames ran and how many
/// were drawn, the update and draw time of each frame (mean and 99th percentile), the draw calls and
/// quads of the drawn frames, and the most texture and sound bytes held while the screen showed.
class FrameStats {
public:
    /// What one frame cost. `changed`: something visible changed in it (Redraw); `drawn`: it was
    /// drawn (changed, in a window that shows; headless runs draw only for screenshots).
    struct Frame {
        double updateSeconds = 0;
        double drawSeconds = 0;
        bool changed = false;
        bool drawn = false;
        int drawCalls = 0;
        int quads = 0;
        std::size_t textureBytes = 0;
        std::size_t soundBytes = 0;
    };

    void record(const std::string& screen, const Frame& frame);
    void clear() { _screens.clear(); }
    bool empty() const { return _screens.empty(); }

    /// {"screens": {ID: {"frames", "changedFrames", "drawnFrames", "updateMs": {"mean", "p99"}, "drawMs":
    /// {...}, "frameMs": {...}, "drawCallsPerFrame", "quadsPerFrame", "textureBytes", "soundBytes"}}}; the
    /// draw figures are over the drawn frames.
    nlohmann::json toJson() const;
    /// The same as a table for a person, one line a screen.
    std::string report() const;

private:
    struct Screen {
        long frames = 0;
        long changed = 0;
        long drawn = 0;
        std::vector<float> update, draw, total;  // milliseconds; the draw of drawn frames only
        double drawCalls = 0, quads = 0;
        std::size_t textureBytes = 0, soundBytes = 0;
        int order = 0;
    };
    std::map<std::string, Screen> _screens;
};

}  // namespace engine
