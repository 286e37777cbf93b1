#pragma once

#include "app/game/levels/drag_level/RegionAnswers.h"

#include "engine/display/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class TextField;
}

namespace app {

/// The list of an end-of-region panel: the region's name as a title, then one line per judged
/// element (a small tick or cross and the element's name), which `fadeIn` shows one after another
/// with a chime for each right answer. Each line is named after its element.
class RegionAnswerList : public engine::Sprite {
public:
    /// Not bubbling; data: a FadeInResult. The last line has been shown.
    static constexpr const char* FADE_IN_COMPLETE = "FADE_IN_COMPLETE";
    /// Seconds between two lines (the first comes after half of it).
    static constexpr double FADE_IN_LINE_APPEAR_DELAY = 0.5;
    static constexpr const char* RIGHT_TEXTURE = "correct_small";
    static constexpr const char* WRONG_TEXTURE = "incorrect_small";
    static constexpr const char* CHIME = "snd_title_btn";

    static constexpr float TITLE_HEIGHT = 40;
    static constexpr float TITLE_SIZE = 34;
    static constexpr float TITLE_Y = 5;
    /// What the title is wider than the lines.
    static constexpr float TITLE_EXTRA_WIDTH = 20;
    static constexpr float MARK_SCALE = 0.5f;
    /// Between the mark and the name, and what the name's box is narrower than the title besides.
    static constexpr float NAME_GAP = 15;
    static constexpr float NAME_MARGIN = 10;
    static constexpr float NAME_HEIGHT = 24;
    static constexpr float NAME_SIZE = 26;
    /// The name stands this much lower than the mark's top.
    static constexpr float NAME_Y = 8;
    static constexpr float FIRST_LINE_Y = 40;
    /// Between two lines' tops: the name's height and 25.
    static constexpr float LINE_SPACING = NAME_HEIGHT + 25;

    struct FadeInResult {
        /// Every line was right.
        bool perfect = false;
    };

    RegionAnswerList(const std::string& regionName, const RegionAnswers& answers, float width);
    ~RegionAnswerList() override;

    /// Hides every line, then shows the first after 0.25 s and each next one 0.5 s after the
    /// previous (game clock), until `setNextClicked`. After the last, FADE_IN_COMPLETE.
    void fadeIn();
    /// Once set, no further line appears and FADE_IN_COMPLETE is never raised.
    void setNextClicked(bool clicked);

    engine::TextField* title() const { return _title.get(); }
    int lineCount() const { return static_cast<int>(_lines.size()); }
    /// The lines shown so far.
    int shownLines() const { return _shown; }
    engine::Sprite* line(int index) const;
    bool complete() const { return _complete; }

private:
    struct Line {
        std::shared_ptr<engine::Sprite> sprite;
        bool right = false;
    };

    void _showLine(std::size_t index);

    std::shared_ptr<engine::TextField> _title;
    std::vector<Line> _lines;
    int _shown = 0;
    int _rightShown = 0;
    bool _nextClicked = false;
    bool _complete = false;
};

}  // namespace app
