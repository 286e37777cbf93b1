#pragma once

#include "app/display/EndPanelTop.h"

#include <memory>
#include <vector>

namespace app {

class Level;
class DragPerfectStamp;

/// The drag level's summary in the end-of-level popup: one column per region, "Round n" over the
/// region's right answers out of its elements ("5 / 6" beside a tick), appearing one column every
/// 0.5 s; "Perfect!" is stamped when every region was all right. What it shows is read from the
/// level when the panel is built.
class DragLevelEndPanelTop : public EndPanelTop {
public:
    /// Between two columns.
    static constexpr float SPACE_COLUMN = 200;
    /// Seconds between two columns' appearance.
    static constexpr double DELAY_BETWEEN_ELEMENTS = 0.5;
    static constexpr double FADE_DURATION = 0.5;
    /// The rectangle that gives the panel its size.
    static constexpr float WIDTH = 580;
    static constexpr float HEIGHT = 350;
    static constexpr std::uint32_t SIZE_COLOR = 0x121242;
    static constexpr const char* ROUND_KEY = "ROUND";
    static constexpr float HEADER_Y = 15;
    static constexpr float HEADER_SIZE = 48;
    /// A header wider than this is scaled down to it, so that columns never touch.
    static constexpr float HEADER_MAX_WIDTH = SPACE_COLUMN - 16;
    static constexpr const char* MARK_TEXTURE = "correct_small";
    static constexpr float MARK_SCALE = 0.75f;
    /// The mark's middle in its line.
    static constexpr float MARK_Y = 15;
    static constexpr float SCORE_SIZE = 36;
    /// The score's right edge lies this far right of the mark's right edge.
    static constexpr float SCORE_RIGHT = 90;
    static constexpr float LINE_X = 20;
    /// The line stands this much above the panel's middle.
    static constexpr float LINE_ABOVE_MIDDLE = 50;
    /// The stamp's centre.
    static constexpr float STAMP_X = WIDTH - 20;
    static constexpr float STAMP_Y = 0;

    /// One region's figures.
    struct Column {
        int right = 0;
        int total = 0;
        bool perfect() const { return total > 0 && right >= total; }
    };

    explicit DragLevelEndPanelTop(Level& level);
    ~DragLevelEndPanelTop() override;

    void fadeIn() override;

    const std::vector<Column>& columns() const { return _columns; }
    /// True when every region was all right.
    bool perfect() const;
    /// The stamp, once added.
    DragPerfectStamp* stamp() const { return _stamp.get(); }

private:
    std::vector<Column> _columns;
    std::shared_ptr<DragPerfectStamp> _stamp;
    bool _built = false;
};

}  // namespace app
