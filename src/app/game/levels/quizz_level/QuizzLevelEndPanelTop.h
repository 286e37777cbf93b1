#pragma once

#include "app/display/EndPanelTop.h"

#include <memory>

namespace engine {
class Image;
class Quad;
class Sprite;
class TextField;
}  // namespace engine

namespace app {

class Combo;

/// The quiz's summary in the end-of-level popup: a tick and "right answers / questions", and the
/// "Perfect!" stamp when every answer was right. Laid out in a frame of FRAME_WIDTH x FRAME_HEIGHT.
class QuizzLevelEndPanelTop : public EndPanelTop {
public:
    static constexpr float FRAME_WIDTH = 580;
    static constexpr float FRAME_HEIGHT = 350;
    static constexpr const char* TICK_TEXTURE = "correct_small";
    static constexpr float TEXT_SIZE = 64;
    static constexpr std::uint32_t TEXT_COLOR = 0xFFFFFF;
    /// The gap between the tick and the count.
    static constexpr float TEXT_GAP = 20;
    /// The line's top.
    static constexpr float LINE_Y = 30;
    static constexpr double LINE_FADE_DURATION = 0.5;
    /// Seconds between the line's end of fading in and SCORE_DISPLAY_COMPLETE.
    static constexpr double COMPLETE_DELAY = 0.5;

    /// Reads the level's score keeper and question count (a QuizzLevel; any other level shows 0 / 0).
    explicit QuizzLevelEndPanelTop(Level& level);
    ~QuizzLevelEndPanelTop() override;

    void fadeIn() override;

    int rightAnswers() const { return _rightAnswers; }
    int questions() const { return _questions; }
    bool perfect() const { return _perfect; }
    /// The line ("scoreLine"), once fadeIn built it.
    engine::Sprite* line() const { return _line.get(); }
    /// The stamp, once shown.
    Combo* stamp() const { return _stamp.get(); }

private:
    int _rightAnswers = 0;
    int _questions = 0;
    bool _perfect = false;
    bool _shown = false;
    std::shared_ptr<engine::Quad> _frame;
    std::shared_ptr<engine::Sprite> _line;
    std::shared_ptr<Combo> _stamp;
};

}  // namespace app
