#pragma once

#include <optional>
#include <vector>

namespace fonts {

/// Packs rectangles into a fixed page with the skyline bottom-left rule.
class SkylinePacker {
public:
    struct Position {
        int x = 0, y = 0;
    };

    SkylinePacker(int width, int height);
    /// Finds room for a w x h rectangle; nullopt when the page is full.
    std::optional<Position> insert(int w, int h);

private:
    struct Segment {
        int x, y, width;
    };
    int _width, _height;
    std::vector<Segment> _skyline;
};

}  // namespace fonts
